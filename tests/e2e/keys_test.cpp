// Keys the game does not use, in a real terminal: whatever a key's sequence and whatever
// TERM says, a key does what the key table says and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// What every tmux and screen session sets. The game leaves the keypad in numeric mode,
// so tmux sends its keys as digits, Enter and arrows.
const char* const TERMS[] = {"tmux-256color", "screen"};

bool editing(const PaneText& p) {
    return p.text(15, 1, 16) == "f5 = Exit       ";
}

// The board's squares and the rows below it, leaving out the squares in `skip`.
std::vector<std::string> board_and_bottom(const PaneText& p,
                                          std::vector<std::pair<int, int>> skip) {
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            if (std::find(skip.begin(), skip.end(), std::pair{i, j}) == skip.end())
                shown.push_back(square(p, i, j));
    shown.push_back(p.text(10, 63, 77));
    for (int r = 21; r <= 25; ++r) shown.push_back(p.row(r));
    return shown;
}

TEST(Keys, KeypadFunctionAndModifiedKeysDoOnlyWhatTheirKeysDo) {
    E2E_NEEDS_TMUX();
    for (const char* term : TERMS) {
        SCOPED_TRACE(term);
        TmuxSession tmux(game_command(), {.term = term});
        ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));

        // Enter plays 3E.
        tmux.send_keys({"Down", "Down", "Right", "Right", "Right", "Right", "Enter"});
        ASSERT_TRUE(tmux.wait_for("3E played and the prompt back", [](const PaneText& p) {
            return at_prompt(p) && square(p, 2, 4) == HUMAN_DISC &&
                   p.text(10, 63, 75) != "60 Moves Left";
        }));
        const std::vector<std::string> before = board_and_bottom(tmux.last(), {{2, 4}});

        // At the prompt keypad digits are digits, which the prompt ignores; F12, End and
        // Ctrl-Right are keys it ignores. Left shows when they have all been read.
        tmux.send_keys({"KP1", "KP2", "KP3", "KP0", "KP-", "F12", "End", "C-Right", "Left"});
        ASSERT_TRUE(tmux.wait_for("the cursor on 3D", [](const PaneText& p) {
            return at_prompt(p) && square(p, 2, 3) == CURSOR && square(p, 2, 4) == HUMAN_DISC;
        }));
        std::vector<std::string> after = board_and_bottom(tmux.last(), {{2, 3}, {2, 4}});
        std::vector<std::string> expected = before;
        expected.erase(expected.begin() + 2 * 8 + 3);  // 3D, where the cursor stands now
        EXPECT_EQ(after, expected) << tmux.last().dump();

        // In the editor keypad 1 sets a human disc, like F1; End, F12 and Ctrl-Right do
        // nothing (as their bytes they would transpose, set and leave).
        tmux.send_keys({"e"});
        ASSERT_TRUE(tmux.wait_for("the editor", editing));
        tmux.send_keys({"End", "F12", "C-Right", "KP1", "Right"});
        ASSERT_TRUE(tmux.wait_for("3D set, the editor still open", [](const PaneText& p) {
            return editing(p) && square(p, 2, 3) == HUMAN_DISC && square(p, 2, 4) == CURSOR;
        }));
        after = board_and_bottom(tmux.last(), {{2, 3}, {2, 4}});
        EXPECT_EQ(std::vector(after.begin(), after.begin() + 62),
                  std::vector(expected.begin(), expected.begin() + 62))
            << "the board was not transposed\n"
            << tmux.last().dump();
        tmux.send_keys({"KP5"});
        ASSERT_TRUE(tmux.wait_for("the prompt after the editor",
                                  [](const PaneText& p) { return at_prompt(p) && !editing(p); }));
        EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";
    }
}

// Flow control is off: Ctrl-S freezes nothing, and the M after it shows the moves at once.
TEST(Keys, CtrlSIsAKeyLikeAnyOther) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
    tmux.send_keys({"C-s", "m"});
    ASSERT_TRUE(tmux.wait_for("the possible moves",
                              [](const PaneText& p) { return p.find(POSSIBLE_MOVES) != 0; }));
    tmux.send_keys({"C-q"});
    EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";
}

