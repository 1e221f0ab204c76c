/*
 * Turns boards into text pictures and back, so that tests can write and compare positions as rows
 * of characters.
 */
#include "support/boards.h"

#include <stdexcept>

Board board_from(const std::vector<std::string>& rows) {
    // The sizes are checked before indexing, so a misshapen picture throws.
    if (rows.size() != 8) throw std::invalid_argument("a board picture has eight rows");
    Board board{};
    for (int r = 0; r < 8; ++r) {
        if (rows[r].size() != 8) throw std::invalid_argument("a board row has eight cells");
        for (int c = 0; c < 8; ++c) {
            const char ch = rows[r][c];
            // Any character but a capital O or X gives an empty square.
            board[r][c] = ch == 'O' ? HUMAN : ch == 'X' ? COMPUTER : EMPTY;
        }
    }
    return board;
}

std::vector<std::string> picture_of(const Board& board) {
    std::vector<std::string> rows;
    for (const auto& row : board) {
        std::string line;
        // A '?' exposes a cell holding none of the three values.
        for (Cell c : row) line += c == HUMAN ? 'O' : c == COMPUTER ? 'X' : c == EMPTY ? '.' : '?';
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> start_picture() {
    return {"........", "........", "........", "...OX...",
            "...XO...", "........", "........", "........"};
}
