#include "engine/weights.h"

// Placeholder until the weight tables land.
void build_weights(Position&, const EngineState&) {}
void adjust_weights(Position&, const EngineState&) {}
void update_weight_phase(EngineState&, int) {}
