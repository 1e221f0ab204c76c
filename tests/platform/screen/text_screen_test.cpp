/*
 * Exercises a text screen kept in memory, with rows and columns counted from 1: text is written at
 * a position that moves, wraps and scrolls, and each cell remembers whether it changed since the
 * changes were last cleared. The tests write through locate, write and write_line, then read back
 * rows, the position, change marks and bells. Two helpers build the expected rows and a screen on
 * which a scroll can be seen.
 */
#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// 80 blanks with texts placed at the given columns.
std::string row_of(const std::vector<std::pair<int, std::string>>& placed) {
    std::string row(SCREEN_COLS, ' ');
    // Columns count from 1 and string indexes from 0, so {79, "ab"} fills indexes 78 and 79. A
    // text must end by column 80, or replace would make the row longer than the screen's.
    for (const auto& [col, text] : placed) row.replace(col - 1, text.size(), text);
    return row;
}

// Every row labelled with its own number, so a scroll shows as shifted labels.
TextScreen labelled_screen() {
    TextScreen screen;
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        screen.locate(r, 1);
        screen.write("row " + std::to_string(r));
    }
    // Without this the labels themselves would count as changes, and a check that row 25 was left
    // alone by a scroll would fail.
    screen.clear_changes();
    return screen;
}

TEST(TextScreen, WritesFromThePositionAndLeavesItAfterTheText) {
    TextScreen screen;
    EXPECT_EQ(screen.position(), (ScreenPoint{1, 1}));
    screen.locate(3, 5);
    screen.write("abc");
    EXPECT_EQ(screen.row_bytes(3), row_of({{5, "abc"}}));
    EXPECT_EQ(screen.position(), (ScreenPoint{3, 8}));
    // Goes on from column 8, where the last write stopped, and only then moves to the next row.
    screen.write_line("de");
    EXPECT_EQ(screen.row_bytes(3), row_of({{5, "abcde"}}));
    EXPECT_EQ(screen.position(), (ScreenPoint{4, 1}));
    screen.write_line();
    EXPECT_EQ(screen.position(), (ScreenPoint{5, 1}));
}

TEST(TextScreen, TextPastColumn80GoesOnAtColumn1OfTheNextRow) {
    TextScreen screen;
    screen.locate(7, 79);
    screen.write("abcd");
    EXPECT_EQ(screen.row_bytes(7), row_of({{79, "ab"}}));
    EXPECT_EQ(screen.row_bytes(8), row_of({{1, "cd"}}));
    EXPECT_EQ(screen.position(), (ScreenPoint{8, 3}));
}

TEST(TextScreen, ALineEndAfterAFullRowAddsNoEmptyRow) {
    TextScreen screen;
    screen.locate(5, 1);
    screen.write_line(std::string(SCREEN_COLS, 'x'));
    // Row 6, not 7: filling column 80 does not add a line of its own to the one the line end
    // makes.
    EXPECT_EQ(screen.position(), (ScreenPoint{6, 1}));
    // Without the line end, the next character is the one that wraps.
    screen.locate(10, 1);
    screen.write(std::string(SCREEN_COLS, 'y'));
    screen.write("z");
    EXPECT_EQ(screen.row_bytes(11), row_of({{1, "z"}}));
    EXPECT_EQ(screen.position(), (ScreenPoint{11, 2}));
}

TEST(TextScreen, ALineEndOrWrapOnRow24ScrollsRows1To24AndKeepsRow25) {
    struct Case {
        const char* name;
        int col;
        const char* text;
        bool line_end;
        std::string row_23, row_24;  // after the scroll
        ScreenPoint position;
    };
    // In the first case "end" overwrites the start of "row 24", and the scroll carries "end 24" up
    // to row 23. In the second, a and b fill columns 79 and 80, and c forces the scroll before it
    // is written, so it lands at column 1 of the emptied row 24.
    const Case cases[] = {
        {"line end", 1, "end", true, row_of({{1, "end 24"}}), row_of({}), {24, 1}},
        {"wrap",
         79,
         "abc",
         false,
         row_of({{1, "row 24"}, {79, "ab"}}),
         row_of({{1, "c"}}),
         {24, 2}},
    };
    for (const Case& c : cases) {
        TextScreen screen = labelled_screen();
        screen.locate(24, c.col);
        if (c.line_end)
            screen.write_line(c.text);
        else
            screen.write(c.text);
        EXPECT_EQ(screen.row_bytes(1), row_of({{1, "row 2"}})) << c.name;
        EXPECT_EQ(screen.row_bytes(22), row_of({{1, "row 23"}})) << c.name;
        EXPECT_EQ(screen.row_bytes(23), c.row_23) << c.name;
        EXPECT_EQ(screen.row_bytes(24), c.row_24) << c.name;
        EXPECT_EQ(screen.row_bytes(25), row_of({{1, "row 25"}})) << c.name;
        EXPECT_EQ(screen.position(), c.position) << c.name;
        // Every scrolled cell must be sent again; row 25 was not touched.
        EXPECT_TRUE(screen.changed(1, 80)) << c.name;
        EXPECT_TRUE(screen.changed(24, 80)) << c.name;
        EXPECT_FALSE(screen.changed(25, 1)) << c.name;
    }
}

