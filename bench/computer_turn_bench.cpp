// How long the computer thinks: one search of its turn, and one whole turn without the
// screen, on positions from the opening, the middle game and the end game. Each runs
// several times and reports the median.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/position.h"
#include "engine/computer_turn.h"
#include "engine/weights.h"
#include "platform/services/seeded_random.h"

namespace {

struct Sample {
    const char* name;
    std::vector<std::string> picture;  // ".OX", 'O' the human
    SearchWindow window;
};

// Taken from games against scripted humans, each just before the computer's turn.
const Sample kSamples[] = {
    {"opening_after_3E",
     {"........", "........", "....O...", "...OO...", "...XO...", "........", "........",
      "........"},
     {1, 5, 2, 5}},
    {"middle_29_three_corners_empty",
     {"...OX...", ".O..O...", "X.OXXOXX", "XXOXOXO.", "XOXXXO.O", "X.OX.O..", "........",
      "........"},
     {-1, 6, -1, 8}},
    {"middle_29_lower_left_taken",
     {"..OX....", "..X..O..", ".XXXXX..", "X.OXX...", "..XXO...", "..XXO...", ".XXXO...",
      "XX.XOOO."},
     {-1, 8, 0, 7}},
    {"middle_31_two_corners_taken",
     {".....X..", ".....X..", ".OOXXX..", "..OXXX..", "XOXOXX..", "X.X.OOO.", "XXXX..X.",
      "X.X.X..X"},
     {0, 7, -1, 7}},
    {"end_53",
     {"XOOOOOOX", ".O.XOXXX", "OOOOXXOX", ".OOXXXXX", "XOOOOO.X", "..OOOXOX", ".XOOX..X",
      "XXXXX..X"},
     {-1, 8, -1, 8}},
};

void set_up(const Sample& sample, Position& position, EngineState& engine) {
    for (int r = 0; r < BOARD_SIZE; ++r)
        for (int c = 0; c < BOARD_SIZE; ++c) {
            const char ch = sample.picture[r][c];
            position.board[r][c] = ch == 'O' ? HUMAN : ch == 'X' ? COMPUTER : EMPTY;
        }
    position.disc_count = count_discs(position.board);
    position.search_window = sample.window;
    set_start_tuning(engine);
    update_weight_phase(engine, position.disc_count);
    build_weights(position, engine);
}

// The search alone: trials on the live board, undone at the end as the turn does.
void BM_search(benchmark::State& state, const Sample& sample) {
    Position position;
    EngineState engine;
    set_up(sample, position, engine);
    SeededRandom random(0);
    TurnObserver quiet;
    for (auto _ : state) {
        save_trial_backup(position);
        Choice choice = search_best_move(position, engine, random, quiet);
        restore_trial_backup(position);
        benchmark::DoNotOptimize(choice);
    }
}

// The whole turn without flash or drawing: search, move, weight adjustment. The position
// is put back each time (a few hundred bytes copied, counted in the time).
void BM_computer_turn(benchmark::State& state, const Sample& sample) {
    Position start, position;
    EngineState start_engine;
    set_up(sample, start, start_engine);
    SeededRandom random(0);
    TurnObserver quiet;
    for (auto _ : state) {
        position.board = start.board;
        position.search_window = start.search_window;
        position.disc_count = start.disc_count;
        position.computer_weights = start.computer_weights;
        position.human_weights = start.human_weights;
        EngineState engine = start_engine;
        TurnResult result = computer_turn(position, engine, random, quiet);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}

int register_all() {
    for (const Sample& s : kSamples) {
        benchmark::RegisterBenchmark((std::string("search/") + s.name).c_str(), BM_search, s)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string("computer_turn/") + s.name).c_str(),
                                     BM_computer_turn, s)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    }
    return 0;
}

const int registered = register_all();

}  // namespace
