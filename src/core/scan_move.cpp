/*
 * Walks the eight rays from a square and turns each run of opposing discs that ends at one of the
 * player's own. Only the board is written; the disc count, search window and backups are the
 * caller's to update.
 */
#include "core/scan_move.h"

#include <cassert>

ScanResult scan_move(Position& position, int row, int col, Cell player, ScanMode mode) {
    assert(on_board(row, col) && position.board[row][col] == EMPTY);
    Board& board = position.board;
    const bool weighted = mode != SCAN_PLAY && position.disc_count < WEIGHTS_OFF_COUNT;
    const bool changes = mode != SCAN_TEST;
    ScanResult result;
    int score = 0;

    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0) continue;
            int flanked = 0;
            bool closed = false;
            for (int k = 1;; ++k) {
                const int r = row + k * dr, c = col + k * dc;
                if (!on_board(r, c) || board[r][c] == EMPTY) break;
                if (board[r][c] == player) {
                    closed = true;
                    break;
                }
                ++flanked;
            }
            // A ray that meets an empty square or the edge turns nothing; one closed at once has
            // flanked 0 and does not make the move legal.
            if (!closed) continue;
            // The eight rays share no cells, so turning this one cannot affect the next.
            for (int k = 1; k <= flanked; ++k) {
                const int r = row + k * dr, c = col + k * dc;
                if (changes) board[r][c] = player;
                result.move_legal = true;
                if (weighted) score += square_weight(position, r, c, player);
                score += DISC_BONUS;
            }
        }
    }
    if (result.move_legal) {
        if (changes) board[row][col] = player;
        // Turned discs count twice, the played square once: weights 5 and 10 give 25 + 30 = 55,
        // and a square of weight 3 makes 55 + 3 + 55 = 113.
        const int turned = score;
        if (weighted) score += square_weight(position, row, col, player);
        score += turned;
    }
    result.move_score = score;
    return result;
}
