// The two positional weight tables: built when the position is replaced, adjusted after
// every move, with tuning values that follow the phases of the game.
#pragma once

#include <array>
#include <cstdint>

#include "core/position.h"
#include "engine/engine_state.h"

struct Square {
    std::int8_t row = 0, col = 0;
};

inline constexpr std::int16_t CORNER_WEIGHT = 8000;
inline constexpr std::int16_t EDGE_WEIGHT = 1000;
// A C-square whose corner holds a disc of either side.
inline constexpr std::int16_t TAKEN_CORNER_C_WEIGHT = 2000;
inline constexpr std::int16_t INNER_CORNER_WEIGHT = 19;

// Each corner, then its two C-squares, then its X-square.
struct CornerGroup {
    Square corner, c_square1, c_square2, x_square;
};
inline constexpr std::array<CornerGroup, 4> corner_groups{{
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    {{0, 7}, {0, 6}, {1, 7}, {1, 6}},
    {{7, 0}, {6, 0}, {7, 1}, {6, 1}},
    {{7, 7}, {7, 6}, {6, 7}, {6, 6}},
}};

inline constexpr std::array<Square, 4> inner_corners{{{2, 2}, {2, 5}, {5, 2}, {5, 5}}};

// Disc counts at which a computer turn moves the tuning values to their middle and late
// values.
inline constexpr int MIDDLE_PHASE_COUNT = 36;
inline constexpr int LATE_PHASE_COUNT = 44;

// Writes the corners and middle edge squares, then adjust_weights with the inner corners.
void build_weights(Position& position, const EngineState& engine);
// Recomputes the ring squares, C-squares and X-squares from the board.
void adjust_weights(Position& position, const EngineState& engine);
// The phase switch for a computer turn that began with n discs; tables follow at the next
// adjust_weights. Nothing moves the values back.
void update_weight_phase(EngineState& engine, int n);
