// The screen map's small parts that several commands share.
#include "ui/screen_map.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/scripted_game.h"

namespace {

// A row as a terminal without code page 437 shows it.
std::string plain_row(const TextScreen& screen, int row) {
    std::string text = screen.row_bytes(row);
    for (char& ch : text) ch = screen.look_alike(static_cast<std::uint8_t>(ch));
    return text;
}

// Column 80 is left alone, so blanking a row never wraps onto the next one.
TEST(ScreenMap, BlankRowClearsColumnsOneTo79) {
    for (const int row : {MESSAGE_ROW, STATUS_ROW, PROMPT_ROW}) {
        TextScreen screen;
        for (const int r : {row, row + 1}) {
            screen.locate(r, 1);
            screen.write(std::string(SCREEN_COLS, 'x'));
        }
        blank_row(screen, row);
        EXPECT_EQ(screen.row_bytes(row), std::string(79, ' ') + "x") << row;
        EXPECT_EQ(screen.row_bytes(row + 1), std::string(SCREEN_COLS, 'x')) << row;
        EXPECT_EQ(screen.position(), (ScreenPoint{row, SCREEN_COLS})) << row;
    }
}

TEST(ScreenMap, APlainTerminalShowsTheDiscsAsThePrintoutDoes) {
    ScriptedGame p;
    p.run("");
    const TextScreen& screen = p.sc.screen;
    EXPECT_EQ(plain_row(screen, 4).substr(18, 41), "+====+====+====+====+====+====+====+====+");
    EXPECT_EQ(plain_row(screen, 5).substr(16, 43), "1 | ## |    |    |    |    |    |    |    |");
    EXPECT_EQ(plain_row(screen, 11).substr(16, 43), "4 |    |    |    | OO | XX |    |    |    |");
    EXPECT_EQ(plain_row(screen, 12).substr(63, 6), "OO  2 ");
    EXPECT_EQ(plain_row(screen, 14).substr(63, 6), "XX  2 ");
    EXPECT_EQ(plain_row(screen, 20).substr(18, 41), "+====+====+====+====+====+====+====+====+");
}

// Every byte outside ASCII that the game draws (the board, the editor's labels, the closing
// notice) shows as a look-alike the game chose.
TEST(ScreenMap, EveryGlyphTheGameDrawsHasAChosenLookAlike) {
    std::set<std::uint8_t> chosen;
    for (const LookAlike& l : look_alikes)
        EXPECT_TRUE(chosen.insert(static_cast<std::uint8_t>(l.glyph)).second) << int(l.glyph);
    for (const char* keys : {"", "e", "q"}) {
        ScriptedGame p;
        p.run(keys);
        for (int row = 1; row <= SCREEN_ROWS; ++row)
            for (int col = 1; col <= SCREEN_COLS; ++col) {
                const std::uint8_t byte = p.sc.screen.at(row, col);
                if (byte < 0x80) continue;
                EXPECT_TRUE(chosen.contains(byte))
                    << "byte " << int(byte) << " at " << row << "," << col << " after " << keys;
            }
    }
}

// A code that is no cell's, or a cursor off the board, stops the program before it takes a
// glyph, in the tests' build too.
TEST(ScreenMapDeathTest, AFaultyCodeOrCursorStopsBeforeAGlyphIsTaken) {
#ifdef NDEBUG
    GTEST_SKIP() << "built without assert";
#endif
    EXPECT_DEATH(cell_glyph(COMPUTER + 1), "is_cell_code");
    Position position;
    UiState ui;
    ui.cursor_col = BOARD_SIZE;
    TextScreen screen;
    EXPECT_DEATH(redraw_cursor_cell(position, ui, screen), "on_board");
    EXPECT_DEATH(show_cell_under_cursor(position, ui, screen), "on_board");
}

}  // namespace
