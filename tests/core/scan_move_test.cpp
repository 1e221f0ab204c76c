/*
 * Checks the legality, turned discs and score that scan_move reports, and how its modes differ.
 * One test plays out whole move trees and compares leaf counts; the others use small boards drawn
 * as pictures, with O for the human and X for the computer. On a legal move SCAN_TEST has to leave
 * the board alone, SCAN_TRIAL turns the discs and gives the same score, and SCAN_PLAY turns them
 * but scores without weights. The last test covers the search window instead.
 */
#include "core/scan_move.h"

#include <gtest/gtest.h>

#include "support/boards.h"

namespace {

// Leaves of the legal-move tree from the start, players alternating, a pass when stuck;
// checks every ray of scan_move at once.
long perft(Position& position, Cell player, int depth, bool passed = false) {
    if (depth == 0) return 1;
    const Cell other = player == HUMAN ? COMPUTER : HUMAN;
    long leaves = 0;
    bool moved = false;
    const Board before = position.board;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            if (position.board[r][c] != EMPTY) continue;
            // An illegal move leaves the board as it was, so nothing needs restoring before the
            // next square.
            if (!scan_move(position, r, c, player, SCAN_PLAY).move_legal) continue;
            moved = true;
            // The passed flag falls back to false here, so only two passes in a row end a line of
            // play.
            leaves += perft(position, other, depth - 1);
            position.board = before;
        }
    // A pass uses up one level of depth like a move. When the other side has just passed too, the
    // game is over and counts as one leaf, whatever depth remains.
    if (!moved) return passed ? 1 : perft(position, other, depth - 1, true);
    return leaves;
}

TEST(ScanMove, PerftFromTheStartingPosition) {
    Position position;
    set_starting_position(position.board);
    // The well-known counts of the game tree from the standard start.
    const long expected[] = {1, 4, 12, 56, 244, 1396, 8200};
    for (int depth = 0; depth <= 6; ++depth)
        EXPECT_EQ(perft(position, HUMAN, depth), expected[depth]) << "depth " << depth;
}

TEST(ScanMove, NoFlankChangesNothingInAnyMode) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        int row, col;
    };
    // The human plays in each case. The seven X in the second end at the edge with no O behind
    // them, the two X in the third are followed by a gap, and in the fourth the neighbour is
    // already an O, so there is nothing between to turn.
    const Case cases[] = {
        {"lone square", start_picture(), 0, 0},
        {"ray runs off the edge",
         {"XXXXXXX.", "........", "........", "........", "........", "........", "........",
          "........"},
         0,
         7},
        {"ray meets an empty square",
         {".XX.O...", "........", "........", "........", "........", "........", "........",
          "........"},
         0,
         0},
        {"own disc first",
         {".O.X....", "........", "........", "........", "........", "........", "........",
          "........"},
         0,
         0},
    };
    for (const Case& c : cases) {
        for (ScanMode mode : {SCAN_TEST, SCAN_TRIAL, SCAN_PLAY}) {
            Position position;
            position.board = board_from(c.board);
            position.disc_count = count_discs(position.board);
            const Board before = position.board;
            const ScanResult r = scan_move(position, c.row, c.col, HUMAN, mode);
            EXPECT_FALSE(r.move_legal) << c.name << " mode " << mode;
            EXPECT_EQ(r.move_score, 0) << c.name;
            EXPECT_EQ(position.board, before) << c.name;
        }
    }
}

