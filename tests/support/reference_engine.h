// A second engine, written from the rules of play alone, for differential tests against the
// game. It shares nothing with the game's engine but the cell codes: its own tables of
// squares, its own move rule, and the computer's turn in its plainest form, with every
// trial and every reply scored in full and nothing cut short for speed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/position.h"
#include "platform/console.h"

struct RefSquare {
    int row = 0, col = 0;
};

// Rows top..bottom, columns left..right; the bounds may lie one off the board.
struct RefWindow {
    int top = 2, bottom = 5, left = 2, right = 5;
};

// The four values that move with the phases of the game, at their program-start values.
struct RefTuning {
    int computer_c = -1100, human_c = 900, computer_x = 1500, human_x = 2500;
};

using RefTable = std::array<std::array<int, 8>, 8>;

// What one computer turn did.
struct RefTurn {
    bool searched = false;
    bool moved = false;
    RefSquare square;
    int coin_draws = 0;
    // "I Am Beaten", "The Program Wins", "We Are Equals", or empty while the board is not
    // full.
    std::string verdict;
};

class ReferenceGame {
  public:
    // The state at the first prompt.
    ReferenceGame();

    Board board{};
    Board previous_board{};
    RefSquare saved_cursor;
    RefWindow window;
    RefTuning tuning;
    int forfeit_check = 0;

    int discs() const;
    std::vector<RefSquare> legal_moves(Cell player) const;
    // The table of `player` as the rules compute it from the board and the tuning values.
    RefTable weights(Cell player) const;
    // The score of the human's move with the human's table: what the computer would fear.
    int human_score(RefSquare s) const;

    // Enter on an empty square: the position is kept for Back whether or not the move is
    // legal; a legal one is played and widens the window. Returns whether it was legal.
    bool human_move(RefSquare s);
    // The pass that the rules let through (at will while forfeit_check is 0, or when the
    // human has no legal move); false when the game refuses it.
    bool forfeit_allowed() const;
    void back();
    // `cursor` is where the cursor stood, kept with the abandoned position for Back.
    void restart(RefSquare cursor);

    // The computer's turn after a human move or an accepted pass, drawing its coins from
    // `random`.
    RefTurn computer_turn(Random& random);
};
