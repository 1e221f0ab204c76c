// The saved game's bytes, and the board they hold.
#include "io/saved_game.h"

#include <gtest/gtest.h>

#include "support/boards.h"
#include "support/saved_games.h"

namespace {

TEST(SavedGameFile, StartingPositionByteForByte) {
    const std::string bytes =
        saved_game_bytes(board_from(start_picture()), {13, 5, 9, 12, 22, 2026});
    const std::string credit = "Position saved by Reversi at 13:05:09 on 12-22-2026";
    // 129 characters of cells, 2 for CR LF, 51 of credit, 2 more and the closing 1A add up to the
    // 185 bytes checked below.
    EXPECT_EQ(bytes, start_cell_line() + "\r\n" + credit + "\r\n\x1A");
    EXPECT_EQ(bytes.size(), 185u);
    EXPECT_EQ(credit.size(), 51u);
}

TEST(SavedGameFile, CreditLineKeepsItsLengthWhateverTheClockSays) {
    // A negative hour, minute 100 or a six-digit year must not change the 51 characters, on which
    // the file's size of 185 bytes depends.
    for (const LocalTime t : {LocalTime{0, 0, 0, 1, 1, 0}, LocalTime{23, 59, 60, 12, 31, 9999},
                              LocalTime{-1, 100, 7, 0, 32, 123456}})
        EXPECT_EQ(credit_line(t).size(), 51u) << credit_line(t);
    EXPECT_EQ(credit_line({7, 8, 9, 3, 4, 1986}),
              "Position saved by Reversi at 07:08:09 on 03-04-1986");
}

TEST(SavedGameFile, EverySaveableBoardReadsBack) {
    const Board middle = board_from(MIDDLE_GAME);
    EXPECT_EQ(board_from_saved_game(saved_game_bytes(middle, {})), middle);
    Board full{};
    // Fills the board with the three cell codes 0, 1 and 2 in turn.
    for (int k = 0; k < 64; ++k) full[k / 8][k % 8] = static_cast<Cell>(k % 3);
    EXPECT_EQ(board_from_saved_game(saved_game_bytes(full, {})), full);
}

TEST(SavedGameFile, RefusesValuesThatAreNoCellCode) {
    for (const char* bad : {"3", "-1", "99", "40000", "2.5"}) {
        std::string bytes = start_cell_line();
        // Replaces only the first value and leaves the other 63 valid. 2.5 is refused because it
        // rounds to 3.
        bytes.replace(0, 1, bad);
        EXPECT_EQ(board_from_saved_game(bytes), std::nullopt) << bad;
    }
}

}  // namespace
