// The commands that act on the game itself, and the two common tails after a command.
#pragma once

#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

Next moves_command(Game& game, Console& console);
Next forfeit_command(Game& game, Console& console);
Next back_command(Game& game, Console& console);
Next restart_command(Game& game, Console& console);

// After the position was replaced as a whole: redraw, rebuild the weights, resume_prompt.
Next refresh_and_resume(Game& game, Console& console);
// Erases row 23 and columns 1-70 of row 24, then main_prompt.
Next resume_prompt(Game& game, Console& console);
