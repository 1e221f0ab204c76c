// The computer's turn against the second engine on positions play from start-up seldom
// reaches: boards filled at random, windows that hide legal moves and reply squares, and
// the tuning values of every phase.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/computer_turn.h"
#include "engine/weights.h"
#include "platform/services/seeded_random.h"
#include "support/boards.h"
#include "support/counting_random.h"
#include "support/reference_engine.h"

namespace {

// Each row starts with a line break, so the board stands below the text it is appended to in a
// failure message.
std::string text_of(const Board& board) {
    std::string text;
    for (const std::string& row : picture_of(board)) text += "\n  " + row;
    return text;
}

// Both engines play one turn from the same position, and everything the turn leaves behind is
// compared. The fixed seed and plain remainders make the same 20000 cases on each run; a failed
// ASSERT ends the test at the first case that differs.
TEST(DifferentialTurns, RandomPositionsWindowsAndPhases) {
    std::mt19937 rng(2024);
    const RefTuning phases[] = {
        {-1100, 900, 1500, 2500}, {950, 900, 1500, 2500}, {800, 35, 500, 1000}};
    int moves = 0, cannot = 0, draws = 0;
    for (int n = 0; n < 20000; ++n) {
        ReferenceGame ref;
        // Any mix of the three codes, from nearly empty to nearly full.
        const int filled = static_cast<int>(rng() % 100);
        // With filled at 0 the board stays empty; at 99 about one square in a hundred does.
        for (auto& row : ref.board)
            for (Cell& c : row)
                c = static_cast<int>(rng() % 100) < filled ? static_cast<Cell>(1 + rng() % 2)
                                                           : EMPTY;
        // Bounds run from -1 to 8, one step past the board on both sides. The cast comes before
        // the subtraction because rng() is unsigned and 0 - 1 would wrap.
        const auto bound = [&] { return static_cast<int>(rng() % 10) - 1; };
        int top = bound(), bottom = bound(), left = bound(), right = bound();
        if (top > bottom) std::swap(top, bottom);
        if (left > right) std::swap(left, right);
        // About one case in four gets the widest window, so that legal moves are not always cut
        // off.
        if (rng() % 4 == 0) top = left = -1, bottom = right = 8;
        ref.window = {top, bottom, left, right};
        ref.tuning = phases[rng() % 3];

        Position position;
        position.board = ref.board;
        position.disc_count = count_discs(position.board);
        position.search_window = {top, bottom, left, right};
        EngineState engine;
        // Start values come first, the case's phase overwrites four of them, and only then are the
        // tables built from the result.
        set_start_tuning(engine);
        engine.computer_c_weight = static_cast<std::int16_t>(ref.tuning.computer_c);
        engine.human_c_weight = static_cast<std::int16_t>(ref.tuning.human_c);
        engine.computer_x_penalty = static_cast<std::int16_t>(ref.tuning.computer_x);
        engine.human_x_penalty = static_cast<std::int16_t>(ref.tuning.human_x);
        build_weights(position, engine);

        // The reference turn plays on ref.board itself, so the failure text needs this copy.
        const Board before = ref.board;
        // Equal seeds let ties fall alike in both engines, as long as both draw equally often.
        CountingRandom game_random(n);
        SeededRandom reference_random(n);
        TurnObserver quiet;
        const TurnResult game = computer_turn(position, engine, game_random, quiet);
        const RefTurn rules = ref.computer_turn(reference_random);
        const std::string where = "case " + std::to_string(n) + ", window " + std::to_string(top) +
                                  "-" + std::to_string(bottom) + " x " + std::to_string(left) +
                                  "-" + std::to_string(right) + text_of(before);
        ASSERT_EQ(game.choice.found(), rules.moved) << where;
        if (rules.moved) {
            ASSERT_EQ(game.choice.row, rules.square.row) << where;
            ASSERT_EQ(game.choice.col, rules.square.col) << where;
        }
        // A differing count reveals a tie seen by one engine only, even where both chose the same
        // square.
        ASSERT_EQ(game_random.draws, rules.coin_draws) << where;
        ASSERT_EQ(position.board, ref.board) << where;
        ASSERT_EQ(engine.computer_c_weight, ref.tuning.computer_c) << where;
        ASSERT_EQ(engine.human_x_penalty, ref.tuning.human_x) << where;
        const RefTable computer = ref.weights(COMPUTER), human = ref.weights(HUMAN);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                ASSERT_EQ(position.computer_weights[r][c], computer[r][c]) << where << r << c;
                ASSERT_EQ(position.human_weights[r][c], human[r][c]) << where << r << c;
            }
        moves += rules.moved;
        // A turn that ended without a search is not counted here.
        cannot += rules.searched && !rules.moved;
        draws += rules.coin_draws;
    }
    // These floors keep the test from passing on cases that hardly ever reach a move, a pass or a
    // tie.
    EXPECT_GT(moves, 5000);
    EXPECT_GT(cannot, 500);
    EXPECT_GT(draws, 500);
}

}  // namespace
