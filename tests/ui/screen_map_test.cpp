// The screen map's small parts that several commands share.
#include "ui/screen_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

}  // namespace
