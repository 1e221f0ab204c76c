// Standard error held while the game's screen is up: what is written there (a failed
// assertion's message) would be drawn on the screen and lost with it, so it is kept in a
// file in memory and written to the real standard error once the terminal is given back.
#pragma once

namespace held_errors {

// From now on, while standard error is a terminal, holds what is written to it.
void hold();
// Puts standard error back and writes there what it held, once. Async-signal-safe, for
// an ending signal's hand too.
void release();

}  // namespace held_errors
