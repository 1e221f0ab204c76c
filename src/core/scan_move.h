// The one move operation: every legality test and every played move goes through scan_move.
#pragma once

#include "core/position.h"

enum ScanMode {
    SCAN_TEST = 0,   // nothing changes; the score uses the weights below WEIGHTS_OFF_COUNT discs
    SCAN_TRIAL = 1,  // turns and places; weighted like SCAN_TEST
    SCAN_PLAY = 2,   // turns and places; the score ignores the weights
};

// Per turned disc, and the reduction of a ring square per empty edge square beside it.
inline constexpr int DISC_BONUS = 20;
// From this disc count on only the number of turned discs counts.
inline constexpr int WEIGHTS_OFF_COUNT = 62;

struct ScanResult {
    bool move_legal = false;
    // Summed in int: a late corner move that turns long edge lines can pass 32767.
    int move_score = 0;
};

// Plays or tests a move of `player` on an empty square; the caller has checked that
// (row, col) is on the board and EMPTY. Score: twice the sum over the turned discs of
// (DISC_BONUS + weight), plus the weight of the square played.
ScanResult scan_move(Position& position, int row, int col, Cell player, ScanMode mode);
