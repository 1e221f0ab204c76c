// Start-up, the main prompt, the human's move, the hand-over to the computer, the two tails
// a command ends in, and the one loop that runs whatever place each step returns.
#pragma once

#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

inline constexpr char PROMPT_TEXT[] = "Select Move or Command Letter ";
inline constexpr char ILLEGAL_MOVE_TEXT[] = "Illegal Move!          ";

// Sets every piece of state in its order and draws the first screen.
Next start_up(Game& game, Console& console);
// One pass of the prompt: read a key, erase the prompt and flagged messages, act on it.
Next main_prompt(Game& game, Console& console);
Next play_human_move(Game& game, Console& console);
Next hand_over_to_computer(Game& game, Console& console);
// The two tails a command ends in. After the position was replaced as a whole: redraw
// (recounting the discs), rebuild both weight tables, then resume_prompt.
Next refresh_and_resume(Game& game, Console& console);
// Erases the prompt's tail (row 23 and columns 1-70 of row 24), then main_prompt.
Next resume_prompt(Game& game, Console& console);

// Runs one place and returns the next.
Next step(Game& game, Console& console, Next next);
// From start-up to the end; returns the exit status.
int run(Game& game, Console& console);
