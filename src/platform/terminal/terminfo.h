// The terminal database: the strings of the terminal type in use, and why a type cannot
// serve the game.
#pragma once

#include <optional>
#include <string>

#include "platform/terminal/capabilities.h"

// A terminfo string without its padding ("$<5>"), to be written as it is; the table's
// fallback when the type lacks it, or empty without one.
std::string terminfo_bytes(StringCapability id);
// The cursor moved to `row` and `col` (from 0), as the type addresses it.
std::string terminfo_cursor_address(int row, int col);

// Why the terminal named by TERM cannot show the game, or nothing when it can.
std::optional<std::string> terminal_type_problem(const char* term);
