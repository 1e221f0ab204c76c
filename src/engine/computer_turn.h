// The computer's half of every move cycle: a one-move-deep search on the live board, the
// move played, and the verdict once the board is full. The engine never draws; it reports
// each step to a TurnObserver that the front end supplies.
#pragma once

#include <array>
#include <optional>

#include "core/position.h"
#include "engine/engine_state.h"
#include "engine/weights.h"
#include "platform/random.h"

// The human replies the search looks at, in this order: the corners, the other squares of
// rows 1 and 8, of columns A and H, then the inner corners.
inline constexpr std::array<Square, REPLY_SQUARE_COUNT> reply_squares{{
    {0, 0}, {0, 7}, {7, 0}, {7, 7}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {7, 1},
    {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
    {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {2, 2}, {2, 5}, {5, 2}, {5, 5},
}};

enum class Verdict { human_wins, computer_wins, equals };

// What a turn shows, in the order it happens. Every call defaults to doing nothing, so the
// search can run without a screen.
class TurnObserver {
  public:
    virtual ~TurnObserver() = default;
    virtual void on_search_start() {}
    // Every row 0-7, also the rows outside the search window.
    virtual void on_scanning_row(int /*row*/) {}
    virtual void on_search_end() {}
    // The move is on the board; its turned discs are shown only by on_position_changed.
    virtual void on_move(int /*row*/, int /*col*/) {}
    virtual void on_cannot_move() {}
    virtual void on_position_changed() {}
    virtual void on_verdict(Verdict) {}
};

// The candidate accepted so far: (-1, -1) while there is none, and the score a later
// candidate has to reach.
struct Choice {
    int row = -1, col = -1;
    int best_score = 0;
    bool found() const { return row >= 0; }
};

struct TurnResult {
    bool searched = false;
    Choice choice;
    std::optional<Verdict> verdict;
};

// A whole number from 1 to n: floor(n * r) + 1 with r uniform in [0, 1).
int random_pick(Random& random, int n);

// Tries every empty square of the search window as a computer move on the live board and
// weighs the human's best reply on the reply squares. Assumes trial_backup holds the
// position the search starts from; leaves the last legal trial on the board.
Choice search_best_move(Position& position, const EngineState& engine, Random& random,
                        TurnObserver& observer);

// The computer's turn from start to end: the search, the move or "cannot move", the
// redraw and weight adjustment, and the verdict when the board is full. A turn that starts
// on a full board gives the verdict alone and leaves forfeit_check as it was.
TurnResult computer_turn(Position& position, EngineState& engine, Random& random,
                         TurnObserver& observer);

// The result of a full board by the human's discs: more than half, half, or fewer.
Verdict verdict_of(const Board& board);
