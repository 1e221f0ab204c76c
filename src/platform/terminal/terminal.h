// The real terminal on ncursesw: mirrors a TextScreen and reads the keyboard. The only
// part of the program that touches the terminal; it owns the terminal from open_terminal
// until give_back, and puts it back on every way out.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/screen/text_screen.h"

class Terminal : public Keyboard {
  public:
    // Gives the terminal back as it was before the game: modes, caret, normal screen.
    virtual void give_back() = 0;
    // As give_back, then copies the screen's text before its write position onto the
    // normal screen from its top, so it stays above whatever follows the game.
    virtual void give_back_leaving_screen() = 0;
    // Once closed(): 128 + the number of the signal that ended the run (SIGINT, SIGTERM,
    // SIGHUP), HANGUP_STATUS when the terminal hung up, or TERMINAL_LOST_STATUS when its
    // input ended for good or failed.
    virtual std::optional<int> end_status() const = 0;
    // The signal the run is to end by once the terminal is given back: the one that ended
    // it, or SIGHUP when the terminal hung up, whether or not that signal came.
    std::optional<int> end_signal() const {
        const std::optional<int> status = end_status();
        if (!status || *status <= 128) return std::nullopt;
        return *status - 128;
    }
    // For a wait that is not the keyboard's (the spooler's), when standard input is
    // readable or a signal came: takes the terminal back after a continue and fits a new
    // size, takes what the terminal sent, repaints the screen at once for Ctrl-L and
    // keeps every other key for the keyboard's next read. False once the terminal is gone.
    virtual bool read_input_while_busy() = 0;
    // For that wait too: readable when a signal may have come (a byte read from it is
    // consumed), and whether one asked the run to end.
    virtual int wake_fd() const = 0;
    static bool ending_requested();

    // At the end of the run that returned `status`: gives the terminal back, leaving the
    // closing notice on it when `leave_screen` (and the terminal is still there), and
    // returns the program's exit status. A run ended by a signal or a hang-up ends the
    // program by that signal instead, as the signal would have, so that a shell or script
    // that ran the game stops too.
    int finish(int status, bool leave_screen);

  private:
    friend class ScreenFirst;
    // Sends the screen's changed cells, its bell and its caret. wait and read_text_key do
    // it before they wait; a save, a load and a print, which keep the game from waiting
    // for a while, do it first (ScreenFirst, beside the real console).
    virtual void render() = 0;
};

inline constexpr int TERMINAL_LOST_STATUS = 1;
// As if ended by SIGHUP, whether or not the signal came (nohup ignores it).
inline constexpr int HANGUP_STATUS = 128 + 1;

struct OpenedTerminal {
    std::unique_ptr<Terminal> terminal;  // nothing when the terminal cannot be used
    std::string error;                   // then one line saying why
};

// Takes over the terminal on standard input and output for `screen`. Fails when either
// is not a terminal, or when TERM is unset, unknown or cannot address the cursor. Only
// one terminal may be open at a time.
OpenedTerminal open_terminal(TextScreen& screen);
