// What the game does with the terminal's own modes and screens: terminals without an
// alternate screen, the mouse wheel's alternate scroll, a Shift Out left by another
// program, and the screen while a command keeps the game waiting.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_driver.h"
#include "e2e/shell_pane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The board's rows, from its top edge to its bottom edge.
std::vector<std::string> board_rows(const PaneText& pane) {
    std::vector<std::string> rows;
    const int top = pane.find("╔");
    for (int r = top; top > 0 && r <= pane.rows(); ++r) {
        rows.push_back(pane.row(r));
        if (pane.row(r).find("╚") != std::string::npos) break;
    }
    return rows;
}

// Where the terminal has no alternate screen (tmux's option off here, as GNU screen's
// default and mosh), the shell's lines after a stop or an end follow below the board, as
// they do after less or vim, and the board stays whole above them. Quit keeps its notice
// with the prompt under it.
TEST(WithoutAlternateScreen, TheShellsLinesFollowBelowTheBoard) {
    E2E_NEEDS_TMUX();
    for (const std::string_view end : {"C-z", "C-c", "q"}) {
        SCOPED_TRACE(end);
        ShellPane shell;
        TmuxSession& tmux = shell.tmux();
        shell.session_tmux("set -wg alternate-screen off");
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run("echo one; echo two; reversi");
        ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
        tmux.send_keys({"m"});
        ASSERT_TRUE(tmux.wait_for("the moves", [](const PaneText& p) {
            return at_prompt(p) && p.find(POSSIBLE_MOVES) > 0;
        }));
        const std::vector<std::string> board = board_rows(tmux.last());
        ASSERT_EQ(board.size(), 17U) << tmux.last().dump();
        tmux.send_keys({end});
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt after the game"));
        const PaneText& pane = tmux.last();
        if (end == "q") {
            const int notice = pane.find(CLOSING_NOTICE);
            EXPECT_GT(notice, 0) << pane.dump();
            EXPECT_EQ(pane.find("A    B    C"), 0) << pane.dump();
            EXPECT_EQ(ShellPane::last_line(pane), "$") << pane.dump();
            continue;
        }
        EXPECT_EQ(board_rows(pane), board) << pane.dump();
        const int below = pane.find("╚");
        if (end == "C-z") {
            EXPECT_GT(pane.find(stopped_line("reversi")), below) << pane.dump();
            shell.run("kill -9 %1");
        }
        // Nothing of the game's lines under the board is left beside the prompt.
        EXPECT_EQ(ShellPane::last_line(pane), "$") << pane.dump();
    }
}

constexpr std::string_view ASK_ALTERNATE_SCROLL = "\x1b[?1007$p";
constexpr std::string_view ALTERNATE_SCROLL_OFF = "\x1b[?1007l";
constexpr std::string_view ALTERNATE_SCROLL_ON = "\x1b[?1007h";

