// The printed board and the Print command.
#include "io/printed_board.h"

#include <gtest/gtest.h>

#include "io/file_session.h"
#include "support/boards.h"
#include "support/screen_rows.h"
#include "ui/screen_map.h"

namespace {

std::string lines_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// The 23 lines for eight board rows already written as symbol strings.
std::string printout(const std::vector<std::string>& rows, const std::string& legend) {
    std::vector<std::string> lines = {"", "       A   B   C   D   E   F   G   H", ""};
    for (int i = 0; i < 8; ++i) {
        std::string line = "   " + std::to_string(i + 1) + "   ";
        for (char c : rows[i]) line += std::string(1, c) + "   ";
        lines.push_back(line);
        lines.push_back("");
    }
    lines.insert(lines.end(), {"", "", legend, ""});
    return lines_of(lines);
}

TEST(PrintedBoard, StartingPositionLineByLine) {
    const std::string text = printed_board(board_from(start_picture()));
    EXPECT_EQ(text, printout(start_picture(), "     X = 2 (COMPUTER)    O = 2 (HUMAN)"));
    // The fourth board row, spelled out.
    EXPECT_NE(text.find("\r\n   4   .   .   .   O   X   .   .   .   \r\n"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 23u);
}

TEST(PrintedBoard, EmptyAndCrowdedBoards) {
    const std::vector<std::string> empty(8, "........");
    EXPECT_EQ(printed_board(Board{}), printout(empty, "     X = 0 (COMPUTER)    O = 0 (HUMAN)"));
    // Two-digit counts: the legend grows from 38 to 40 characters.
    const std::vector<std::string> crowded = {
        "OOOOOOOO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO",
        "XXXXXXXX", "XXXXXXXX", "XXXX....", "........",
    };
    const std::string legend = "     X = 20 (COMPUTER)    O = 32 (HUMAN)";
    EXPECT_EQ(legend.size(), 40u);
    EXPECT_EQ(printed_board(board_from(crowded)), printout(crowded, legend));
}

TEST(PrintCommand, SendsTheBoardAndChangesNothing) {
    ScriptedGame reference;
    reference.run("m");
    ScriptedGame s;
    s.run("mpp");
    ASSERT_EQ(s.sc.printer.printouts.size(), 2u);
    EXPECT_EQ(s.sc.printer.printouts[0], printed_board(board_from(start_picture())));
    EXPECT_EQ(s.sc.printer.printouts[1], s.sc.printer.printouts[0]);
    expect_same_state(s.game, reference.game, "print");
    // The marks stay; only the Moves message went when the next key was accepted.
    for (int row = 1; row <= 25; ++row) {
        if (row == MESSAGE_ROW) continue;
        EXPECT_EQ(s.sc.row(row), reference.sc.row(row)) << "row " << row;
    }
    EXPECT_EQ(s.sc.row(MESSAGE_ROW), row_with({}));
    EXPECT_FALSE(s.game.ui.status_line_dirty);
}

TEST(PrintCommand, FailingPrinterSaysSoAndPlayGoesOn) {
    ScriptedGame s;
    s.sc.printer.fail = true;
    s.run("p");
    EXPECT_EQ(s.sc.row(STATUS_ROW), row_with({{1, "Printer Error               "}}));
    EXPECT_TRUE(s.game.ui.status_line_dirty);
    EXPECT_EQ(picture_of(s.game.position.board), start_picture());

    ScriptedGame t;
    t.sc.printer.fail = true;
    t.run("pm");
    EXPECT_EQ(t.sc.row(STATUS_ROW), row_with({})) << "erased after the next accepted key";
    EXPECT_EQ(t.sc.row(MESSAGE_ROW), row_with({{32, "Possible Moves"}}));
}

}  // namespace
