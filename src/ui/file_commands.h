// The commands that leave the board: Save and Load with their name prompt and the one
// file-error message, Print with its error, and Quit with the closing notice.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

inline constexpr char SAVE_PROMPT_TEXT[] = "Save Filename? ";
inline constexpr char LOAD_PROMPT_TEXT[] = "Load Filename? ";
inline constexpr char BAD_FILE_NAME_TEXT[] = "Bad File Name               ";
inline constexpr char PRINTER_ERROR_TEXT[] = "Printer Error               ";
inline constexpr int FILE_NAME_MAX_CHARS = 255;

// The name as typed when it holds a full stop anywhere, else with ".BRD" appended.
std::string file_name_for(std::string_view typed);

// Asks for a name on the prompt line and writes the board there, replacing any earlier
// file of that name as a whole. Changes no state.
Next save_command(Game& game, Console& console);
// Asks for a name and, only once the whole file has been read and checked, replaces the
// board, sets the search window to the whole board, refuses a pass from then on while
// the human can move, and redraws. Every other part of the position (previous_board
// included) is left as it was.
Next load_command(Game& game, Console& console);
// Prints the board. It changes no state and draws nothing unless the printer fails;
// then "Printer Error" goes on the status line until the next accepted key. Play goes
// on either way.
Next print_command(Game& game, Console& console);
// Draws the closing notice and ends the loop; main leaves it on the terminal.
Next quit_command(Game& game, Console& console);

// The one report of every file failure: "Bad File Name" on the status line, erased after
// the next accepted key.
Next file_error_handler(UiState& ui, TextScreen& screen);
