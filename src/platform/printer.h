// The printer is the system's print spooler: the `lp` command found on PATH, given the
// printout on its standard input.
#pragma once

#include <string_view>

#include "platform/console.h"

class LpPrinter final : public Printer {
  public:
    // A spooler that has not finished after timeout_ms is killed and counts as a failure.
    explicit LpPrinter(int timeout_ms = 5000) : timeout_ms_(timeout_ms) {}
    // Runs `lp` with no shell and a fixed argument list; its output goes to the null
    // device so nothing reaches the game's screen. Fails when lp is missing, exits with a
    // status other than 0, is ended by a signal or does not finish in time.
    IoResult print(std::string_view text) override;

  private:
    int timeout_ms_;
};
