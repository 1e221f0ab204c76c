// The printed board: 23 lines of plain text with ".OX" for the cells and a legend of the
// disc counts, sent to the printer.
#pragma once

#include <string>

#include "core/position.h"
#include "platform/console.h"

inline constexpr char PRINTER_ERROR_TEXT[] = "Printer Error               ";

// The 23 lines, each ended by CR LF; the counts come from the board itself.
std::string printed_board(const Board& board);

// Prints the board. It changes no state and draws nothing unless the printer fails;
// then "Printer Error" goes on the status line and the caller marks that line to be
// erased after the next key. Play goes on either way.
IoResult print_command(const Board& board, Console& console);
