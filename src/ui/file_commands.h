// Save, Load, Print and the closing screen as the prompt runs them: the io commands with
// the screen flags they report through.
#pragma once

#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

Next save_command_at_prompt(Game& game, Console& console);
Next load_command_at_prompt(Game& game, Console& console);
Next print_command_at_prompt(Game& game, Console& console);
// Draws the closing notice and ends the loop; main leaves it on the terminal.
Next quit_command(Game& game, Console& console);
