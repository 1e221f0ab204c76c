// Save, Restart, Load and Quit in a real terminal: the file on disk, the position coming
// back, and the closing notice left on the terminal above the shell's next line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

bool at_prompt_with(const PaneText& p, std::string_view moves_left) {
    return p.row(23) == PROMPT && p.text(10, 63, 75) == moves_left;
}

std::string repeated(std::string_view glyph, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += glyph;
    return s;
}

// A row of the box: the borders in columns 18 and 63, the entry starting at `col`.
std::string box_row(int col, const std::string& entry) {
    std::string row(17, ' ');
    row += "║";
    row += std::string(col - 19, ' ') + entry;
    row += std::string(63 - col - entry.size(), ' ');
    return row + "║";
}

TEST(SaveLoadQuit, APlayedPositionComesBackAndTheNoticeStays) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for(
        "first prompt", [](const PaneText& p) { return at_prompt_with(p, "60 Moves Left"); }));
    tmux.send_keys({"Down", "Down", "Right", "Right", "Right", "Right", "Enter"});
    // Taken while the blinking cursor on 3E shows the disc under it.
    ASSERT_TRUE(tmux.wait_for("3E and the reply played", [](const PaneText& p) {
        return at_prompt_with(p, "58 Moves Left") && square(p, 2, 4) == HUMAN_DISC;
    }));
    const PaneText played = tmux.last();

    // Save under a name with a blank; the terminal's cursor stands after the typed name.
    tmux.send_keys({"s"});
    ASSERT_TRUE(
        tmux.wait_for("save prompt", [](const PaneText& p) { return save_prompt_shows(p); }));
    tmux.send_text("game one");
    ASSERT_TRUE(tmux.wait_for("the name echoed",
                              [](const PaneText& p) { return save_prompt_shows(p, "game one"); }));
    EXPECT_EQ(tmux.query("#{cursor_flag}"), "1") << "the editing point shows";
    EXPECT_EQ(tmux.query("#{cursor_x},#{cursor_y}"), "23,22");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("prompt after the save", [](const PaneText& p) {
        return at_prompt_with(p, "58 Moves Left") && p.row(24).empty();
    }));
    const std::filesystem::path file = std::filesystem::path(tmux.directory()) / "game one.BRD";
    const std::string bytes = read_file(file);
    ASSERT_EQ(bytes.size(), 185u);
    EXPECT_EQ(bytes.substr(127, 4), ",0\r\n") << "the cell line ends in a 0 and CR LF";
    EXPECT_EQ(bytes.back(), '\x1A');

    tmux.send_keys({"r"});
    ASSERT_TRUE(tmux.wait_for(
        "restarted", [](const PaneText& p) { return at_prompt_with(p, "60 Moves Left"); }));

    tmux.send_keys({"l"});
    ASSERT_TRUE(tmux.wait_for("load prompt",
                              [](const PaneText& p) { return p.row(23) == "Load Filename?"; }));
    tmux.send_text("game one");
    tmux.send_keys({"Enter"});
    // Restart put the cursor on 1A; taken while it shows the empty square.
    ASSERT_TRUE(tmux.wait_for("loaded", [](const PaneText& p) {
        return at_prompt_with(p, "58 Moves Left") && square(p, 0, 0) == BLANK_SQUARE;
    }));
    // The board rows and the counts are those that were saved.
    for (int r = 4; r <= 20; ++r) {
        EXPECT_EQ(tmux.last().row(r), played.row(r)) << "row " << r << "\n" << tmux.last().dump();
    }

    tmux.send_keys({"q"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    const PaneText& pane = tmux.last();
    const GameExit exit = *game_exit(pane);
    EXPECT_EQ(exit.status, 0);
    EXPECT_TRUE(exit.modes_kept);
    EXPECT_EQ(exit.row, 16) << pane.dump();
    EXPECT_EQ(pane.row(1), std::string(17, ' ') + "╔" + repeated("═", 44) + "╗") << pane.dump();
    EXPECT_EQ(pane.row(2), box_row(40, "")) << pane.dump();
    EXPECT_EQ(pane.row(3), box_row(26, "Thank you for playing Reversi,")) << pane.dump();
    EXPECT_EQ(pane.row(13), std::string(17, ' ') + "╚" + repeated("═", 44) + "╝") << pane.dump();
    for (int r = 2; r <= 12; ++r) {
        EXPECT_EQ(pane.text(r, 18, 18), "║") << "row " << r << "\n" << pane.dump();
        EXPECT_EQ(pane.text(r, 63, 63), "║") << "row " << r << "\n" << pane.dump();
    }
    EXPECT_EQ(pane.row(14), "");
    EXPECT_EQ(pane.row(15), "");
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0") << "the notice is on the normal screen";
    EXPECT_EQ(tmux.query("#{cursor_flag}"), "1");
}

}  // namespace
}  // namespace e2e
