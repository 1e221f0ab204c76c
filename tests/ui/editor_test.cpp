// The board editor as a player uses it, from start-up.
#include "ui/editor.h"

#include <gtest/gtest.h>

#include "support/boards.h"
#include "support/screen_rows.h"
#include "support/scripted_game.h"
#include "ui/main_loop.h"
#include "ui/screen_map.h"

namespace {

// Drives the board editor with scripted keys and compares the board array, the glyphs, the counts
// panel and the label column with what the keys should leave. E at the prompt enters the editor, 1
// to 5 act as f1 to f5, and 5 returns to the prompt. One-cell edits leave the disc counts as they
// were until a transpose or an exit recounts them, so the keys given last decide which counts to
// expect.
const int LABEL_ROWS[] = {5, 7, 9, 11, 13, 15};

// Reads sixteen columns per row, blanks included, so text left behind a shorter label shows as a
// difference.
std::vector<std::string> labels_on_screen(const ScriptedGame& p) {
    std::vector<std::string> labels;
    for (int row : LABEL_ROWS) labels.push_back(p.sc.text(row, 1, 16));
    return labels;
}

const std::vector<std::string> LABELS = {
    "Edit Board:     ", "f1 = ░░         ", "f2 = ▓▓         ",
    "f3 = Blank      ", "f4 = Transpose  ", "f5 = Exit       ",
};
const std::vector<std::string> NO_LABELS(6, std::string(16, ' '));

TEST(EditBoard, EnteringErasesTheMarksThenShowsTheLabels) {
    ScriptedGame p;
    p.run("me");
    EXPECT_TRUE(p.no_marks_on_screen());
    // Whole rows, as without the marks: an erase that leaves part of a mark shows here.
    ScriptedGame unmarked;
    unmarked.run("e");
    for (int row = 1; row <= 20; ++row) EXPECT_EQ(p.sc.row(row), unmarked.sc.row(row)) << row;
    EXPECT_EQ(p.game.ui.move_marks, Marks{});
    EXPECT_EQ(labels_on_screen(p), LABELS);
    // The frame's row digits stay next to the labels.
    EXPECT_EQ(p.sc.text(5, 17, 17), "1");
    EXPECT_TRUE(p.game.ui.editor_mode);
    // Entering keeps a copy of the board, which Back restores once the editor is left.
    EXPECT_EQ(picture_of(p.game.position.previous_board), start_picture());
}

TEST(EditBoard, OneCellKeysChangeOnlyThatCellAndNotTheCounts) {
    const struct {
        const char* name;
        std::string keys;  // to the cell, then the key; the last arrow leaves the cell
        int row, col;
        Cell code;
        const char* glyph;
    } cases[] = {
        {"F1 on a computer disc", "<down><down><down><right><right><right><right>1<up>", 3, 4,
         HUMAN, "░░"},
        {"F2 on an empty cell", "2<right>", 0, 0, COMPUTER, "▓▓"},
        {"F3 on a human disc", "<down><down><down><right><right><right>3<up>", 3, 3, EMPTY, "  "},
    };
    for (const auto& c : cases) {
        ScriptedGame p;
        p.run("e" + c.keys);
        Board expected = board_from(start_picture());
        expected[c.row][c.col] = c.code;
        EXPECT_EQ(p.game.position.board, expected) << c.name;
        EXPECT_EQ(p.cell(c.row, c.col), c.glyph) << c.name;
        // The stored count and the panel keep their start-up values although the board has
        // changed: F2 on the empty cell makes five discs and F3 leaves three, yet both cases still
        // expect 4.
        EXPECT_EQ(p.game.position.disc_count, 4) << c.name;
        EXPECT_EQ(p.sc.text(10, 63, 77), "60 Moves Left  ") << c.name;
        EXPECT_EQ(p.sc.text(12, 64, 69), "░░  2 ") << c.name;
        EXPECT_EQ(p.sc.text(14, 64, 69), "▓▓  2 ") << c.name;
    }
}

TEST(EditBoard, TransposeSwapsTheSidesAndRecountsAtOnce) {
    ScriptedGame p;
    // A human disc on 1A first, so that the counts differ.
    p.run("e1<right>4");
    EXPECT_EQ(picture_of(p.game.position.board),
              (std::vector<std::string>{"X.......", "........", "........", "...XO...", "...OX...",
                                        "........", "........", "........"}));
    EXPECT_EQ(p.cell(3, 3), "▓▓");
    EXPECT_EQ(p.cell(3, 4), "░░");
    EXPECT_EQ(p.cell(0, 0), "▓▓");
    // Before the transpose the board held three human discs while the panel still said 2. Swapping
    // and recounting gives 2 + 3 = 5 discs and 64 - 5 = 59 moves left.
    EXPECT_EQ(p.game.position.disc_count, 5);
    EXPECT_EQ(p.sc.text(10, 63, 77), "59 Moves Left  ");
    EXPECT_EQ(p.sc.text(12, 64, 69), "░░  2 ");
    EXPECT_EQ(p.sc.text(14, 64, 69), "▓▓  3 ");

    ScriptedGame twice;
    twice.run("e44");
    EXPECT_EQ(picture_of(twice.game.position.board), start_picture());
}

TEST(EditBoard, OtherKeysDoNothingAndTheCursorStopsAtTheEdges) {
    ScriptedGame p;
    // Up and left at 1A must not move, so 1 lands there. Eight downs and eight rights are one step
    // more than 8H needs, so 2 lands on 8H. With a wrapping cursor both discs would fall on 8H.
    p.run(
        "e<enter>mfrbqslpE<f6><home>09<up><left>1"
        "<down><down><down><down><down><down><down><down><right><right><right><right>"
        "<right><right><right><right>2<up>");
    Board expected = board_from(start_picture());
    expected[0][0] = HUMAN;
    expected[7][7] = COMPUTER;
    EXPECT_EQ(p.game.position.board, expected);
    EXPECT_TRUE(p.game.ui.editor_mode);
    EXPECT_EQ(labels_on_screen(p), LABELS);
    EXPECT_EQ(p.sc.row(MESSAGE_ROW), row_with({}));
    EXPECT_EQ(p.sc.bells_rung(), 0);
}

TEST(EditBoard, LeavingRestoresPlayOnTheEditedPosition) {
    ScriptedGame p;
    // After a computer move the pass is refused; leaving the editor frees it again.
    p.run(PLAY_3E + "e5");
    const Game& g = p.game;
    EXPECT_FALSE(g.ui.editor_mode);
    EXPECT_EQ(labels_on_screen(p), NO_LABELS);
    EXPECT_EQ(g.engine.forfeit_check, 0);
    // An edit can put discs anywhere, so a window narrowed by earlier play could hide moves.
    EXPECT_EQ(g.position.search_window, WHOLE_BOARD_WINDOW);
    EXPECT_EQ(g.position.board, p.boards_at_prompt.back());
    EXPECT_EQ(g.position.disc_count, count_discs(g.position.board));
    EXPECT_EQ(p.sc.row(PROMPT_ROW), row_with({{1, "Select Move or Command Letter "}}));
}

TEST(EditBoard, AnEmptyBoardLeavesNeitherSideAMove) {
    ScriptedGame p;
    // The 5 must come before f: F does nothing inside the editor, and leaving is what recounts the
    // discs to 0 and frees the pass.
    p.run("e" + blank_every_cell() + "5f" + AFTER_REPLY + "m");
    const Game& g = p.game;
    EXPECT_EQ(picture_of(g.position.board), std::vector<std::string>(8, "........"));
    EXPECT_EQ(g.position.disc_count, 0);
    EXPECT_EQ(p.sc.text(10, 63, 77), "64 Moves Left  ");
    EXPECT_EQ(p.sc.text(12, 64, 69), "░░  0 ");
    EXPECT_EQ(p.sc.text(14, 64, 69), "▓▓  0 ");
    // F handed over (no refusal), the computer could not move, M finds nothing.
    EXPECT_EQ(p.sc.bells_rung(), 0);
    EXPECT_EQ(p.sc.text(STATUS_ROW, 1, 14), "I Cannot Move!");
    EXPECT_EQ(p.sc.row(MESSAGE_ROW), row_with({{31, "No Moves Possibe"}}));
}

TEST(EditBoard, BackAfterLeavingBringsBackThePositionFromBefore) {
    ScriptedGame p;
    // The cursor rests on 3E when E is given, then moves off it while editing.
    p.run(PLAY_3E + "e<up><up>25b");
    ASSERT_GE(p.boards_at_prompt.size(), 3u);
    const Board& before = p.boards_at_prompt[1];
    // Entry 0 is the start-up board, entry 1 follows 3E and the reply, entry 2 follows the edit.
    // Six is the four starting discs plus one from each side.
    EXPECT_EQ(count_discs(before), 6);
    EXPECT_NE(p.boards_at_prompt[2], before) << "the edit did not show at the prompt";
    EXPECT_EQ(p.game.position.board, before);
    // This is 3E, where the cursor stood when E was given, not row 0, where the two ups took it.
    EXPECT_EQ(p.game.ui.cursor_row, 2);
    EXPECT_EQ(p.game.ui.cursor_col, 4);
    EXPECT_EQ(p.sc.row(MESSAGE_ROW), row_with({{31, "Previous Position"}}));
}

}  // namespace