// Latin-1 é typed eight times: in a UTF-8 locale bytes that decode to nothing, ignored at
// the prompt and refused in a file name; in the C locale bytes kept as typed.
// Bytes typed at the name prompt: what the locale cannot decode is dropped (or taken as
// the code page has it), and characters the code page has show as themselves.
TEST(Keys, BytesTheLocaleCannotDecodeLeaveTheGameRunning) {
    E2E_NEEDS_TMUX();
    struct Case {
        const char* name;
        const char* prefix;
        std::string typed;  // at the prompt, before an "x"
        std::string echo;   // row 23 after them
        std::string file;   // the file saved
    };
    const std::string eight(8, '\xE9');
    const Case cases[] = {
        {"LANG unset", "env -u LANG -u LC_ALL", eight, "Save Filename? eeeeeeeex", eight + "x.BRD"},
        {"UTF-8", "", eight, "Save Filename? x", "x.BRD"},
        {"the code page's upper half in UTF-8", "", "Çéñ", "Save Filename? Çéñx", "Çéñx.BRD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxSession tmux(game_command(c.prefix));
        ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
        tmux.send_bytes(eight);
        tmux.send_keys({"s"});
        ASSERT_TRUE(tmux.wait_for("the save prompt",
                                  [](const PaneText& p) { return save_prompt_shows(p); }));
        tmux.send_bytes(c.typed);
        tmux.send_text("x");
        ASSERT_TRUE(tmux.wait_for("the name echoed",
                                  [&](const PaneText& p) { return p.row(23) == c.echo; }));
        tmux.send_keys({"Enter"});
        ASSERT_TRUE(tmux.wait_for("the prompt again", at_prompt));
        EXPECT_TRUE(std::filesystem::exists(tmux.directory() + "/" + c.file));
        EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";
    }
}

// Walks the cursor from 1A to 3E and waits for it there.
testing::AssertionResult cursor_to_3e(TmuxSession& tmux) {
    tmux.send_keys({"Down", "Down", "Right", "Right", "Right", "Right"});
    return tmux.wait_for("the cursor on 3E", [](const PaneText& p) {
        return at_prompt(p) && square(p, 2, 4) == CURSOR;
    });
}

// Alt with Enter, Backspace or Tab, and with whole sequences as rxvt sends them (Escape
// before the key's own sequence): none plays, moves, cancels or deletes.
TEST(Keys, AltWithAnyKeyDoesNothing) {
    E2E_NEEDS_TMUX();
    const std::string rxvt_alt_keys = "\x1B\x1B[A\x1B\x1BOM\x1B\x1B[11~\x1B\x1B[3~";
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
    ASSERT_TRUE(cursor_to_3e(tmux));
    tmux.send_keys({"M-Enter", "M-BSpace", "M-Tab"});
    tmux.send_bytes(rxvt_alt_keys);
    // Left is read after them all: the cursor one square left, on the same row, and
    // nothing played.
    tmux.send_keys({"Left"});
    ASSERT_TRUE(tmux.wait_for("the cursor on 3D", [](const PaneText& p) {
        return at_prompt(p) && square(p, 2, 3) == CURSOR;
    }));
    EXPECT_EQ(square(tmux.last(), 2, 4), BLANK_SQUARE) << tmux.last().dump();
    EXPECT_EQ(tmux.last().text(10, 63, 75), "60 Moves Left") << tmux.last().dump();

    tmux.send_keys({"s"});
    ASSERT_TRUE(tmux.wait_for("the save prompt",
                              [](const PaneText& p) { return save_prompt_shows(p, ""); }));
    tmux.send_text("AB");
    tmux.send_keys({"M-Enter", "M-BSpace", "M-Tab"});
    tmux.send_bytes(rxvt_alt_keys);
    tmux.send_text("C");
    ASSERT_TRUE(tmux.wait_for("the name kept",
                              [](const PaneText& p) { return save_prompt_shows(p, "ABC"); }));
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("the prompt again", at_prompt));
    EXPECT_TRUE(std::filesystem::exists(tmux.directory() + "/ABC.BRD"));
    EXPECT_EQ(square(tmux.last(), 2, 4), BLANK_SQUARE) << "3E not played\n" << tmux.last().dump();
}

// A line feed is Enter: the keypad's Enter as tmux sends it with the keypad in numeric
// mode (and alacritty in either mode), and Ctrl+J, play the square under the cursor and
// end a typed name.
TEST(Keys, ALineFeedIsEnter) {
    E2E_NEEDS_TMUX();
    for (const std::string_view enter : {"KPEnter", "C-j"}) {
        SCOPED_TRACE(enter);
        TmuxSession tmux(game_command());
        ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
        ASSERT_TRUE(cursor_to_3e(tmux));
        tmux.send_keys({enter});
        ASSERT_TRUE(tmux.wait_for("3E played and the prompt back", [](const PaneText& p) {
            return at_prompt(p) && square(p, 2, 4) == HUMAN_DISC &&
                   p.text(10, 63, 75) != "60 Moves Left";
        }));
        tmux.send_keys({"s"});
        ASSERT_TRUE(tmux.wait_for("the save prompt",
                                  [](const PaneText& p) { return save_prompt_shows(p, ""); }));
        tmux.send_text("AB");
        tmux.send_keys({enter});
        ASSERT_TRUE(tmux.wait_for("the prompt again", at_prompt));
        EXPECT_TRUE(eventually("the game saved", [&] {
            return std::filesystem::exists(tmux.directory() + "/AB.BRD");
        }));
    }
}

