// The board editor: any position, set cell by cell with F1-F5.
#pragma once

#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

Next edit_board(Game& game, Console& console);
