// Key scripts shared by the whole-game tests.
#pragma once

#include <string>

// Put before the keys that follow a computer move: its flash of the square played reads
// and discards keys for 5 x BLINK_POLLS polls.
inline const std::string AFTER_REPLY = "<idle:3000>";

// From 1A to 3E and Enter: a legal first move that turns 4E.
inline const std::string TO_3E = "<down><down><right><right><right><right><enter>";
// The same, with the computer's answer let through.
inline const std::string PLAY_3E = TO_3E + AFTER_REPLY;