// A paste is not keystrokes: prose full of command letters (typed, its q would quit at
// once) does nothing at the prompt, and at the name prompt only its printable characters
// are typed.
TEST(Keys, APasteRunsNoCommandsAndTypesOnlyIntoANamePrompt) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
    tmux.paste("quite right: save me a seat, edit later.\n");
    tmux.send_keys({"Right"});
    ASSERT_TRUE(tmux.wait_for("the cursor on 1B", [](const PaneText& p) {
        return at_prompt(p) && square(p, 0, 1) == CURSOR && !editing(p);
    }));
    EXPECT_EQ(tmux.last().text(10, 63, 75), "60 Moves Left") << tmux.last().dump();
    EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";

    tmux.send_keys({"s"});
    ASSERT_TRUE(tmux.wait_for("the save prompt",
                              [](const PaneText& p) { return save_prompt_shows(p, ""); }));
    tmux.send_text("my");
    tmux.paste("pasted\tgame\n\x1B");
    tmux.send_text("!");
    ASSERT_TRUE(tmux.wait_for("the pasted name", [](const PaneText& p) {
        return save_prompt_shows(p, "mypastedgame!");
    }));
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("the prompt again", at_prompt));
    EXPECT_TRUE(std::filesystem::exists(tmux.directory() + "/mypastedgame!.BRD"));
}

// What a `write` or `wall` message does to the game's screen: text from outside, written
// straight to the pane's terminal, enough to scroll it.
testing::AssertionResult scribble_on(TmuxSession& tmux) {
    const std::string tty = tmux.query("#{pane_tty}");
    const int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return testing::AssertionFailure() << "cannot open " << tty;
    std::string text;
    for (int i = 0; i < 30; ++i) text += "\r\nMessage from outside, line " + std::to_string(i);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written) return testing::AssertionFailure() << "cannot write to " << tty;
    return tmux.wait_for("the message in the pane",
                         [](const PaneText& p) { return p.find("Message from outside") != 0; });
}

std::function<bool(const PaneText&)> one_of(const std::vector<std::string>& screens) {
    return [screens](const PaneText& p) {
        return std::find(screens.begin(), screens.end(), p.dump()) != screens.end();
    };
}

// Ctrl-L draws every row again as the game last drew it, and changes nothing: at the
// prompt (either half of the blink), at the name prompt and while the spooler runs.
TEST(Keys, CtrlLRedrawsTheWholeScreen) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command("PATH=\"$PWD/bin:$PATH\""));
    std::filesystem::create_directory(tmux.directory() + "/bin");
    const std::string lp = tmux.directory() + "/bin/lp";
    std::ofstream(lp) << "#!/bin/sh\ncat >/dev/null\n: >lp-running\nsleep 2\n: >lp-done\n";
    std::filesystem::permissions(lp, std::filesystem::perms::owner_all);

    ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
    tmux.send_keys({"Right"});
    std::vector<std::string> blink;
    for (const std::string_view glyph : {CURSOR, BLANK_SQUARE}) {
        ASSERT_TRUE(tmux.wait_for("a half of the blink on 1B", [&](const PaneText& p) {
            return at_prompt(p) && square(p, 0, 1) == glyph;
        }));
        blink.push_back(tmux.last().dump());
    }
    ASSERT_TRUE(scribble_on(tmux));
    tmux.send_keys({"C-l"});
    ASSERT_TRUE(tmux.wait_for("the prompt's screen again", one_of(blink)));

    tmux.send_keys({"s"});
    tmux.send_text("half");
    ASSERT_TRUE(tmux.wait_for("the name typed",
                              [](const PaneText& p) { return save_prompt_shows(p, "half"); }));
    const std::vector<std::string> naming{tmux.last().dump()};
    ASSERT_TRUE(scribble_on(tmux));
    tmux.send_keys({"C-l"});
    ASSERT_TRUE(tmux.wait_for("the name prompt again", one_of(naming)));
    tmux.send_text("way");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("the prompt after saving", at_prompt));
    EXPECT_TRUE(std::filesystem::exists(tmux.directory() + "/halfway.BRD"));

    // While lp runs the game waits for it, not for keys; what it has drawn by then may
    // not all be on the terminal yet, so only the rows that stay are compared: all but
    // the cursor's and the prompt's.
    const PaneText before_printing = tmux.capture();
    tmux.send_keys({"p"});
    ASSERT_TRUE(eventually(
        "lp running", [&] { return std::filesystem::exists(tmux.directory() + "/lp-running"); }));
    ASSERT_TRUE(scribble_on(tmux));
    tmux.send_keys({"C-l"});
    ASSERT_TRUE(tmux.wait_for(
        "the board while printing",
        [&](const PaneText& p) {
            if (p.find("Message from outside") != 0) return false;
            for (int r = 1; r <= 25; ++r)
                if (r != 5 && r != 23 && p.row(r) != before_printing.row(r)) return false;
            return true;
        },
        std::chrono::milliseconds(1500)));
    EXPECT_FALSE(std::filesystem::exists(tmux.directory() + "/lp-done")) << "lp still running";
    EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";
}

}  // namespace
}  // namespace e2e
