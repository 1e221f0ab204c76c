/*
 * Turns a board into the bytes of a saved game and back. Writing appends the cells in row order,
 * then the closing lines; reading leaves the parsing to read_cell_values and accepts a board only
 * when all its values are cell codes.
 */
#include "io/saved_game.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "io/value_reader.h"

std::string credit_line(const LocalTime& t) {
    // Clamped to their field widths, so the line keeps its length whatever the clock says.
    const auto two = [](int v) { return std::clamp(v, 0, 99); };
    char line[64];
    std::snprintf(line, sizeof line,
                  "Position saved by Reversi at %02d:%02d:%02d on %02d-%02d-%04d", two(t.hour),
                  two(t.minute), two(t.second), two(t.month), two(t.day),
                  std::clamp(t.year, 0, 9999));
    return line;
}

std::string saved_game_bytes(const Board& board, const LocalTime& time) {
    std::string bytes;
    for (const auto& row : board) {
        for (const Cell cell : row) {
            assert(is_cell_code(cell));
            bytes += static_cast<char>('0' + cell);
            bytes += ',';
        }
    }
    bytes += "0\r\n";
    bytes += credit_line(time);
    bytes += "\r\n";
    bytes += END_OF_FILE_BYTE;
    return bytes;
}

SavedGameStart saved_game_from_start(std::string_view start, bool whole) {
    using Status = SavedGameStart::Status;
    const CellValues cells = read_cell_values(start, whole);
    // Kept apart from a refusal, so that a caller holding only the start can try again with more
    // bytes.
    if (cells.status == ValueStatus::incomplete) return {Status::incomplete, {}};
    if (cells.status != ValueStatus::found) return {Status::refused, {}};
    SavedGameStart read{Status::board, {}};
    for (int k = 0; k < CELL_VALUES; ++k) {
        const std::int16_t v = cells.values[k];
        if (!is_cell_code(v)) return {Status::refused, {}};
        read.board[k / BOARD_SIZE][k % BOARD_SIZE] = v;
    }
    return read;
}
