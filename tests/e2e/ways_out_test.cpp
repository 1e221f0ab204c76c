// The game's rarer ways out, on pseudo-terminals of the test's own: the shell that led the
// terminal's session ends while the terminal stays open, the terminal closes under a game
// that ignores the hang-up, and whatever the game wrote to standard error while its screen
// was up comes out after the terminal is given back, however the game ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "e2e/stand_in_shell.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// The README's "within a second", with room for a busy machine.
constexpr auto ENDS_WITHIN = 5s;

// The session's shell ends and nobody closes the terminal (the test holds its side and
// reads what comes); the game must end within the bound.
void expect_the_game_ends_with_its_shell(bool background, bool hangup_ignored) {
    SCOPED_TRACE(std::string(background ? "in the background" : "in the foreground") +
                 (hangup_ignored ? ", the hang-up ignored" : ""));
    StandInShell shell({.hangup_ignored = hangup_ignored});
    ASSERT_GT(shell.game(), 0);
    ASSERT_TRUE(shell.read_until(0, {PROMPT}));
    if (background) {
        ASSERT_TRUE(shell.take_terminal());
    }
    shell.end_shell();
    EXPECT_TRUE(eventually("the shell's end", [&] { return process_ended(shell.shell()); }));
    EXPECT_TRUE(eventually(
        "the game's end",
        [&] {
            shell.read_some(0);
            return process_ended(shell.game());
        },
        ENDS_WITHIN));
}

// In the foreground the kernel hangs up on the game when the session's shell ends.
TEST(WaysOut, TheGameInTheForegroundEndsWhenTheSessionsShellEnds) {
    expect_the_game_ends_with_its_shell(false, false);
}

// Where no hang-up comes (the game ignores it, or runs in the background, where the
// kernel sends none) the game must see for itself that the terminal is no longer its
// own: the session that had it is gone.
TEST(WaysOut, WithoutAHangupTheGameStillEndsWhenTheSessionsShellEnds) {
    expect_the_game_ends_with_its_shell(false, true);
    expect_the_game_ends_with_its_shell(true, false);
    expect_the_game_ends_with_its_shell(true, true);
}

// A pseudo-terminal that only takes what the game writes to standard error, so that what
// it wrote can be read after the game's own terminal is gone.
class ErrorTerminal {
  public:
    ErrorTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[64];
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
            ptsname_r(master_, name, sizeof name) != 0)
            return;
        slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~ErrorTerminal() {
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    ErrorTerminal(const ErrorTerminal&) = delete;
    ErrorTerminal& operator=(const ErrorTerminal&) = delete;

    int slave() const { return slave_; }
    // Reads until `text` has come, or the deadline.
    bool shows(std::string_view text) {
        const auto deadline = std::chrono::steady_clock::now() + DEFAULT_TIMEOUT;
        while (output_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return false;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    const std::string& output() const { return output_; }

  private:
    int master_ = -1, slave_ = -1;
    std::string output_;
};

// Writes `text` to the game's standard error from outside, appending to whatever holds
// it while the screen is up.
bool write_to_standard_error(pid_t game, std::string_view text) {
    const std::string path = "/proc/" + std::to_string(game) + "/fd/2";
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// What was written to standard error while the screen was up is given back on every way
// out: after the terminal's restore on the terminal itself, and on standard error's own
// terminal when the game's terminal is gone (closed under a game that ignores the
// hang-up, or that takes it).
TEST(WaysOut, WhatWentToStandardErrorComesOutAfterTheRestoreOnEveryWayOut) {
    enum class How { quit, signal, terminal_closed };
    struct Case {
        const char* name;
        How how;
        int signo;  // for How::signal
        bool hangup_ignored;
        int status;  // as a shell's $? shows it; -1: any, once the game has ended
    };
    const Case cases[] = {
        {"Quit", How::quit, 0, false, 0},
        {"SIGTERM", How::signal, SIGTERM, false, 128 + SIGTERM},
        {"SIGHUP", How::signal, SIGHUP, false, 128 + SIGHUP},
        {"SIGQUIT", How::signal, SIGQUIT, false, 128 + SIGQUIT},
        {"the terminal closed", How::terminal_closed, 0, false, -1},
        {"the terminal closed, the hang-up ignored", How::terminal_closed, 0, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool elsewhere = c.how == How::terminal_closed;
        ErrorTerminal errors;
        ASSERT_GE(errors.slave(), 0);
        const int errors_fd = elsewhere ? errors.slave() : -1;
        const bool hangup_ignored = c.hangup_ignored;
        PtyDriver pty([errors_fd, hangup_ignored] {
            if (errors_fd >= 0) dup2(errors_fd, STDERR_FILENO);
            exec_game(hangup_ignored);
        });
        ASSERT_TRUE(pty.read_until(0, {PROMPT}));
        const std::string message = std::string("reversi: a note for later (") + c.name + ")";
        ASSERT_TRUE(write_to_standard_error(pty.child(), message + "\n"));
        switch (c.how) {
            case How::quit:
                pty.type("q");
                break;
            case How::signal:
                kill(pty.child(), c.signo);
                break;
            case How::terminal_closed:
                pty.hang_up();
                break;
        }
        const int status = shell_status(pty.wait_status());
        EXPECT_GE(status, 0) << "the game ended";
        if (c.status >= 0) {
            EXPECT_EQ(status, c.status);
        }
        if (elsewhere) {
            EXPECT_TRUE(errors.shows(message)) << testing::PrintToString(errors.output());
            continue;
        }
        const std::string_view output = pty.output();
        const std::size_t left = output.rfind(LEAVE_SCREEN), shown = output.rfind(message);
        if (shown == std::string_view::npos || left == std::string_view::npos) {
            ADD_FAILURE() << "the message after a restore:\n"
                          << testing::PrintToString(std::string(output));
            continue;
        }
        EXPECT_GT(shown, left) << "the message comes once the normal screen is back";
        EXPECT_EQ(output.find(message), shown) << "and only then";
    }
}

}  // namespace
}  // namespace e2e
