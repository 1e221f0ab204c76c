// The rarer ways the game meets its end or nearly does: keys typed while the terminal
// is too small, and a crash on the heels of a Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// Bytes typed into the pane that the game has not read yet, or -1.
int unread_input(const std::string& tty) {
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int queued = -1;
    if (ioctl(fd, TIOCINQ, &queued) != 0) queued = -1;
    close(fd);
    return queued;
}

bool cursor_on(const PaneText& p, int row, int col) {
    return at_prompt(p) && square(p, row, col) == CURSOR;
}

TEST(RarerEndings, KeysTypedWhileTooSmallDoNothing) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    // The board below its first row (where the cursor blinks), the counts beside it.
    const auto board_rows = [](const PaneText& p) {
        std::string rows;
        for (int r = 6; r <= 20; ++r) rows += p.row(r) + "\n";
        return rows;
    };
    const std::string before = board_rows(tmux.last());
    tmux.resize(70, 20);
    ASSERT_TRUE(tmux.wait_for("the notice", [](const PaneText& p) {
        return p.find("too small") != 0 && p.find("║") == 0;
    }));
    // A move, a command that draws, the editor, and quit.
    tmux.send_keys({"Right", "Down", "Enter", "m", "e", "q", "Q"});
    const std::string tty = tmux.query("#{pane_tty}");
    ASSERT_TRUE(eventually("the keys read", [&] { return unread_input(tty) == 0; }));
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.wait_for("the board as it was", [](const PaneText& p) {
        return cursor_on(p, 0, 0) && p.row(21).empty();
    }));
    EXPECT_EQ(board_rows(tmux.last()), before);
    // Still the game at its prompt, taking keys.
    tmux.send_keys({"Down"});
    ASSERT_TRUE(
        tmux.wait_for("the cursor on 2A", [](const PaneText& p) { return cursor_on(p, 1, 0); }));
    EXPECT_FALSE(game_exit(tmux.last()).has_value());
}

// The same at the name prompt: letters, Backspace and Enter typed while the notice shows
// neither type nor save, and the prompt comes back as it stood, still taking the name.
TEST(RarerEndings, KeysTypedAtTheNamePromptWhileTooSmallDoNothing) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    tmux.send_keys({"s"});
    tmux.send_text("ab");
    ASSERT_TRUE(tmux.wait_for("the name typed so far",
                              [](const PaneText& p) { return save_prompt_shows(p, "ab"); }));
    tmux.resize(70, 20);
    ASSERT_TRUE(tmux.wait_for("the notice", [](const PaneText& p) {
        return p.find("too small") != 0 && p.find("║") == 0;
    }));
    tmux.send_text("xyz");
    tmux.send_keys({"BSpace", "BSpace", "BSpace", "Enter"});
    const std::string tty = tmux.query("#{pane_tty}");
    ASSERT_TRUE(eventually("the keys read", [&] { return unread_input(tty) == 0; }));
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.wait_for("the prompt as it stood",
                              [](const PaneText& p) { return save_prompt_shows(p, "ab"); }));
    const std::string dir = tmux.directory();
    for (const char* name : {"ab.BRD", "abxyz.BRD", "abx.BRD", "a.BRD", ".BRD"})
        EXPECT_FALSE(std::filesystem::exists(dir + "/" + name)) << name;
    tmux.send_text("c");
    tmux.send_keys({"Enter"});
    EXPECT_TRUE(eventually("the game saved as abc", [&] {
        return std::filesystem::exists(dir + "/abc.BRD");
    })) << tmux.capture().dump();
}

// A fault that comes while the game is ending on a Ctrl-C ends it by the fault's own
// signal, as it would have without the Ctrl-C: the crash is what happened. Both are made
// to arrive together while the game is stopped, the interrupt first.
TEST(RarerEndings, ACrashAfterACtrlCEndsByTheCrashsSignal) {
    E2E_NEEDS_TMUX();
    for (const int fault : {SIGABRT, SIGSEGV}) {
        SCOPED_TRACE(strsignal(fault));
        TmuxSession tmux(game_command());
        ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
        const pid_t game = tmux.wait_for_process(REVERSI_BINARY);
        ASSERT_GT(game, 0);
        ASSERT_EQ(kill(game, SIGSTOP), 0);
        ASSERT_EQ(kill(game, SIGINT), 0);
        ASSERT_EQ(kill(game, fault), 0);
        ASSERT_EQ(kill(game, SIGCONT), 0);
        ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
        const GameExit exit = *game_exit(tmux.last());
        EXPECT_EQ(exit.status, 128 + fault);
        expect_terminal_restored(tmux, exit);
    }
}

}  // namespace
}  // namespace e2e
