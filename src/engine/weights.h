// The two positional weight tables: built when the position is replaced, adjusted after
// every move, with tuning values that follow the phases of the game.
#pragma once

#include "core/position.h"
#include "engine/engine_state.h"

// Writes the corners and middle edge squares, then adjust_weights with the inner corners.
void build_weights(Position& position, const EngineState& engine);
// Recomputes the ring squares, C-squares and X-squares from the board.
void adjust_weights(Position& position, const EngineState& engine);
// The phase switch for a computer turn that began with n discs; tables follow at the next
// adjust_weights.
void update_weight_phase(EngineState& engine, int n);