// The game asks whether the terminal turns the wheel into arrows on its alternate screen,
// and then for its attributes, which every terminal answers. It turns the wheel's arrows
// off when the terminal says they are on, or answers the second question only (alacritty
// has them on and does not say so), and on again whenever it gives the terminal back (a
// stop, the end); a terminal that says they are off or unknown to it is left as it is.
// The answers are no keys: the file name typed around them stays whole.
TEST(Wheel, AlternateScrollIsTurnedOffOnlyWhileOnAndGivenBack) {
    const struct {
        const char* name;
        std::string_view reply;
        bool turned_off;
    } cases[] = {
        {"on", "\x1b[?1007;1$y", true},
        {"off", "\x1b[?1007;2$y", false},
        {"unknown", "\x1b[?1007;0$y", false},
        {"no answer yet", "", false},
        {"on, then the attributes", "\x1b[?1007;1$y\x1b[?62;22c", true},
        {"off, then the attributes", "\x1b[?1007;2$y\x1b[?62;22c", false},
        {"unknown, then the attributes", "\x1b[?1007;0$y\x1b[?62;22c", false},
        {"only the attributes", "\x1b[?62;22c", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyDriver pty({REVERSI_BINARY},
                      {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"});
        ASSERT_TRUE(pty.read_until(0, {ASK_ALTERNATE_SCROLL, PROMPT_END}));
        pty.type("s");
        ASSERT_TRUE(pty.read_until(0, {SAVE_PROMPT}));
        std::size_t mark = pty.mark();
        pty.type("a");
        pty.type(c.reply);
        pty.type("b");
        ASSERT_TRUE(pty.read_until(mark, {"a", "b"}));
        if (c.turned_off) {
            EXPECT_TRUE(pty.read_until(mark, {ALTERNATE_SCROLL_OFF}));
        }
        EXPECT_EQ(pty.output(mark).find('y'), std::string_view::npos)
            << testing::PrintToString(pty.output(mark));
        EXPECT_EQ(pty.output(mark).find("62"), std::string_view::npos)
            << testing::PrintToString(pty.output(mark));
        pty.type("\x1b");
        ASSERT_TRUE(pty.read_until(mark, {PROMPT_END}));
        // A stop gives it back and the continue takes it again (the game is not stopped
        // for good here: its process group has no shell to continue it).
        mark = pty.mark();
        ASSERT_EQ(kill(pty.child(), SIGTSTP), 0);
        ASSERT_TRUE(pty.read_until(mark, {LEAVE_SCREEN, PROMPT_END}));
        const std::string_view stopped = pty.output(mark);
        EXPECT_EQ(count(stopped, ALTERNATE_SCROLL_ON), c.turned_off ? 1U : 0U);
        EXPECT_EQ(count(stopped, ALTERNATE_SCROLL_OFF), c.turned_off ? 1U : 0U);
        if (c.turned_off) {
            EXPECT_LT(stopped.find(ALTERNATE_SCROLL_ON), stopped.find(ALTERNATE_SCROLL_OFF));
        }
        mark = pty.mark();
        pty.type("q");
        EXPECT_EQ(shell_status(pty.wait_status()), 0);
        EXPECT_EQ(count(pty.output(mark), ALTERNATE_SCROLL_ON), c.turned_off ? 1U : 0U);
        if (!c.turned_off) {
            EXPECT_EQ(count(pty.output(), ALTERNATE_SCROLL_OFF), 0U);
            EXPECT_EQ(count(pty.output(), ALTERNATE_SCROLL_ON), 0U);
        }
    }
}

// A terminal without an alternate screen has no alternate scroll, and is not asked.
TEST(Wheel, ATerminalWithoutAnAlternateScreenIsNotAsked) {
    PtyDriver pty({REVERSI_BINARY}, {"TERM=vt100", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"});
    ASSERT_TRUE(pty.read_until(0, {PROMPT_END}));
    pty.type("q");
    EXPECT_EQ(shell_status(pty.wait_status()), 0);
    EXPECT_EQ(pty.output().find("1007"), std::string_view::npos);
}

constexpr char SHIFT_OUT = '\x0e';

// Another program left G1 as the line-drawing set and shifted to it, before the game or
// while it runs. Under a type whose normal attributes hold no Shift In (xterm's), the
// game's entry and Ctrl-L still draw every letter as a letter (tmux's capture shows cells
// of the shifted set between Shift Out and Shift In), and so does the closing notice, also
// where no alternate screen takes the shift away with it.
TEST(ShiftOut, TheEntryCtrlLAndTheClosingNoticeSelectTheNormalSetAgain) {
    E2E_NEEDS_TMUX();
    for (const bool alternate_screen : {true, false}) {
        SCOPED_TRACE(alternate_screen ? "alternate screen" : "no alternate screen");
        TmuxOptions options;
        options.term = "xterm-256color";
        ShellPane shell(options);
        TmuxSession& tmux = shell.tmux();
        if (!alternate_screen) shell.session_tmux("set -wg alternate-screen off");
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run("clear; printf '\\033)0\\016'; reversi");
        ASSERT_TRUE(tmux.wait_for("the game", [](const PaneText& p) {
            return p.row(25).find("Q") != std::string::npos;
        }));
        EXPECT_TRUE(eventually("the board in letters", [&] {
            return shell.tmux().capture_with_escapes().find(SHIFT_OUT) == std::string::npos;
        })) << testing::PrintToString(shell.tmux().capture_with_escapes());
        std::ofstream(tmux.query("#{pane_tty}")) << "\x1b)0\x0e" << std::flush;
        tmux.send_keys({"C-l"});
        EXPECT_TRUE(eventually("the board in letters again", [&] {
            return shell.tmux().capture_with_escapes().find(SHIFT_OUT) == std::string::npos;
        })) << testing::PrintToString(shell.tmux().capture_with_escapes());
        std::ofstream(tmux.query("#{pane_tty}")) << "\x1b)0\x0e" << std::flush;
        tmux.send_keys({"q"});
        ASSERT_TRUE(tmux.wait_for("the closing notice", [](const PaneText& p) {
            return p.find("and the corners will follow.") > 0;
        }));
        const std::string notice = shell.tmux().capture_with_escapes();
        EXPECT_EQ(notice.find(SHIFT_OUT), std::string::npos) << testing::PrintToString(notice);
    }
}

// An lp that reads the printout, says so (the file `pid`), and then waits until the test
// lets it go (the file `go`), or for a little less than the game waits for it.
constexpr std::string_view SLOW_LP =
    "#!/bin/sh\ncat >/dev/null\nd=$(dirname \"$0\")\necho $$ >\"$d/pid\"\n"
    "i=0; while [ ! -e \"$d/go\" ] && [ $i -lt 45 ]; do sleep 0.1; i=$((i+1)); done\n";

// While lp keeps the game waiting, the screen shows what the command left: the prompt and
// the message of the Moves before it erased, not a game that looks ready for a key.
TEST(SlowPrint, ThePromptAndTheMessageAreErasedWhileLpRuns) {
    E2E_NEEDS_TMUX();
    ShellPane shell;
    TmuxSession& tmux = shell.tmux();
    shell.write_program("lp", SLOW_LP);
    ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
    shell.run("reversi");
    ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
    tmux.send_keys({"m"});
    ASSERT_TRUE(tmux.wait_for("the moves", [](const PaneText& p) {
        return at_prompt(p) && p.row(21).find(POSSIBLE_MOVES) != std::string::npos;
    }));
    tmux.send_keys({"p"});
    ASSERT_TRUE(eventually("lp started", [&] { return fs::exists(shell.bin() / "pid"); }));
    EXPECT_TRUE(tmux.wait_for(
        "the prompt and the message erased",
        [](const PaneText& p) {
            return p.row(21).empty() && p.row(23).empty() &&
                   p.row(25).starts_with(COMMAND_BAR_START);
        },
        std::chrono::seconds(3)));
    std::ofstream(shell.bin() / "go") << "";
    ASSERT_TRUE(tmux.wait_for("the prompt after lp", at_prompt));
    tmux.send_keys({"q"});
    ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt after the game"));
}

}  // namespace
}  // namespace e2e
