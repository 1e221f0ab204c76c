// The bottom line on the way out: the cursor is taken to the start of the last row and the
// row is cleared before the game's screen is left, so the shell's next lines start there,
// also on a terminal without an alternate screen and on one that is not the game's
// controlling terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

#include "e2e/pty_driver.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// What xterm's entry sends to put the cursor at the start of row 25 and clear the line,
// and to leave the game's screen.
constexpr std::string_view BOTTOM_LINE = "\x1b[25;1H\x1b[K";

// Without an alternate screen the board stays where it was drawn, but its last row (the
// command bar) is cleared: the line the shell prints after the game stands alone.
TEST(BottomLine, ACtrlCWithoutAnAlternateScreenClearsTheLastRow) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command("TERM=vt100"));
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    tmux.send_keys({"C-c"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    const PaneText& pane = tmux.last();
    EXPECT_EQ(pane.row(game_exit(pane)->row), "reversi exited: status=130 modes-kept=yes")
        << pane.dump();
    EXPECT_EQ(pane.find(COMMAND_BAR_START), 0) << pane.dump();
    EXPECT_NE(pane.find("Moves Left"), 0) << "the board stays\n" << pane.dump();
}

// The game on a terminal that is not its controlling one (started in a session without
// one, its standard streams on the terminal): no job control says whose the terminal is,
// so it counts as the game's, and an ending signal takes the cursor to the bottom line
// and clears it before leaving the screen.
TEST(BottomLine, OnATerminalThatIsNotItsControllingOneTheBottomLineComesFirst) {
    int pid_pipe[2];
    ASSERT_EQ(pipe2(pid_pipe, O_CLOEXEC), 0);
    // The terminal's session leader starts the game in a session of its own, which has no
    // controlling terminal, and ends with its status as a shell would.
    PtyDriver pty([&] {
        const pid_t game = fork();
        if (game == 0) {
            setsid();
            exec_game();
        }
        if (write(pid_pipe[1], &game, sizeof game) != sizeof game) _exit(126);
        int status = 0;
        while (waitpid(game, &status, 0) < 0) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    });
    close(pid_pipe[1]);
    pid_t game = -1;
    const bool told = read(pid_pipe[0], &game, sizeof game) == sizeof game;
    close(pid_pipe[0]);
    ASSERT_TRUE(told);
    ASSERT_TRUE(pty.read_until(0, {PROMPT_END, COMMAND_BAR_START}));
    const std::size_t mark = pty.mark();
    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_EQ(shell_status(pty.wait_status()), 128 + SIGTERM);
    const std::string_view out = pty.output(mark);
    const std::size_t bottom = out.find(BOTTOM_LINE);
    const std::size_t left = out.find(LEAVE_SCREEN);
    EXPECT_NE(bottom, std::string_view::npos) << testing::PrintToString(out);
    EXPECT_NE(left, std::string_view::npos) << testing::PrintToString(out);
    EXPECT_LT(bottom, left) << testing::PrintToString(out);
}

}  // namespace
}  // namespace e2e
