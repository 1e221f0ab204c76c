// The game in a real terminal: the first screen, keys, small terminals, and every way
// out leaving the terminal as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// The first screen at the first prompt, rows 2-25, with the cursor's cell (1A, row 5,
// columns 21-22) blank. Row 1 holds the title.
const std::vector<std::string> FIRST_SCREEN = {
    "",
    "Ver 3.0             A    B    C    D    E    F    G    H               3-28-86",
    "                  ╔════╦════╦════╦════╦════╦════╦════╦════╗",
    "                1 ║    ║    ║    ║    ║    ║    ║    ║    ║",
    "                  ╠════╬════╬════╬════╬════╬════╬════╬════╣",
    "                2 ║    ║    ║    ║    ║    ║    ║    ║    ║",
    "                  ╠════╬════╬════╬════╬════╬════╬════╬════╣",
    "                3 ║    ║    ║    ║    ║    ║    ║    ║    ║",
    "                  ╠════╬════╬════╬════╬════╬════╬════╬════╣   60 Moves Left",
    "                4 ║    ║    ║    ║ ░░ ║ ▓▓ ║    ║    ║    ║",
    "                  ╠════╬════╬════╬════╬════╬════╬════╬════╣    ░░  2",
    "                5 ║    ║    ║    ║ ▓▓ ║ ░░ ║    ║    ║    ║",
    "                  ╠════╬════╬════╬════╬════╬════╬════╬════╣    ▓▓  2",
    "                6 ║    ║    ║    ║    ║    ║    ║    ║    ║",
    "                  ╠════╬════╬════╬════╬════╬════╬════╬════╣",
    "                7 ║    ║    ║    ║    ║    ║    ║    ║    ║",
    "                  ╠════╬════╬════╬════╬════╬════╬════╬════╣",
    "                8 ║    ║    ║    ║    ║    ║    ║    ║    ║",
    "                  ╚════╩════╩════╩════╩════╩════╩════╩════╝",
    "",
    "",
    "Select Move or Command Letter",
    "",
    "<S>ave  <L>oad  <M>oves  <F>orfeit  <B>ack  <E>dit  <R>estart  <P>rint  <Q>uit",
};

// Pane rows of screen rows: one to one from 25 rows on; at 24 rows screen row 2 is left
// out, so screen row r >= 3 is pane row r - 1.
int pane_row(int screen_row, int pane_height) {
    return pane_height == 24 && screen_row >= 3 ? screen_row - 1 : screen_row;
}

// The whole first screen, whatever the cursor shows at 1A, with the cursor's cell at
// (i, j) (its glyph or the empty square under it).
bool shows_first_screen(const PaneText& pane, int pane_height = 25, int i = 0, int j = 0) {
    const std::string title = pane.row(1);
    if (title.empty() || pane.text(1, 80, 80) != " ") return false;
    for (int r = 2; r <= 25; ++r) {
        if (pane_height == 24 && r == 2) continue;
        const int row = pane_row(r, pane_height);
        const std::string& want = FIRST_SCREEN[r - 2];
        if (r != 2 * i + 5) {
            if (pane.row(row) != want) return false;
            continue;
        }
        const int col = 5 * j + 21;
        if (pane.text(row, 1, col - 1) + std::string(BLANK_SQUARE) + pane.text(row, col + 2, 80) !=
            PaneText(want).text(1, 1, 80))
            return false;
        const std::string cell = pane.text(row, col, col + 1);
        if (cell != CURSOR && cell != BLANK_SQUARE) return false;
    }
    return pane.rows() == pane_height;
}

TEST(Terminal, FirstScreenAt80x25BlinksTheCursorOn1A) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(
        tmux.wait_for("first screen", [](const PaneText& p) { return shows_first_screen(p); }));
    // Both halves of the blink show.
    ASSERT_TRUE(tmux.wait_for("cursor on 1A", [](const PaneText& p) {
        return shows_first_screen(p) && square(p, 0, 0) == CURSOR;
    }));
    ASSERT_TRUE(tmux.wait_for("empty 1A", [](const PaneText& p) {
        return shows_first_screen(p) && square(p, 0, 0) == BLANK_SQUARE;
    }));
    EXPECT_EQ(tmux.query("#{cursor_flag}"), "0") << "the terminal's own cursor is hidden";
}

