// The one reader of the keyboard for the game: blinks the cursor on the board, moves it
// with the arrows, ignores keys that do not count, and returns only an accepted key.
#pragma once

#include "core/position.h"
#include "platform/console.h"
#include "ui/game.h"

// Polls per half of the blink, and per showing when the computer flashes its square.
inline constexpr int BLINK_POLLS = 550;

// What a key typed during a blink does: end it (and be returned), or nothing at all.
enum class KeysInBlink { end_it, dropped };

// Waits out one half of the cursor's blink, or one showing of the computer's square:
// BLINK_POLLS polls. A closed keyboard ends it at once, returned as a closed key; without
// a key before the end, returns no key.
Key blink_wait(Keyboard& keyboard, KeysInBlink keys);

// With editor_mode off, returns with key_text Enter (13) or an upper-case command letter;
// with it on, with a digit 1-5 in key_text and edit_choice. Returns false when the run
// must end; the screen is then left as it stood while waiting.
bool read_key(const Position& position, UiState& ui, Console& console);
