// Saved games for the tests of the file and of the commands that write and read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/saved_game.h"

// A middle game position: both sides can move, and nothing like the start.
inline const std::vector<std::string> MIDDLE_GAME = {
    "........", "..X.....", "..XO....", "..OOOX..", "...XO...", "....O...", "........", "........",
};

// The board a whole saved game holds; nothing when it is refused.
inline std::optional<Board> board_from_saved_game(std::string_view bytes) {
    const SavedGameStart read = saved_game_from_start(bytes, true);
    if (read.status != SavedGameStart::Status::board) return std::nullopt;
    return read.board;
}

// The first line of a saved starting position: the 64 cells and the final "0".
inline std::string start_cell_line() {
    std::string line;
    for (int k = 0; k < 64; ++k) {
        const bool human = k == 27 || k == 36, computer = k == 28 || k == 35;
        line += human ? "1," : computer ? "2," : "0,";
    }
    return line + "0";
}
