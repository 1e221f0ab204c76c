// The game on a pseudo-terminal of the test's own, under a shell of the test's making
// that plays a job-control shell's part: it leads the terminal's session, starts the
// game in a process group of its own (in the foreground, or behind the shell as
// `reversi &` does), and hands the terminal over when told. The test can then stop and
// continue the game, hold back the terminal's output so that the game blocks writing to
// it, or have the shell end while the terminal stays open.
//
//     StandInShell shell;
//     ASSERT_TRUE(shell.read_until(0, {PROMPT}));
//     kill(shell.game(), SIGSTOP);
//     EXPECT_TRUE(shell.take_terminal());   // as after Ctrl-Z: the game behind the shell
//     EXPECT_TRUE(shell.give_terminal());   // and back in the foreground, as fg does
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "e2e/pty_driver.h"

namespace e2e {

// A new pseudo-terminal's modes: cooked, as a shell leaves them for the programs it runs.
termios cooked_modes();
bool same_modes(const termios& a, const termios& b);

struct StandInOptions {
    bool in_background = false;   // the game starts behind the shell
    bool hangup_ignored = false;  // the game starts with SIGHUP ignored
};

class StandInShell {
  public:
    explicit StandInShell(const StandInOptions& options = {});
    ~StandInShell();
    StandInShell(const StandInShell&) = delete;
    StandInShell& operator=(const StandInShell&) = delete;

    // The terminal's modes when the shell starts, and those it sets when it takes the
    // terminal back.
    static inline const termios COOKED = cooked_modes();

    // The game, or -1 when it could not be started.
    pid_t game() const { return pipes_ok_ ? game_ : -1; }
    // The shell, the terminal's child.
    pid_t shell() const { return pty_.child(); }
    PtyDriver& pty() { return pty_; }

    std::string_view output(std::size_t from = 0) const { return pty_.output(from); }
    std::size_t mark() const { return pty_.mark(); }
    testing::AssertionResult read_until(std::size_t from,
                                        std::initializer_list<std::string_view> texts) {
        return pty_.read_until(from, texts);
    }
    bool read_some(int wait_ms) { return pty_.read_some(wait_ms); }
    void type(std::string_view keys) { pty_.type(keys); }
    termios modes() const { return pty_.modes(); }
    void set_modes(const termios& modes) { pty_.set_modes(modes); }
    void resize(unsigned short cols) { pty_.resize(25, cols); }

    // The shell takes the terminal (the game goes on behind it), or gives it to the game,
    // and the test waits until it has: a signal sent before then would find the terminal
    // still with the other.
    testing::AssertionResult take_terminal();
    testing::AssertionResult give_terminal();
    // The shell ends at once, leaving the game and the open terminal behind it.
    void end_shell();
    // Told nothing more, the shell waits for the game and ends with its status, 128 and
    // the signal's number when a signal ended it: that status once the terminal has been
    // read to its end, or -1.
    int status();

    // The game's state letter: T stopped, S sleeping, R running.
    char state() const;
    // The processor time the game has used, in clock ticks.
    long cpu_ticks() const;

  private:
    bool make_pipes();
    void tell(char command);
    testing::AssertionResult hand_terminal(char command, pid_t owner);
    [[noreturn]] void run_shell(const StandInOptions& options);

    int pid_pipe_[2] = {-1, -1}, command_pipe_[2] = {-1, -1};
    bool pipes_ok_;
    PtyDriver pty_;
    int commands_ = -1;
    pid_t game_ = -1;
    bool ended_ = false;
};

}  // namespace e2e
