// Every signal that would end the game gives the terminal back as it was and ends the game
// by that signal; the ones that only make a write fail leave it running.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

TEST(Signals, EveryEndingSignalRestoresTheTerminalAndEndsTheGameByIt) {
    E2E_NEEDS_TMUX();
    struct Case {
        const char* name;
        int signo;  // sent to the game; 0: Ctrl-C typed in the terminal
    };
    const Case cases[] = {
        {"Ctrl-C", 0},
        {"SIGINT", SIGINT},
        {"SIGTERM", SIGTERM},
        {"SIGHUP", SIGHUP},
        {"SIGQUIT", SIGQUIT},
        {"SIGUSR1", SIGUSR1},
        {"SIGUSR2", SIGUSR2},
        {"SIGALRM", SIGALRM},
        {"SIGVTALRM", SIGVTALRM},
        {"SIGPROF", SIGPROF},
        {"SIGXCPU", SIGXCPU},
        {"SIGSYS", SIGSYS},
        {"SIGTRAP", SIGTRAP},
        {"SIGIO", SIGIO},
        {"SIGPWR", SIGPWR},
        {"SIGSTKFLT", SIGSTKFLT},
        {"SIGRTMIN", SIGRTMIN},
        {"SIGRTMAX", SIGRTMAX},
        // A crash: the terminal is put back, then the signal kills the game as it would.
        {"SIGABRT", SIGABRT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxSession tmux(game_command());
        ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
        if (c.signo == 0) {
            tmux.send_keys({"C-c"});
        } else {
            const pid_t game = tmux.wait_for_process(REVERSI_BINARY);
            ASSERT_GT(game, 0);
            ASSERT_EQ(kill(game, c.signo), 0);
        }
        ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
        const GameExit exit = *game_exit(tmux.last());
        EXPECT_EQ(exit.status, 128 + (c.signo == 0 ? SIGINT : c.signo));
        expect_terminal_restored(tmux, exit);
    }
}

// Ctrl-\ pressed again and again while the game is busy drawing: the later ones arrive
// while the first one is putting the terminal back, and must not cut that short.
TEST(Signals, ABurstOfQuitsWhileDrawingRestoresTheTerminalAndEndsByTheFirst) {
    E2E_NEEDS_TMUX();
    // The last of them may come after the game has ended and the shell's modes are back:
    // each then flushes what the terminal has not yet shown, the shell's line with the
    // exit status too, unless the modes say not to flush.
    TmuxSession tmux("stty noflsh; " + game_command());
    ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
    // Thousands of arrows, in pieces tmux takes in one command each.
    std::string paste;
    for (int i = 0; i < 1000; ++i) paste += i % 2 == 0 ? "\x1b[C" : "\x1b[B";
    for (int i = 0; i < 5; ++i) tmux.send_bytes(paste);
    // One at a time, so that they do not merge into one signal before the game runs.
    for (int i = 0; i < 10; ++i) tmux.send_bytes("\x1c");
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    const GameExit exit = *game_exit(tmux.last());
    EXPECT_EQ(exit.status, 128 + SIGQUIT);
    expect_terminal_restored(tmux, exit);
}

// Over the file-size limit a save fails like any other: SIGXFSZ does not end the game.
TEST(Signals, ASaveOverTheFileSizeLimitIsABadFileName) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command("ulimit -f 0;"));
    ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
    tmux.send_keys({"s"});
    ASSERT_TRUE(
        tmux.wait_for("the save prompt", [](const PaneText& p) { return save_prompt_shows(p); }));
    tmux.send_text("big");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("the failure", [](const PaneText& p) {
        return p.find("Bad File Name") != 0 && at_prompt(p);
    }));
    tmux.send_keys({"m"});
    ASSERT_TRUE(tmux.wait_for("play going on",
                              [](const PaneText& p) { return p.find(POSSIBLE_MOVES) != 0; }));
    EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";
}

// A closed terminal is a hangup, whether the game gets SIGHUP or (under nohup) only sees
// its terminal go: it must end rather than poll a dead terminal for ever.
TEST(Signals, AHangupEndsWith129) {
    E2E_NEEDS_TMUX();
    // The shell outlives the hangup either way, to write the status down.
    for (const char* trap : {"trap true HUP; ", "trap '' HUP; "}) {
        SCOPED_TRACE(trap);
        TmuxSession tmux(trap + shell_quote(REVERSI_BINARY) + "; echo $? >status");
        ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
        const pid_t game = tmux.wait_for_process(REVERSI_BINARY);
        ASSERT_GT(game, 0);
        tmux.hang_up();
        const std::string status_file = tmux.directory() + "/status";
        EXPECT_TRUE(eventually("the status of a hangup", [&] {
            std::ifstream in(status_file);
            std::string status;
            return in >> status && status == "129";
        }));
        EXPECT_NE(kill(game, 0), 0) << "the game is gone";
    }
}

}  // namespace
}  // namespace e2e
