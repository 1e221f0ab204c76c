// An interactive bash with job control leading a tmux pane's session, as in a terminal
// window, with the game on its PATH as `reversi` and everything written to the pane
// recorded in typescript().
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "e2e/tmux_harness.h"

namespace e2e {

class ShellPane {
  public:
    explicit ShellPane(const TmuxOptions& options = {});

    TmuxSession& tmux() { return tmux_; }
    // The directory first on the shell's PATH, which holds the game.
    std::filesystem::path bin() const;
    std::filesystem::path typescript() const;
    std::string output() const { return read_file(typescript()); }
    // A file in bin() with `text`, which anyone may run.
    void write_program(const std::string& name, std::string_view text) const;
    // What the LAUNCHERS run: a script `play` and a Makefile, both in bin().
    void write_launchers() const;

    // Until the pane's last line that is not blank is the shell's prompt.
    testing::AssertionResult wait_for_prompt(std::string_view what);
    // Types a command line at the shell's prompt.
    void run(std::string_view line);
    // A tmux command on the session's own server; what it printed.
    std::string session_tmux(const std::string& args);
    static std::string last_line(const PaneText& p);

  private:
    TmuxSession tmux_;
};

// The game started by something else in its process group, as a user may start it: the
// command typed at the shell's prompt, once write_launchers() has written what it runs.
struct Launcher {
    const char* name;
    const char* command;
};
inline constexpr Launcher LAUNCHERS[] = {
    {"sh -c", "sh -c 'reversi; true'"},
    {"a script", "play"},
    {"make", "make -s -f bin/Makefile play"},
};

// The game's screen is gone and the terminal shows the shell's, with its cursor.
bool given_back(TmuxSession& tmux);

// The job line bash prints when the job `command` stops.
inline std::string stopped_line(std::string_view command) {
    return "[1]+  Stopped                 " + std::string(command);
}

}  // namespace e2e