// The move at row 2, column 2 has an X on all eight sides and an O behind each, so every direction
// turns exactly one disc.
TEST(ScanMove, SeveralDirectionsTurnTogetherAndTestMatchesTrial) {
    const std::vector<std::string> picture = {"O.O.O...", ".XXX....", "OX.XO...", ".XXX....",
                                              "O.O.O...", "........", "........", "........"};
    Position test, trial;
    test.board = trial.board = board_from(picture);
    test.disc_count = trial.disc_count = count_discs(test.board);
    // Clears all the human weights, so that only the two set below can enter the score.
    for (auto* p : {&test, &trial})
        for (auto& row : p->human_weights) row.fill(0);
    test.human_weights[1][1] = 100;  // one turned disc with a weight
    trial.human_weights[1][1] = 100;
    test.human_weights[2][2] = 7;  // the square played
    trial.human_weights[2][2] = 7;
    const ScanResult t = scan_move(test, 2, 2, HUMAN, SCAN_TEST);
    const ScanResult u = scan_move(trial, 2, 2, HUMAN, SCAN_TRIAL);
    EXPECT_TRUE(t.move_legal);
    EXPECT_EQ(test.board, board_from(picture));
    EXPECT_EQ(t.move_score, u.move_score);
    // Eight discs turned: 2 * (8 * 20 + 100) + 7.
    EXPECT_EQ(u.move_score, 2 * (8 * 20 + 100) + 7);
    EXPECT_EQ(trial.board, board_from({"O.O.O...", ".OOO....", "OOOOO...", ".OOO....", "O.O.O...",
                                       "........", "........", "........"}));
}

// The played square's weight counts once, each turned disc counts twice its 20 plus its weight:
// 1000 + 2 * (20 + 0 + 20 - 60) = 960. Without weights only 2 * (20 + 20) = 80 is left.
TEST(ScanMove, ScoreFormulaAndTheWeightsOffCount) {
    // A move onto a square of weight 1000 turning two discs weighing 0 and -60 scores 960.
    const std::vector<std::string> picture = {"..XXO...", "........", "........", "........",
                                              "........", "........", "........", "........"};
    struct Case {
        int disc_count;
        ScanMode mode;
        int score;
    };
    // The weights drop out between 61 and 62 discs for SCAN_TEST and SCAN_TRIAL; SCAN_PLAY leaves
    // them out at 61 already.
    const Case cases[] = {{61, SCAN_TEST, 960}, {61, SCAN_TRIAL, 960}, {61, SCAN_PLAY, 80},
                          {62, SCAN_TEST, 80},  {62, SCAN_TRIAL, 80},  {63, SCAN_PLAY, 80}};
    for (const Case& c : cases) {
        Position position;
        position.board = board_from(picture);
        // Set by hand although the picture holds only three discs: the score depends on this
        // number, not on a recount of the board.
        position.disc_count = c.disc_count;
        position.human_weights[0][1] = 1000;
        position.human_weights[0][2] = 0;
        position.human_weights[0][3] = -60;
        EXPECT_EQ(scan_move(position, 0, 1, HUMAN, c.mode).move_score, c.score)
            << "discs " << c.disc_count << " mode " << c.mode;
    }
}

TEST(ScanMove, StartingPositionFirstMoves) {
    Position position;
    set_starting_position(position.board);
    position.disc_count = 4;
    std::vector<std::string> legal;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (position.board[r][c] == EMPTY &&
                scan_move(position, r, c, HUMAN, SCAN_TEST).move_legal)
                legal.push_back({row_digit(r), column_letter(c)});
    // The order is that of the loops, row by row. SCAN_TEST changes nothing, so every square is
    // tried against the same starting position.
    EXPECT_EQ(legal, (std::vector<std::string>{"3E", "4F", "5C", "6D"}));
    const ScanResult r = scan_move(position, 2, 4, HUMAN, SCAN_PLAY);
    // One disc turned without weights gives 2 * 20. The human then has the two starting discs, the
    // one played at 3E and the one turned at 4E, four in all.
    EXPECT_EQ(r.move_score, 40);
    EXPECT_EQ(position.board[3][4], HUMAN);
    EXPECT_EQ(count_cells(position.board, HUMAN), 4);
}

// The window holds lowest and highest row, then lowest and highest column, and reaches one past
// the disc played. Row 0, column 7 gives -1 and 8 and leaves the other two bounds alone. Nothing
// is clamped to 0-7, so code indexing the board from the window needs its own edge check.
TEST(Position, WidenSearchWindowReachesOutsideTheBoard) {
    SearchWindow w = START_WINDOW;
    widen_search_window(w, 0, 7);
    EXPECT_EQ(w, (SearchWindow{-1, 5, 2, 8}));
    widen_search_window(w, 7, 0);
    EXPECT_EQ(w, (SearchWindow{-1, 8, -1, 8}));
}

}  // namespace
