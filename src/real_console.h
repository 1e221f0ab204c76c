// The console the program plays on: the game's screen on the real terminal, and the
// system's files, spooler, clock and random source behind the interfaces.
#pragma once

#include "platform/console.h"
#include "platform/files/posix_files.h"
#include "platform/services/clock.h"
#include "platform/services/printer.h"
#include "platform/services/seeded_random.h"
#include "platform/terminal/terminal.h"

class RealConsole {
  public:
    RealConsole(TextScreen& screen, Terminal& terminal);
    RealConsole(const RealConsole&) = delete;
    RealConsole& operator=(const RealConsole&) = delete;

    Console& console() { return console_; }

  private:
    PosixFiles files_;
    LpPrinter printer_;
    LocalClock clock_;
    SeededRandom random_{0};
    ScreenFirst shown_first_;
    Console console_;
};
