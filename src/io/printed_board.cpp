/*
 * Builds the page in one string, walking the board once so that discs are counted while their
 * letters are appended and the totals can follow below.
 */
#include "io/printed_board.h"

#include <cassert>

#include "io/number_format.h"

namespace {

constexpr char LINE_END[] = "\r\n";

}  // namespace

std::string printed_board(const Board& board) {
    int human = 0, computer = 0;
    std::string out;
    out += LINE_END;
    out += "       A   B   C   D   E   F   G   H";
    out += LINE_END;
    out += LINE_END;
    for (int i = 0; i < BOARD_SIZE; ++i) {
        out += "   ";
        out += row_digit(i);
        out += "   ";
        for (int j = 0; j < BOARD_SIZE; ++j) {
            const Cell c = board[i][j];
            // The cell code is itself the index of its letter, so it has to be a valid code before
            // the lookup.
            assert(is_cell_code(c));
            out += CELL_LETTERS[c];
            out += "   ";
            if (c == HUMAN) ++human;
            if (c == COMPUTER) ++computer;
        }
        out += LINE_END;
        out += LINE_END;
    }
    out += LINE_END;
    out += LINE_END;
    out += "     X =" + format_number(computer) + "(COMPUTER)    O =" + format_number(human) +
           "(HUMAN)";
    out += LINE_END;
    out += LINE_END;
    return out;
}
