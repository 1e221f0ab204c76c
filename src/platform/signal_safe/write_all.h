// Writing a whole buffer to a descriptor, however the system splits it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

// How bytes reach a descriptor, as ::write does; tests put in ones that fail.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

// Writes every byte, again after a short write or an interruption. False when a write
// fails, with errno saying why (EIO when one wrote nothing). It makes no other call than
// `write`, so a signal handler may use it.
bool write_all(int fd, std::string_view bytes, WriteCall write = ::write);
