// Signals the game's parent set to be ignored stay ignored: started under nohup, or from
// a script that trapped them to nothing, the game neither ends nor stops on them, nor on
// the keys that would send them, and still quits as usual and gives the terminal back.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// The signals a process ignores, from its status under /proc.
sigset_t ignored_by(pid_t pid) {
    sigset_t set;
    sigemptyset(&set);
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("SigIgn:")) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        for (int signo = 1; signo <= 64; ++signo)
            if ((mask >> (signo - 1)) & 1) sigaddset(&set, signo);
    }
    return set;
}

struct Launcher {
    const char* name;
    // A shell command running "$game" as a user would.
    const char* command;
    std::vector<int> ignored;
    // The keys of those signals, typed.
    std::vector<std::string_view> keys;
};

const Launcher LAUNCHERS[] = {
    // nohup sends a terminal's input and output elsewhere; a script under it that runs the
    // game on the terminal opens that again.
    {"nohup",
     "env --default-signal=INT,QUIT nohup sh -c 'exec \"$0\" </dev/tty >/dev/tty 2>/dev/tty' "
     "\"$game\"",
     {SIGHUP},
     {}},
    // One the game records, one that gives the terminal back and ends it, and a stop.
    {"trap '' INT TERM QUIT TSTP",
     "trap '' INT TERM QUIT TSTP; \"$game\"",
     {SIGINT, SIGTERM, SIGQUIT, SIGTSTP},
     {"C-c", "C-\\", "C-z"}},
};

TEST(InheritedSignals, IgnoredByTheParentTheyChangeNothing) {
    E2E_NEEDS_TMUX();
    for (const Launcher& launcher : LAUNCHERS) {
        SCOPED_TRACE(launcher.name);
        TmuxSession tmux(launched_command(launcher.command));
        ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
        const pid_t game = tmux.wait_for_process(REVERSI_BINARY);
        ASSERT_GT(game, 0);
        const sigset_t before = ignored_by(game);
        for (const int signo : launcher.ignored) {
            EXPECT_TRUE(sigismember(&before, signo)) << strsignal(signo) << " ignored";
            ASSERT_EQ(kill(game, signo), 0);
        }
        for (const std::string_view key : launcher.keys) tmux.send_keys({key});
        // Still there and taking keys: the cursor moves, on the same board.
        tmux.send_keys({"Right"});
        ASSERT_TRUE(tmux.wait_for("the cursor on 1B", [](const PaneText& p) {
            return at_prompt(p) && square(p, 0, 1) == CURSOR && square(p, 3, 3) == HUMAN_DISC;
        }));
        EXPECT_EQ(tmux.query("#{alternate_on}"), "1") << "the game's screen still up";
        const sigset_t after = ignored_by(game);
        for (const int signo : launcher.ignored)
            EXPECT_TRUE(sigismember(&after, signo)) << strsignal(signo) << " still ignored";
        tmux.send_keys({"q"});
        ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
        const GameExit exit = *game_exit(tmux.last());
        EXPECT_EQ(exit.status, 0);
        expect_terminal_restored(tmux, exit);
    }
}

}  // namespace
}  // namespace e2e
