/*
 * Compares two games field by field for the file-command tests, covering position, weights,
 * forfeit check, marks and cursor; the checks do not stop at the first difference, so one run
 * reports them all.
 */
#include "ui/file_session.h"

#include <gtest/gtest.h>

#include "support/boards.h"

void expect_same_state(const Game& actual, const Game& expected, const std::string& name) {
    const Position& a = actual.position;
    const Position& e = expected.position;
    // Compared as pictures, rows of text, so a failure prints boards that can be read.
    EXPECT_EQ(picture_of(a.board), picture_of(e.board)) << name;
    EXPECT_EQ(a.previous_board, e.previous_board) << name;
    EXPECT_EQ(a.saved_cursor_row, e.saved_cursor_row) << name;
    EXPECT_EQ(a.saved_cursor_col, e.saved_cursor_col) << name;
    EXPECT_EQ(a.search_window, e.search_window) << name;
    EXPECT_EQ(a.disc_count, e.disc_count) << name;
    EXPECT_EQ(a.computer_weights, e.computer_weights) << name;
    EXPECT_EQ(a.human_weights, e.human_weights) << name;
    EXPECT_EQ(actual.engine.forfeit_check, expected.engine.forfeit_check) << name;
    EXPECT_EQ(actual.ui.move_marks, expected.ui.move_marks) << name;
    EXPECT_EQ(actual.ui.cursor_row, expected.ui.cursor_row) << name;
    EXPECT_EQ(actual.ui.cursor_col, expected.ui.cursor_col) << name;
}
