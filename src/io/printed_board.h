// The printed board: 23 lines of plain text with ".OX" for the cells and a legend of the
// disc counts, for the printer.
#pragma once

#include <string>

#include "core/position.h"

// The 23 lines, each ended by CR LF; the counts come from the board itself.
std::string printed_board(const Board& board);
