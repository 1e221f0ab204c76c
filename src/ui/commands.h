// The commands that act on the game itself.
#pragma once

#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

inline constexpr char POSSIBLE_MOVES_TEXT[] = "Possible Moves";
// The program's own spelling.
inline constexpr char NO_MOVES_TEXT[] = "No Moves Possibe";
inline constexpr char MUST_MOVE_TEXT[] = "You Must Move!          ";
inline constexpr char PREVIOUS_POSITION_TEXT[] = "Previous Position";
inline constexpr int PREVIOUS_POSITION_COL = 31;

// Marks every square where the human can move and says whether there is any; the turn
// does not pass.
Next moves_command(Game& game, Console& console);
// The human's pass: refused while forfeit_check is on and the human has a legal move.
Next forfeit_command(Game& game, Console& console);
// Brings back the position and cursor kept by the last save_previous_board.
Next back_command(Game& game, Console& console);
// A new game from the starting position; the abandoned one stays reachable with Back.
Next restart_command(Game& game, Console& console);
