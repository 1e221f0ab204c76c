// The console the program plays on: the game's screen on the real terminal, and the
// system's files, spooler, clock and random source behind the interfaces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files/posix_files.h"
#include "platform/services/clock.h"
#include "platform/services/printer.h"
#include "platform/services/seeded_random.h"
#include "platform/terminal/terminal.h"

// The screen is drawn while the game waits for a key; a save, a load or a print can keep
// it waiting instead, so each brings the screen up to date first.
class ScreenFirst final : public Files, public Printer {
  public:
    ScreenFirst(Terminal& terminal, Files& files, Printer& printer)
        : terminal_(terminal), files_(files), printer_(printer) {}

    IoResult replace_file(const std::string& name, std::string_view bytes) override;
    IoResult read_file(const std::string& name, std::size_t max_bytes,
                       const ReadEnough& enough) override;
    IoResult print(std::string_view text) override;

  private:
    Terminal& terminal_;
    Files& files_;
    Printer& printer_;
};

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
