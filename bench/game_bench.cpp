// The computer's turn over a whole game: a scripted human plays the first legal square in
// reading order (or passes), the computer answers with its full turn without the screen.
// Each turn is timed on its own, so the median and the slowest turns of a game show.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/scan_move.h"
#include "engine/computer_turn.h"
#include "engine/weights.h"
#include "platform/services/seeded_random.h"

namespace {

bool play_first_human_move(Position& position) {
    for (int r = 0; r < BOARD_SIZE; ++r)
        for (int c = 0; c < BOARD_SIZE; ++c)
            if (position.board[r][c] == EMPTY &&
                scan_move(position, r, c, HUMAN, SCAN_PLAY).move_legal) {
                ++position.disc_count;
                widen_search_window(position.search_window, r, c);
                return true;
            }
    return false;
}

// Returns the number of computer turns played.
int play_game(std::vector<double>& turn_us) {
    Position position;
    EngineState engine;
    set_start_tuning(engine);
    set_starting_position(position.board);
    position.disc_count = 4;
    position.search_window = START_WINDOW;
    build_weights(position, engine);
    SeededRandom random(0);
    TurnObserver quiet;
    int turns = 0, passes_in_a_row = 0;
    while (position.disc_count < FULL_BOARD && passes_in_a_row < 2) {
        play_first_human_move(position);
        adjust_weights(position, engine);
        const int before = position.disc_count;
        const auto start = std::chrono::steady_clock::now();
        const TurnResult result = computer_turn(position, engine, random, quiet);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(result);
        turn_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        ++turns;
        passes_in_a_row = position.disc_count == before ? passes_in_a_row + 1 : 0;
    }
    return turns;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[k];
}

void BM_game_turns(benchmark::State& state) {
    std::vector<double> turn_us;
    int turns = 0;
    for (auto _ : state) turns = play_game(turn_us);
    state.counters["turns_per_game"] = turns;
    state.counters["median_turn_us"] = percentile(turn_us, 0.5);
    state.counters["p99_turn_us"] = percentile(turn_us, 0.99);
}

BENCHMARK(BM_game_turns)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
