// The game position: the live board, its two copies, the search window and the disc count.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>

// Cell codes. Play writes no other value into a cell.
using Cell = std::int16_t;
inline constexpr Cell EMPTY = 0;
inline constexpr Cell HUMAN = 1;
inline constexpr Cell COMPUTER = 2;

// A cell in plain text, indexed by cell code: the printout's letters, which the screen's
// discs also show as where a terminal has no shade characters.
inline constexpr char CELL_LETTERS[] = ".OX";

// Whether a value is one of the three cell codes.
inline constexpr bool is_cell_code(int value) {
    return value == EMPTY || value == HUMAN || value == COMPUTER;
}

inline constexpr int BOARD_SIZE = 8;
inline constexpr int FULL_BOARD = BOARD_SIZE * BOARD_SIZE;

// Indexed [row][column], both 0-7; row 0 is shown as "1", column 0 as "A".
using Board = std::array<std::array<Cell, BOARD_SIZE>, BOARD_SIZE>;
using WeightTable = std::array<std::array<std::int16_t, BOARD_SIZE>, BOARD_SIZE>;

// Rows top..bottom and columns left..right that the computer's search looks at.
// Bounds may lie one outside the board (-1 or 8); only indices 0-7 are compared with them.
struct SearchWindow {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const SearchWindow&) const = default;
};

inline constexpr SearchWindow START_WINDOW{2, 5, 2, 5};
inline constexpr SearchWindow WHOLE_BOARD_WINDOW{0, 7, 0, 7};

struct Position {
    Board board{};
    Board trial_backup{};
    Board previous_board{};
    int saved_cursor_row = 0, saved_cursor_col = 0;
    SearchWindow search_window{};
    int disc_count = 0;
    WeightTable computer_weights{}, human_weights{};

    Position() = default;
    // One live position per game: a copy would silently fork the state.
    Position(const Position&) = delete;
    Position& operator=(const Position&) = delete;
};

// Row digit and column letter of a square, as the game writes squares ("3F").
inline constexpr char SQUARE_NAMES[] = "12345678ABCDEFGH";
inline constexpr bool on_board(int row, int col) {
    return row >= 0 && row < BOARD_SIZE && col >= 0 && col < BOARD_SIZE;
}

inline char row_digit(int row) {
    assert(on_board(row, 0));
    return SQUARE_NAMES[row];
}
inline char column_letter(int col) {
    assert(on_board(0, col));
    return SQUARE_NAMES[col + BOARD_SIZE];
}

// Empties the board, then places 4D and 5E for the human, 4E and 5D for the computer.
void set_starting_position(Board& board);

int count_discs(const Board& board);
int count_cells(const Board& board, Cell code);

void save_trial_backup(Position& position);
void restore_trial_backup(Position& position);
// Keeps the position and the cursor for the Back command.
void save_previous_board(Position& position, int cursor_row, int cursor_col);

// Grows the window by one square around a human move at (row, col).
void widen_search_window(SearchWindow& window, int row, int col);
bool in_search_window(const SearchWindow& window, int row, int col);

// The weight of a square in the mover's table.
std::int16_t square_weight(const Position& position, int row, int col, Cell player);

// The parts of the whole-position check that hold at a given moment of play. The board's
// codes always hold; the others hold only between certain steps of the game.
struct ConsistencyChecks {
    // Exact except while the editor changes cells (the counts wait for its exit) and
    // between a command that resets it and the redraw that recounts.
    bool disc_count = true;
    // Covers every disc except while the editor is open; it is made whole on leaving.
    bool search_window = true;
    // Kept only by the computer's turn: equal to the board when a turn that searched ends,
    // and left behind by every later change.
    bool trial_backup = false;
};

// Debug check for tests: a description of the first fault found, or "" when there is none.
std::string position_fault(const Position& position, const ConsistencyChecks& checks = {});
