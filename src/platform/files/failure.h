// A file operation's failure as its result: what failed and why.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/console.h"

// A system call that failed, named by `what`, with the errno it left.
inline IoResult system_failure(const char* what) {
    const int error = errno;
    return {false, std::string(what) + ": " + std::strerror(error), error};
}

// Refused for a reason of the program's own, with no system error behind it.
inline IoResult refusal(const char* why) {
    return {false, why, 0};
}

inline const IoResult SUCCESS{true, {}, 0};
