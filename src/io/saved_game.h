// The saved game: a board as the bytes of a .BRD file, and back.
//
// The file is 185 bytes of ASCII: the 64 cells row by row from 1A to 8H, each a digit
// 0, 1 or 2 followed by a comma, then a final "0" (not a cell) and CR LF; a credit line
// with the time and date and CR LF; the end-of-file byte 1A hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/position.h"
#include "platform/local_time.h"

// Load reads a file only as far as its 64 values; one that does not reach them within
// this many bytes is refused. What follows them, padding of any length, is never read.
inline constexpr std::size_t SAVED_GAME_READ_LIMIT = 1024 * 1024;

// The 51-character credit line: "Position saved by Reversi at hh:mm:ss on mm-dd-yyyy".
std::string credit_line(const LocalTime& time);
// The whole content of a saved game of `board`.
std::string saved_game_bytes(const Board& board, const LocalTime& time);
// What the start of a file (`whole` when it is all of it) tells of the board it holds: the
// board when the file holds 64 values in range that are all cell codes; any other value is
// refused, since nothing else in the game knows it.
struct SavedGameStart {
    enum class Status : std::uint8_t {
        board,       // `board` holds it
        refused,     // no saved game
        incomplete,  // the start ends before the 64th value is known
    };
    Status status = Status::incomplete;
    Board board{};
};
SavedGameStart saved_game_from_start(std::string_view start, bool whole);
