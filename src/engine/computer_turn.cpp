#include "engine/computer_turn.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "core/scan_move.h"

namespace {

// The reply score while no legal reply has been found.
constexpr int NO_REPLY = -32767;
// Once the corners have been looked at, a reply above this (a corner) is answer enough.
constexpr int CORNER_REPLY_CUTOFF = 5000;
constexpr int CORNER_COUNT = 4;
// Below every net score a candidate can reach, so the first legal candidate of a turn is
// always accepted: a weak move against a strong corner reply can net below -32767.
constexpr int LOWEST_SCORE = std::numeric_limits<int>::min();

// A move can flank only through a neighbouring disc of the opponent; checking that first
// spares most of the scans of squares that flank nothing, without changing any result.
bool next_to(const Board& board, int row, int col, Cell opponent) {
    for (int r = row - 1; r <= row + 1; ++r) {
        if (r < 0 || r >= BOARD_SIZE) continue;
        for (int c = col - 1; c <= col + 1; ++c)
            if (c >= 0 && c < BOARD_SIZE && board[r][c] == opponent) return true;
    }
    return false;
}

// The best human reply to the trial on the board, among the reply squares inside the
// window; 0 when there is none. Stops as soon as the candidate can no longer reach
// best_score. Scores are int, so own - reply cannot overflow.
int best_reply(Position& position, int scan_length, int own, int best_score) {
    int reply = NO_REPLY;
    for (int k = 0; k < scan_length; ++k) {
        if (k >= CORNER_COUNT && reply > CORNER_REPLY_CUTOFF) break;
        const Square s = reply_squares[k];
        if (!in_search_window(position.search_window, s.row, s.col)) continue;
        if (position.board[s.row][s.col] != EMPTY) continue;
        if (!next_to(position.board, s.row, s.col, COMPUTER)) continue;
        const ScanResult r = scan_move(position, s.row, s.col, HUMAN, SCAN_TEST);
        if (!r.move_legal) continue;
        if (r.move_score > reply) reply = r.move_score;
        if (own - reply < best_score) break;
    }
    return reply == NO_REPLY ? 0 : reply;
}

}  // namespace

int random_pick(Random& random, int n) {
    const double r = random.next_unit();
    assert(r >= 0.0 && r < 1.0);
    return static_cast<int>(std::floor(n * r)) + 1;
}

Choice search_best_move(Position& position, const EngineState& engine, Random& random,
                        TurnObserver& observer) {
    assert(engine.reply_scan_length >= 0 && engine.reply_scan_length <= REPLY_SQUARE_COUNT);
    Choice best;
    best.best_score = LOWEST_SCORE;
    const SearchWindow& window = position.search_window;
    // Every trial starts from the position the turn began with; a legal trial leaves its
    // discs on the board until the next empty square is reached.
    bool trial_on_board = false;
    for (int row = 0; row < BOARD_SIZE; ++row) {
        observer.on_scanning_row(row);
        if (row < window.top || row > window.bottom) continue;
        for (int col = 0; col < BOARD_SIZE; ++col) {
            if (position.board[row][col] != EMPTY) continue;
            if (trial_on_board) {
                restore_trial_backup(position);
                trial_on_board = false;
            }
            if (col < window.left || col > window.right) continue;
            if (!next_to(position.board, row, col, HUMAN)) continue;
            const ScanResult trial = scan_move(position, row, col, COMPUTER, SCAN_TRIAL);
            if (!trial.move_legal) continue;
            trial_on_board = true;
            const int own = trial.move_score;
            if (own < best.best_score) continue;
            const int reply = best_reply(position, engine.reply_scan_length, own, best.best_score);
            const int net = own - reply;
            if (net < best.best_score) continue;
            // Among equal candidates each later one wins the coin with probability one half.
            if (net == best.best_score && random_pick(random, 2) == 2) continue;
            // A reply of 0 or below took part in the comparison but is not subtracted from
            // the score recorded.
            best = Choice{row, col, reply > 0 ? net : own};
        }
    }
    return best;
}

Verdict verdict_of(const Board& board) {
    const int human = count_cells(board, HUMAN);
    if (human > FULL_BOARD / 2) return Verdict::human_wins;
    if (human < FULL_BOARD / 2) return Verdict::computer_wins;
    return Verdict::equals;
}

TurnResult computer_turn(Position& position, EngineState& engine, Random& random,
                         TurnObserver& observer) {
    TurnResult result;
    if (position.disc_count != FULL_BOARD) {
        result.searched = true;
        engine.forfeit_check = 1;
        save_trial_backup(position);
        observer.on_search_start();
        result.choice = search_best_move(position, engine, random, observer);
        // disc_count still counts the position the turn began with.
        update_weight_phase(engine, position.disc_count);
        observer.on_search_end();

        restore_trial_backup(position);
        const Choice& choice = result.choice;
        if (choice.found()) scan_move(position, choice.row, choice.col, COMPUTER, SCAN_PLAY);
        save_trial_backup(position);
        if (choice.found()) {
            ++position.disc_count;
            observer.on_move(choice.row, choice.col);
        } else {
            observer.on_cannot_move();
        }

        engine.forfeit_check = 1;
        observer.on_position_changed();
        // The redraw recounts the discs as well; counting here keeps the engine exact
        // without a screen.
        position.disc_count = count_discs(position.board);
        adjust_weights(position, engine);
        if (position.disc_count != FULL_BOARD) return result;
    }
    result.verdict = verdict_of(position.board);
    observer.on_verdict(*result.verdict);
    return result;
}
