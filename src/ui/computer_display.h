// The computer's turn on the screen: the scanning line, the announcement, the flash of the
// square played, the redraw and the verdict.
#pragma once

#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

Next computer_turn_on_screen(Game& game, Console& console);
