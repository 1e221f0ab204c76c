// The printed board.
#include "io/printed_board.h"

#include <gtest/gtest.h>

#include "support/boards.h"

namespace {

std::string lines_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// The 23 lines for eight board rows already written as symbol strings.
std::string printout(const std::vector<std::string>& rows, const std::string& legend) {
    // Three heading lines, eight pairs of a board row and an empty line, and four closing lines
    // make 3 + 16 + 4 = 23.
    std::vector<std::string> lines = {"", "       A   B   C   D   E   F   G   H", ""};
    for (int i = 0; i < 8; ++i) {
        std::string line = "   " + std::to_string(i + 1) + "   ";
        // Each symbol is followed by three blanks, the last one too, so a board row ends in
        // blanks.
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
    // Steps over the two bytes of the CR LF just found; searching from `at` again would find the
    // same one for ever.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 23u);
}

TEST(PrintedBoard, EmptyAndCrowdedBoards) {
    const std::vector<std::string> empty(8, "........");
    // A value-initialised Board has zero in every cell, the code of an empty square, so the rows
    // print as dots.
    EXPECT_EQ(printed_board(Board{}), printout(empty, "     X = 0 (COMPUTER)    O = 0 (HUMAN)"));
    // Two-digit counts: the legend grows from 38 to 40 characters.
    const std::vector<std::string> crowded = {
        "OOOOOOOO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO",
        "XXXXXXXX", "XXXXXXXX", "XXXX....", "........",
    };
    // Four rows of eight O make 32; two rows of eight X and four more make 20.
    const std::string legend = "     X = 20 (COMPUTER)    O = 32 (HUMAN)";
    EXPECT_EQ(legend.size(), 40u);
    EXPECT_EQ(printed_board(board_from(crowded)), printout(crowded, legend));
}

}  // namespace
