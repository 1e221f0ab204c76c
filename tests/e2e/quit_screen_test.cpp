// Quit's notice comes on a screen of its own, and what the shell had on the terminal's
// screen before stays in the terminal's history: scrolled up, not erased. tmux is told to
// drop what is erased (scroll-on-clear off), as xterm does.
#include <gtest/gtest.h>

#include <string>

#include "e2e/shell_pane.h"

namespace e2e {
namespace {

TEST(QuitScreen, TheShellsLinesGoIntoTheHistory) {
    E2E_NEEDS_TMUX();
    for (const bool alternate_screen : {true, false}) {
        SCOPED_TRACE(alternate_screen ? "alternate screen" : "no alternate screen");
        ShellPane shell({.history_lines = 1000});
        TmuxSession& tmux = shell.tmux();
        shell.session_tmux("set -g scroll-on-clear off");
        if (!alternate_screen) shell.session_tmux("set -wg alternate-screen off");
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run("echo MARK1; echo MARK2; reversi");
        ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
        tmux.send_keys({"q"});
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt after the game"));
        // The notice from the top row, the prompt under it, as before.
        const PaneText& pane = tmux.last();
        EXPECT_EQ(pane.find(CLOSING_NOTICE), 3) << pane.dump();
        EXPECT_EQ(pane.find(PROMPT), 0) << pane.dump();
        const std::string history = shell.session_tmux("capture-pane -p -S - -E -1 -t e2e");
        // What was on the normal screen before the notice: the shell's lines, or where the
        // terminal has no alternate screen, the game's board, which erased them at its start.
        const std::string_view before = alternate_screen ? "MARK1\nMARK2\n" : PROMPT;
        EXPECT_NE(history.find(before), std::string::npos) << history;
    }
}

}  // namespace
}  // namespace e2e
