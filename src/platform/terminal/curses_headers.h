// curses the way this program includes it, in every file that uses it.
#pragma once

// Functions rather than macros: curses' move() and clear() would swallow std::move and
// TextScreen::clear.
#define NCURSES_NOMACROS
#include <curses.h>