TEST(Terminal, ArrowKeysMoveTheCursorAndStopAtTheEdge) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(
        tmux.wait_for("first screen", [](const PaneText& p) { return shows_first_screen(p); }));
    tmux.send_keys({"Right", "Down"});
    ASSERT_TRUE(tmux.wait_for("cursor on 2B", [](const PaneText& p) {
        return shows_first_screen(p, 25, 1, 1) && square(p, 1, 1) == CURSOR;
    }));
    tmux.send_keys({"Left", "Left", "Left"});
    ASSERT_TRUE(tmux.wait_for("cursor on 2A", [](const PaneText& p) {
        return shows_first_screen(p, 25, 1, 0) && square(p, 1, 0) == CURSOR;
    }));
}

// Escape and Alt combinations are keys the game ignores: Alt-Q must not quit, Alt-Right
// (Escape and the arrow at once) must not move, and a lone Escape must not swallow the
// arrow typed after it. A whole blink of the cursor is far longer than the escape delay.
TEST(Terminal, EscapeAndAltKeysAreIgnored) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(
        tmux.wait_for("first screen", [](const PaneText& p) { return shows_first_screen(p); }));
    tmux.send_keys({"M-q", "M-s"});
    tmux.send_bytes("\x1B\x1B[C");
    tmux.send_keys({"Escape"});
    for (const std::string_view glyph : {BLANK_SQUARE, CURSOR, BLANK_SQUARE}) {
        ASSERT_TRUE(tmux.wait_for("the blink on 1A", [&](const PaneText& p) {
            return shows_first_screen(p) && square(p, 0, 0) == glyph;
        }));
    }
    tmux.send_keys({"Right"});
    ASSERT_TRUE(tmux.wait_for("cursor on 1B", [](const PaneText& p) {
        return shows_first_screen(p, 25, 0, 1) && square(p, 0, 1) == CURSOR;
    }));
}

TEST(Terminal, EnterOn3EPlaysTheMove) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(
        tmux.wait_for("first screen", [](const PaneText& p) { return shows_first_screen(p); }));
    tmux.send_keys({"Down", "Down", "Right", "Right", "Right", "Right", "Enter"});
    // The prompt comes back only when the computer's turn is over; its answer to 3E is 3F,
    // which turns 4E back.
    ASSERT_TRUE(tmux.wait_for("3E played and the prompt back", [](const PaneText& p) {
        return square(p, 2, 4) == HUMAN_DISC && p.row(23) == PROMPT;
    }));
    const PaneText& pane = tmux.last();
    EXPECT_EQ(pane.row(22), "I Move To 3F") << pane.dump();
    EXPECT_EQ(square(pane, 2, 5), COMPUTER_DISC) << pane.dump();
    EXPECT_EQ(square(pane, 3, 4), COMPUTER_DISC) << pane.dump();
    EXPECT_EQ(pane.text(10, 63, 77), "58 Moves Left  ") << pane.dump();
    EXPECT_EQ(pane.text(12, 64, 69), "░░  3 ") << pane.dump();
    EXPECT_EQ(pane.text(14, 64, 69), "▓▓  3 ") << pane.dump();
}

TEST(Terminal, At24RowsTheWholeGameShowsWithoutRow2) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command(), {.height = 24});
    ASSERT_TRUE(tmux.wait_for("first screen without row 2",
                              [](const PaneText& p) { return shows_first_screen(p, 24); }));
    EXPECT_TRUE(tmux.last().row(2).starts_with("Ver 3.0")) << tmux.last().dump();
    EXPECT_TRUE(tmux.last().row(24).starts_with(COMMAND_BAR_START)) << tmux.last().dump();
}

TEST(Terminal, ASmallTerminalShowsANoticeAndTheGameComesBackWhole) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(
        tmux.wait_for("first screen", [](const PaneText& p) { return shows_first_screen(p); }));
    tmux.send_keys({"Right"});
    ASSERT_TRUE(tmux.wait_for("cursor on 1B", [](const PaneText& p) {
        return shows_first_screen(p, 25, 0, 1) && square(p, 0, 1) == CURSOR;
    }));

    struct Size {
        int width, height;
    };
    for (const Size small : {Size{70, 20}, Size{80, 23}, Size{79, 30}}) {
        SCOPED_TRACE(std::to_string(small.width) + "x" + std::to_string(small.height));
        tmux.resize(small.width, small.height);
        ASSERT_TRUE(tmux.wait_for("size notice", [&](const PaneText& p) {
            return p.find("too small") != 0 && p.find("║") == 0 &&
                   p.find(std::to_string(small.width) + "x" + std::to_string(small.height)) != 0;
        }));
        tmux.resize(80, 25);
        ASSERT_TRUE(tmux.wait_for("the game again, cursor still on 1B", [](const PaneText& p) {
            return shows_first_screen(p, 25, 0, 1) && square(p, 0, 1) == CURSOR;
        }));
    }

    // Larger than needed: the screen stands at the top left.
    tmux.resize(100, 30);
    ASSERT_TRUE(tmux.wait_for("the game at the top left", [](const PaneText& p) {
        for (int r = 2; r <= 25; ++r)
            if (r != 5 && p.row(r) != FIRST_SCREEN[r - 2]) return false;
        return p.rows() == 30 && square(p, 0, 1) == CURSOR && p.row(26).empty();
    }));
    EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";
}