TEST(TextScreen, TheBellRingsAndTakesNoColumn) {
    TextScreen screen;
    screen.locate(22, 1);
    screen.write("Illegal\a!");
    EXPECT_EQ(screen.row_bytes(22), row_of({{1, "Illegal!"}}));
    EXPECT_EQ(screen.position(), (ScreenPoint{22, 9}));
    screen.locate(1, SCREEN_COLS);
    screen.write("\a\a");
    EXPECT_EQ(screen.position(), (ScreenPoint{1, SCREEN_COLS})) << "a bell never wraps";
    // One bell from the first text and two from the second; taking the count also resets it.
    EXPECT_EQ(screen.consume_bells(), 3);
    EXPECT_EQ(screen.consume_bells(), 0) << "taken bells ring once";
}

TEST(TextScreen, ClearBlanksEveryRowAndHomesThePosition) {
    TextScreen screen = labelled_screen();
    screen.locate(12, 40);
    screen.clear();
    for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(screen.row_bytes(r), row_of({})) << r;
    EXPECT_EQ(screen.position(), (ScreenPoint{1, 1}));
    // The labelled screen started with no changes, and its cell at row 25, column 80 was already
    // blank. Clearing must mark even a cell whose content stays the same.
    EXPECT_TRUE(screen.changed(1, 1) && screen.changed(25, 80));
}

bool any_changed(const TextScreen& screen) {
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLS; ++c)
            if (screen.changed(r, c)) return true;
    return false;
}

TEST(TextScreen, RecordsOnlyTheCellsWrittenSinceTheChangesWereTaken) {
    TextScreen screen;
    screen.clear_changes();
    EXPECT_FALSE(any_changed(screen));
    screen.locate(5, 21);
    // The bell between the two blocks takes no cell, so exactly columns 21 and 22 may be marked.
    screen.write("\xDB\a\xDB");
    EXPECT_TRUE(any_changed(screen));
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLS; ++c)
            EXPECT_EQ(screen.changed(r, c), r == 5 && (c == 21 || c == 22)) << r << "," << c;
    screen.clear_changes();
    EXPECT_FALSE(any_changed(screen));
    screen.mark_all_changed();
    EXPECT_TRUE(screen.changed(1, 1) && screen.changed(25, 80));
}

// A plain terminal shows the code page's look-alike unless the writer chose its own, and
// the choice outlives a clear.
TEST(TextScreen, ShowsTheChosenLookAlikesOnAPlainTerminal) {
    TextScreen screen;
    EXPECT_EQ(screen.look_alike('A'), 'A');
    EXPECT_EQ(screen.look_alike(0xC9), '+') << "box drawings double down and right";
    EXPECT_EQ(screen.look_alike(0xB0), '?') << "light shade: no ASCII character is like it";
    screen.choose_look_alike(0xB0, 'O');
    screen.clear();
    EXPECT_EQ(screen.look_alike(0xB0), 'O');
    EXPECT_EQ(screen.look_alike(0xB2), '?') << "only the chosen byte changes";
}

// An index off the screen stops the program where it is taken, in the tests' build too.
TEST(TextScreenDeathTest, AnIndexOffTheScreenStops) {
#ifdef NDEBUG
    // With NDEBUG an assert compiles to nothing, so the calls below would not stop the program and
    // the death checks could not pass.
    GTEST_SKIP() << "built without assert";
#endif
    TextScreen screen;
    // The second argument is matched against what the dying program prints. An assert prints its
    // failed expression, so that expression has to contain on_screen. The calls try both sides of
    // the range: 0 is as far off as one past the last row or column.
    EXPECT_DEATH(screen.locate(SCREEN_ROWS + 1, 1), "on_screen");
    EXPECT_DEATH(screen.at(1, SCREEN_COLS + 1), "on_screen");
    EXPECT_DEATH(screen.changed(0, 1), "on_screen");
    EXPECT_DEATH(screen.row_bytes(0), "on_screen");
}

}  // namespace
