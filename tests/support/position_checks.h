// The parts of the whole-position check that the tests ask for by name.
#pragma once

#include "core/position.h"

// The board's codes alone, which hold at every moment of play.
inline constexpr ConsistencyChecks CELL_CODES_ONLY{.disc_count = false, .search_window = false};