TEST(Terminal, WithoutUtf8TheSidesAndTheCursorStayApart) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command(), {.locale = "C"});
    ASSERT_TRUE(tmux.wait_for("look-alike board with the cursor", [](const PaneText& p) {
        return square(p, 3, 3) == "OO" && square(p, 3, 4) == "XX" && square(p, 0, 0) == "##" &&
               p.row(4).starts_with("                  +====+====+") &&
               p.text(12, 64, 68) == "OO  2";
    }));
}

// A locale variable naming a locale the system lacks leaves the others in force.
TEST(Terminal, OneUnknownLocaleCategoryKeepsTheUtf8Board) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command("env -u LC_ALL LANG=C.UTF-8 LC_TIME=xx_YY"));
    ASSERT_TRUE(tmux.wait_for("the board's line characters", [](const PaneText& p) {
        return p.row(4) == FIRST_SCREEN[2] && square(p, 3, 3) == HUMAN_DISC;
    }));
}

TEST(Terminal, WithoutAUsableTerminalItExitsWithOneLineOnStandardError) {
    E2E_NEEDS_TMUX();
    struct Case {
        const char* name;
        const char* run;    // the game's command line; $GAME is the game
        const char* cause;  // what the line must say
    };
    const Case cases[] = {
        {"stdin not a terminal", "$GAME </dev/null", "terminal"},
        {"stdout not a terminal", "$GAME >/dev/null", "terminal"},
        {"TERM dumb", "TERM=dumb $GAME", "\"dumb\" cannot move the cursor"},
        {"TERM unknown", "TERM=no-such-terminal $GAME", "unknown terminal type"},
        {"TERM unset", "env -u TERM $GAME", "TERM is not set"},
        // Room for the terminal type's check, none left once the game's own pipe is open.
        {"too few descriptors", "(ulimit -n 5; exec $GAME)",
         "cannot open the terminal: Too many open files"},
    };
    std::string script = "GAME=" + shell_quote(REVERSI_BINARY) + "; ";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i);
        script += std::string(cases[i].run) + " 2>" + n + ".err; echo $? >" + n + ".status; ";
    }
    script += "echo all-done; exec sleep 3600";

    TmuxSession tmux(script);
    ASSERT_TRUE(
        tmux.wait_for("all cases run", [](const PaneText& p) { return p.find("all-done") != 0; }));
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string base = tmux.directory() + "/" + std::to_string(i);
        std::ifstream status_file(base + ".status");
        int status = -1;
        status_file >> status;
        EXPECT_EQ(status, 1);
        std::ifstream err_file(base + ".err");
        std::stringstream err;
        err << err_file.rdbuf();
        const std::string message = err.str();
        EXPECT_TRUE(message.starts_with("reversi: ")) << message;
        EXPECT_NE(message.find(cases[i].cause), std::string::npos) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

// The closing notice starts from a cleared screen, whatever the shell showed before.
TEST(Terminal, QuitLeavesTheTopOfTheScreenAboveThePrompt) {
    E2E_NEEDS_TMUX();
    const struct {
        const char* name;
        const char* before;  // shell commands before the game
    } cases[] = {
        {"a blank screen", ""},
        {"the shell's output on every row",
         "i=0; while [ $i -lt 30 ]; do "
         "echo \"shell line $i, long enough to reach far to the right of every row....\"; "
         "i=$((i+1)); done;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxSession tmux(game_command(c.before));
        ASSERT_TRUE(
            tmux.wait_for("first screen", [](const PaneText& p) { return shows_first_screen(p); }));
        tmux.send_keys({"q"});
        ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
        const GameExit exit = *game_exit(tmux.last());
        EXPECT_EQ(exit.status, 0);
        EXPECT_EQ(exit.row, 16) << "what follows the game starts on row 16\n" << tmux.last().dump();
        EXPECT_EQ(tmux.last().find("shell line"), 0) << tmux.last().dump();
        expect_terminal_restored(tmux, exit);
    }
}

}  // namespace
}  // namespace e2e
