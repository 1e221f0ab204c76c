/*
 * Keeps the board that play and the computer's search share: sets it up, counts it, copies it and
 * checks it. Each copy holds one board, so a new save overwrites the last, and a search has to
 * save before its first trial. The disc count and search window are stored beside the board and
 * updated by callers, so they can drift from it; position_fault compares them with the cells.
 */
#include "core/position.h"

#include <algorithm>
#include <cassert>
#include <string>

// Changes cells only; the caller sets disc_count to 4, the search window and the weights.
void set_starting_position(Board& board) {
    for (auto& row : board) row.fill(EMPTY);
    board[3][3] = HUMAN;
    board[4][4] = HUMAN;
    board[3][4] = COMPUTER;
    board[4][3] = COMPUTER;
}

int count_cells(const Board& board, Cell code) {
    int n = 0;
    for (const auto& row : board) n += static_cast<int>(std::count(row.begin(), row.end(), code));
    return n;
}

int count_discs(const Board& board) {
    return FULL_BOARD - count_cells(board, EMPTY);
}

void save_trial_backup(Position& position) {
    position.trial_backup = position.board;
}

// The backup survives a restore, so one save serves every trial of a search. disc_count and the
// window are not rolled back.
void restore_trial_backup(Position& position) {
    position.board = position.trial_backup;
}

void save_previous_board(Position& position, int cursor_row, int cursor_col) {
    position.previous_board = position.board;
    position.saved_cursor_row = cursor_row;
    position.saved_cursor_col = cursor_col;
}

// Bounds only ever move outwards and are not clamped: a move on row 0 gives top -1. From
// START_WINDOW, a move at row 2, column 4 changes only top, from 2 to 1.
void widen_search_window(SearchWindow& window, int row, int col) {
    window.top = std::min(window.top, row - 1);
    window.bottom = std::max(window.bottom, row + 1);
    window.left = std::min(window.left, col - 1);
    window.right = std::max(window.right, col + 1);
}

bool in_search_window(const SearchWindow& window, int row, int col) {
    return row >= window.top && row <= window.bottom && col >= window.left && col <= window.right;
}

std::int16_t square_weight(const Position& position, int row, int col, Cell player) {
    assert(on_board(row, col));
    const WeightTable& table = player == HUMAN ? position.human_weights : position.computer_weights;
    return table[row][col];
}

namespace {

std::string square_name(int row, int col) {
    return {row_digit(row), column_letter(col)};
}

}  // namespace

// Cell codes are checked first because count_discs takes any nonzero code for a disc.
std::string position_fault(const Position& position, const ConsistencyChecks& checks) {
    const Board& board = position.board;
    for (int r = 0; r < BOARD_SIZE; ++r)
        for (int c = 0; c < BOARD_SIZE; ++c) {
            const Cell code = board[r][c];
            if (!is_cell_code(code))
                return "cell " + square_name(r, c) + " holds code " + std::to_string(code);
        }
    if (checks.disc_count && position.disc_count != count_discs(board))
        return "disc_count is " + std::to_string(position.disc_count) + ", the board holds " +
               std::to_string(count_discs(board));
    if (checks.search_window) {
        const SearchWindow& w = position.search_window;
        // One square beyond the board is the furthest widen_search_window can reach.
        if (w.top < -1 || w.left < -1 || w.bottom > BOARD_SIZE || w.right > BOARD_SIZE ||
            w.top > w.bottom || w.left > w.right)
            return "search window rows " + std::to_string(w.top) + ".." + std::to_string(w.bottom) +
                   " columns " + std::to_string(w.left) + ".." + std::to_string(w.right) +
                   " is not a window";
        for (int r = 0; r < BOARD_SIZE; ++r)
            for (int c = 0; c < BOARD_SIZE; ++c)
                if (board[r][c] != EMPTY && !in_search_window(w, r, c))
                    return "disc on " + square_name(r, c) + " outside the search window";
    }
    if (checks.trial_backup) {
        for (int r = 0; r < BOARD_SIZE; ++r)
            for (int c = 0; c < BOARD_SIZE; ++c)
                if (position.trial_backup[r][c] != board[r][c])
                    return "trial_backup differs from the board on " + square_name(r, c);
    }
    return {};
}
