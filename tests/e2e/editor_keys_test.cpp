// The board editor in a real terminal, driven by the function keys F1-F5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

std::vector<std::string> labels(const PaneText& p) {
    std::vector<std::string> shown;
    for (int row = 5; row <= 15; row += 2) shown.push_back(p.text(row, 1, 16));
    return shown;
}

TEST(EditorKeys, FunctionKeysSetCellsTransposeAndLeave) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("first prompt", [](const PaneText& p) {
        return p.row(23) == PROMPT && p.text(10, 63, 75) == "60 Moves Left";
    }));

    tmux.send_keys({"e"});
    ASSERT_TRUE(tmux.wait_for("the editor's labels", [](const PaneText& p) {
        return p.text(15, 1, 16) == "f5 = Exit       ";
    }));
    EXPECT_EQ(labels(tmux.last()), (std::vector<std::string>{
                                       "Edit Board:     ", "f1 = ░░         ", "f2 = ▓▓         ",
                                       "f3 = Blank      ", "f4 = Transpose  ", "f5 = Exit       "}))
        << tmux.last().dump();

    // F1 on 1A, F2 on 1B, F3 on the human disc of 4D; each arrow leaves the cell it set,
    // so the blinking cursor never stands on a cell that is looked at.
    tmux.send_keys({"F1", "Right", "F2", "Down", "Down", "Down", "Right", "Right", "F3", "Left"});
    ASSERT_TRUE(tmux.wait_for("three cells set", [](const PaneText& p) {
        return square(p, 0, 0) == HUMAN_DISC && square(p, 0, 1) == COMPUTER_DISC &&
               square(p, 3, 3) == BLANK_SQUARE;
    }));
    // The counts wait for Transpose or the exit.
    EXPECT_EQ(tmux.last().text(12, 64, 68), "░░  2") << tmux.last().dump();
    EXPECT_EQ(tmux.last().text(14, 64, 68), "▓▓  2") << tmux.last().dump();

    tmux.send_keys({"F4"});
    ASSERT_TRUE(tmux.wait_for("transposed and recounted", [](const PaneText& p) {
        return square(p, 0, 0) == COMPUTER_DISC && square(p, 0, 1) == HUMAN_DISC &&
               square(p, 3, 4) == HUMAN_DISC && square(p, 4, 3) == HUMAN_DISC &&
               square(p, 4, 4) == COMPUTER_DISC && p.text(12, 64, 68) == "░░  3" &&
               p.text(14, 64, 68) == "▓▓  2";
    }));
    EXPECT_EQ(tmux.last().text(10, 63, 75), "59 Moves Left") << tmux.last().dump();

    // Enter and a command letter do nothing in the editor; F5 leaves it.
    tmux.send_keys({"Enter", "q", "F5"});
    ASSERT_TRUE(tmux.wait_for("the prompt after the editor", [](const PaneText& p) {
        return p.row(23) == PROMPT && p.text(5, 1, 16) == std::string(16, ' ');
    }));
    EXPECT_EQ(labels(tmux.last()), std::vector<std::string>(6, std::string(16, ' ')))
        << tmux.last().dump();
    EXPECT_EQ(square(tmux.last(), 0, 0), COMPUTER_DISC) << tmux.last().dump();
    EXPECT_EQ(square(tmux.last(), 4, 4), COMPUTER_DISC) << tmux.last().dump();

    tmux.send_keys({"q"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    EXPECT_EQ(game_exit(tmux.last())->status, 0);
}

}  // namespace
}  // namespace e2e
