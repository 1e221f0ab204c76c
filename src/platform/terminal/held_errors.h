// Standard error held while the game's screen is up: what is written there (a failed
// assertion's message) would be drawn on the screen and lost with it, so it is kept in a
// file in memory and written to the real standard error once the terminal is given back.
// Past 64 KiB only its first and last 32 KiB are shown, with a line between them that
// says how many bytes were left out.
#pragma once

namespace held_errors {

// From now on, while standard error is a terminal, holds what is written to it.
void hold();
// Puts standard error back and writes there what it held, once. Async-signal-safe, for
// an ending signal's hand too.
void release();
// Gives back the memory of the held bytes that will not be shown; cheap enough for each
// wait for a key.
void trim();

}  // namespace held_errors
