// A failure of the system's files or printer as its result, the one shape for both: what
// failed and why, with the errno behind it.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/console.h"

// A system call that failed, named by `what`, with its error: the errno it left, unless
// the call returns its error (posix_spawn).
inline IoResult system_failure(const char* what, int error = errno) {
    return {false, std::string(what) + ": " + std::strerror(error), error};
}

// Refused for a reason of the program's own, with no system error behind it.
inline IoResult refusal(std::string why) {
    return {false, std::move(why), 0};
}

inline const IoResult SUCCESS{true, {}, 0};
