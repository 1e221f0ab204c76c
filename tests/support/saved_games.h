// Saved games for the tests of the file and of the commands that write and read it.
#pragma once

#include <string>
#include <vector>

// A middle game position: both sides can move, and nothing like the start.
inline const std::vector<std::string> MIDDLE_GAME = {
    "........", "..X.....", "..XO....", "..OOOX..", "...XO...", "....O...", "........", "........",
};

// The first line of a saved starting position: the 64 cells and the final "0".
inline std::string start_cell_line() {
    std::string line;
    for (int k = 0; k < 64; ++k) {
        const bool human = k == 27 || k == 36, computer = k == 28 || k == 35;
        line += human ? "1," : computer ? "2," : "0,";
    }
    return line + "0";
}
