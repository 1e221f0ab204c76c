// The signals the game treats alike, one set for each way, each written once. The real-time
// signals join the restoring ones at run time, when their numbers are known.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>

namespace signal_sets {

// Recorded, and acted on by the keyboard, which ends the run once the terminal is given
// back; SIGWINCH, recorded too, only has the screen fitted to a new size.
inline constexpr std::array ending{SIGINT, SIGTERM, SIGHUP};
// Raised by the instruction that faults: blocked, the system would end the program at once
// without a handler, so they stay deliverable while every other signal is held, and a
// fault while the terminal is given back gives it back again.
inline constexpr std::array faults{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// Every other signal whose default action ends the program: its handler gives the terminal
// back and ends the program as the signal would have. SIGABRT comes first, the program's
// own fault as much as those above, which ends it by itself whatever came before.
inline constexpr std::array restoring{SIGABRT,   SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2,  SIGALRM,
                                      SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// A stop gives the terminal back first; a continue is recorded for the terminal to take
// itself back.
inline constexpr std::array job_control{SIGTSTP, SIGCONT};
// Writes that would raise these fail with an error instead (EPIPE, EFBIG), which the
// printer and the files report like any other failure.
inline constexpr std::array ignored{SIGPIPE, SIGXFSZ};

// True when `signo` is one of `set`; a signal handler may ask.
template <std::size_t size>
constexpr bool contains(const std::array<int, size>& set, int signo) {
    for (const int member : set)
        if (member == signo) return true;
    return false;
}

}  // namespace signal_sets
