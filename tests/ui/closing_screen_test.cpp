// The closing notice in its box, and Quit.
#include "ui/closing_screen.h"

#include <gtest/gtest.h>

#include "support/screen_rows.h"
#include "ui/file_session.h"

namespace {

// The 44 bars span columns 19 to 62; with a corner at each end the border runs from column 18 to
// 63.
std::string bars() {
    std::string s;
    for (int i = 0; i < 44; ++i) s += "═";
    return s;
}

const std::string TOP = "╔" + bars() + "╗";
const std::string BOTTOM = "╚" + bars() + "╝";

// For an empty entry col is not used, and only the two sides are drawn.
std::string box_row(int col, const std::string& entry) {
    if (entry.empty()) return row_with({{18, "║"}, {63, "║"}});
    return row_with({{18, "║"}, {col, entry}, {63, "║"}});
}

TEST(ClosingScreen, EntriesAreCentredInTheBox) {
    // The expected columns equal 19 + (44 - length) / 2, rounded down: length 19 gives 19 + 12 =
    // 31, and length 44 fills the box from column 19. Lengths 1 and 2 share column 40, so an odd
    // blank left over goes to the right.
    const struct {
        int length;
        int col;
    } cases[] = {{1, 40}, {2, 40}, {12, 35}, {19, 31}, {33, 24}, {44, 19}};
    for (const auto& c : cases) {
        const std::string entry(c.length, 'w');
        // "EOR" ends the list: the bottom border must come on row 3, straight after the one entry,
        // and the text behind the marker must not appear.
        const std::string_view entries[] = {entry, "EOR", "never shown"};
        ScriptedConsole sc;
        draw_notice(sc.screen, entries);
        EXPECT_EQ(notice_column(c.length), c.col) << c.length;
        EXPECT_EQ(sc.row(1), row_with({{18, TOP}})) << c.length;
        EXPECT_EQ(sc.row(2), box_row(c.col, entry)) << c.length;
        EXPECT_EQ(sc.row(3), row_with({{18, BOTTOM}})) << c.length;
        EXPECT_EQ(sc.row(4), row_with({})) << c.length;
        // The cursor ends three rows below the bottom border, here 3 + 3 = 6; the full notice,
        // with its border on row 13, leaves it on row 16.
        EXPECT_EQ(sc.screen.position(), (ScreenPoint{6, 1})) << c.length;
    }
}

// The notice as the player sees it at the end, box and all, columns 18 to 63.
const std::vector<std::string> NOTICE_ROWS = {
    "╔════════════════════════════════════════════╗",
    "║                                            ║",
    "║       Thank you for playing Reversi,       ║",
    "║     the game of discs turned in text.      ║",
    "║                                            ║",
    "║          Questions? Call 555-0142          ║",
    "║              12 Nowhere Lane               ║",
    "║         Fictional Falls, ZZ 00000          ║",
    "║                                            ║",
    "║           Think one move ahead,            ║",
    "║        and the corners will follow.        ║",
    "║                                            ║",
    "╚════════════════════════════════════════════╝",
};

// The whole screen: the notice on rows 1-13 and nothing else, not even the command bar.
void expect_notice_alone(const ScriptedConsole& sc, const std::string& name) {
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(sc.row(row), row <= 13 ? row_with({{18, NOTICE_ROWS[row - 1]}}) : row_with({}))
            << name << ", row " << row;
}

TEST(ClosingScreen, TheNoticeFillsRowsOneToThirteen) {
    ScriptedConsole sc;
    // Text is put on the last row first, so the test fails unless closing_screen() clears what was
    // on the screen before.
    sc.screen.locate(25, 1);
    sc.screen.write("command bar");
    closing_screen(sc.screen);
    expect_notice_alone(sc, "the notice");
    EXPECT_EQ(sc.screen.position(), (ScreenPoint{16, 1}));
}

TEST(QuitCommand, ShowsTheNoticeAndEndsWithStatusZero) {
    // Right after start-up and after some play alike; nothing is written or printed.
    for (const std::string& keys : {std::string("q"), PLAY_3E + "mq"}) {
        // A new game for each script, so that the checks for no files and no printouts start from
        // nothing.
        ScriptedGame s;
        s.run(keys);
        expect_notice_alone(s.sc, keys);
        EXPECT_EQ(s.next, Next::end);
        EXPECT_TRUE(s.game.ui.closing_notice_shown);
        EXPECT_EQ(s.game.ui.exit_status, 0);
        EXPECT_TRUE(s.sc.files.files.empty());
        EXPECT_TRUE(s.sc.printer.printouts.empty());
        // The q is the last key queued. One more wait for a key would find the queue empty and
        // mark the keyboard closed, so an open keyboard shows that Quit itself stopped the loop.
        EXPECT_FALSE(s.sc.keyboard.closed())
            << "the loop ended on Quit, not on the keys running out";
    }
}

}  // namespace
