// Keys the game does not use, in a real terminal: whatever a key's sequence and whatever
// TERM says, a key does what the key table says and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

constexpr std::string_view CURSOR = "██";
constexpr std::string_view HUMAN_DISC = "░░";

// What every tmux and screen session sets; tmux sends the keypad in its application
// forms once the game has asked for keypad mode.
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
    for (const char* term : TERMS) {
        SCOPED_TRACE(term);
        TmuxSession tmux(game_command(), {.term = term});
        ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));

        // Keypad Enter plays 3E like Enter.
        tmux.send_keys({"Down", "Down", "Right", "Right", "Right", "Right", "KPEnter"});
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
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
    tmux.send_keys({"C-s", "m"});
    ASSERT_TRUE(tmux.wait_for("the possible moves",
                              [](const PaneText& p) { return p.find("Possible Moves") != 0; }));
    tmux.send_keys({"C-q"});
    EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";
}

// Latin-1 é typed eight times: in a UTF-8 locale bytes that decode to nothing, ignored at
// the prompt and refused in a file name; in the C locale bytes kept as typed.
TEST(Keys, BytesTheLocaleCannotDecodeLeaveTheGameRunning) {
    struct Case {
        const char* name;
        const char* prefix;
        std::string echo;  // row 23 after the bytes and "x"
        std::string file;  // the file saved
    };
    const std::string eight(8, '\xE9');
    const Case cases[] = {
        {"LANG unset", "env -u LANG -u LC_ALL", "Save Filename? eeeeeeeex", eight + "x.BRD"},
        {"UTF-8", "", "Save Filename? x", "x.BRD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxSession tmux(game_command(c.prefix));
        ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
        tmux.send_bytes(eight);
        tmux.send_keys({"s"});
        ASSERT_TRUE(tmux.wait_for("the save prompt",
                                  [](const PaneText& p) { return p.row(23) == "Save Filename?"; }));
        tmux.send_bytes(eight);
        tmux.send_text("x");
        ASSERT_TRUE(tmux.wait_for("the name echoed",
                                  [&](const PaneText& p) { return p.row(23) == c.echo; }));
        tmux.send_keys({"Enter"});
        ASSERT_TRUE(tmux.wait_for("the prompt again", at_prompt));
        EXPECT_TRUE(std::filesystem::exists(tmux.directory() + "/" + c.file));
        EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";
    }
}

}  // namespace
}  // namespace e2e
