// The printer is the system's print spooler: the `lp` command found on PATH, given the
// printout on its standard input.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/console.h"

// How a wait for the spooler learns that the game must end: `wake_fd` becomes readable
// when something may have happened (the signal pipe, non-blocking; what it holds is read),
// and `requested` says whether it has. Without them the wait ends only with lp.
// While it waits, `read_input` is called whenever `input_fd` (the terminal) or `wake_fd`
// is readable, so that the terminal can answer its keys, a continue and a resize; false
// from it ends the wait like a stop.
struct PrintStop {
    int wake_fd = -1;
    bool (*requested)() = nullptr;
    int input_fd = -1;
    std::function<bool()> read_input;
};

// How the wait learns that lp has ended, with no wake-up of its own until then: from a
// descriptor for the process where the system has them (Linux's pidfd), otherwise from
// SIGCHLD, which writes to a pipe of the wait's own. The second can be asked for.
enum class ChildWatch : std::uint8_t { process_fd, child_signal };

// How long lp may take before it counts as hanging.
inline constexpr int LP_TIMEOUT_MS = 5000;

class LpPrinter final : public Printer {
  public:
    // A spooler that has not finished after timeout_ms is killed and counts as a failure.
    explicit LpPrinter(int timeout_ms = LP_TIMEOUT_MS, PrintStop stop = {},
                       ChildWatch watch = ChildWatch::process_fd)
        : timeout_ms_(timeout_ms), stop_(std::move(stop)), watch_(watch) {}
    // Runs `lp` with no shell and a fixed argument list, in a session of its own without
    // the terminal; its output goes to the null device so nothing reaches the game's
    // screen. Fails when lp is missing, exits with a status
    // other than 0, is ended by a signal, does not finish in time or is stopped; in the
    // last two cases the whole group is killed, so nothing lp started stays behind.
    IoResult print(std::string_view text) override;

  private:
    int timeout_ms_;
    PrintStop stop_;
    ChildWatch watch_;
};
