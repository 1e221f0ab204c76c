// A pseudo-terminal of the test's own: the far side is the controlling terminal of one
// child process in a session of its own, and the test reads every byte the child writes.
//
//     PtyDriver pty({REVERSI_BINARY}, GAME_ENV);
//     ASSERT_TRUE(pty.read_until(0, {PROMPT}));
//     pty.type("q");
//     EXPECT_EQ(pty.wait_status(), 0);   // and the terminal read to its end
//     EXPECT_EQ(pty.output().find("\x1b="), std::string_view::npos);
//
// The bytes are judged only once the terminal has been read to its end (EIO: nobody holds
// its far side any more), so the last ones a program wrote before it exited are never
// missed, however busy the machine.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {

// What the child runs: it must not return, and it may call only what is safe after a fork
// (the test may have threads).
using PtyChild = std::function<void()>;

class PtyDriver {
  public:
    // `modes` are the terminal's modes before the child starts (a new pseudo-terminal's
    // when null), and the window is `rows` by `cols`.
    explicit PtyDriver(const PtyChild& child, const termios* modes = nullptr,
                       unsigned short rows = 25, unsigned short cols = 80);
    // The program `argv` with exactly `env`, on a new 80x25 terminal in its default modes.
    // Started without copying the test's memory, so many can start at once cheaply (a
    // sanitizer's test process is large).
    PtyDriver(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~PtyDriver();
    PtyDriver(const PtyDriver&) = delete;
    PtyDriver& operator=(const PtyDriver&) = delete;

    // The child, or -1 when the terminal could not be made.
    pid_t child() const { return child_; }

    // Everything the child's side wrote from `from` on, as read so far.
    std::string_view output(std::size_t from = 0) const {
        return std::string_view(output_).substr(std::min(from, output_.size()));
    }
    std::size_t mark() const { return output_.size(); }

    // Reads what has come, waiting at most `wait_ms` for it; false once the terminal has
    // ended.
    bool read_some(int wait_ms);
    // Reads until what came from `from` on holds every one of `texts`, in any order.
    testing::AssertionResult read_until(std::size_t from,
                                        std::initializer_list<std::string_view> texts,
                                        std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
    // Reads until the terminal ends.
    testing::AssertionResult read_to_end(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
    // The child's wait status once it has ended and the terminal has been read to its
    // end, or -1 when either did not come in time (the child is then killed).
    int wait_status(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

    // Any number of bytes: those the terminal cannot take at once are written as it makes
    // room, while what the child writes meanwhile is read. A failure when they are not
    // all taken within `timeout`.
    void type(std::string_view keys, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
    termios modes() const;
    void set_modes(const termios& modes);
    void resize(unsigned short rows, unsigned short cols);
    // The terminal's foreground process group.
    pid_t foreground() const;
    // Bytes typed that the child has not read yet, or -1.
    int unread_input() const;
    // Closes the test's side, as closing a terminal window does; nothing more is read.
    void hang_up();

  private:
    int master_ = -1;
    pid_t child_ = -1;
    bool waited_ = false;
    bool ended_ = false;
    std::string output_;
};

// The game's environment on a pseudo-terminal of the test's: xterm's entry, UTF-8, and
// the system's own PATH.
inline const std::vector<std::string> GAME_ENV = {"TERM=xterm", "LANG=C.UTF-8",
                                                  "PATH=/usr/bin:/bin"};
// Runs the game with GAME_ENV in a child that has just been forked, with every signal's
// default action but SIGHUP's when `hangup_ignored` (the test may have been started with
// some ignored, as a shell's background job is).
[[noreturn]] void exec_game(bool hangup_ignored = false);

// The wait status as a shell's $? shows it: the exit status, or 128 and the signal.
int shell_status(int wait_status);

}  // namespace e2e
