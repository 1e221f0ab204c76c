// Saved games: the .BRD file, and the Save and Load commands.
//
// The file is 185 bytes of ASCII: the 64 cells row by row from 1A to 8H, each a digit
// 0, 1 or 2 followed by a comma, then a final "0" (not a cell) and CR LF; a credit line
// with the time and date and CR LF; the end-of-file byte 1A hex.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/position.h"
#include "platform/console.h"
#include "platform/screen/text_screen.h"
#include "ui/next.h"

inline constexpr char SAVE_PROMPT_TEXT[] = "Save Filename? ";
inline constexpr char LOAD_PROMPT_TEXT[] = "Load Filename? ";
inline constexpr char BAD_FILE_NAME_TEXT[] = "Bad File Name               ";
inline constexpr int FILE_NAME_MAX_CHARS = 255;
// A saved game is 185 bytes, padded at most to 256; this leaves room for a file edited
// by hand and refuses anything that is plainly something else.
inline constexpr std::size_t SAVED_GAME_MAX_BYTES = 64 * 1024;

// The name as typed when it holds a full stop anywhere, else with ".BRD" appended.
std::string file_name_for(std::string_view typed);

// The 51-character credit line: "Position saved by Reversi at hh:mm:ss on mm-dd-yyyy".
std::string credit_line(const LocalTime& time);
// The whole content of a saved game of `board`.
std::string saved_game_bytes(const Board& board, const LocalTime& time);
// The board a saved game holds, when it holds 64 values in range that are all cell
// codes; any other value is refused, since nothing else in the game knows it.
std::optional<Board> board_from_saved_game(std::string_view bytes);

// How Save or Load ended: the prompt continues from it.
enum class FileOutcome {
    done,       // the file was written, or the position replaced
    cancelled,  // an empty name: nothing touched, nothing to say
    failed,     // continue with file_error_handler; nothing was changed
    closed,     // the keyboard closed while the name was typed
};

// Asks for a name on the prompt line and writes the board there, replacing any earlier
// file of that name as a whole. Changes no state.
FileOutcome save_command(const Board& board, Console& console);
// Asks for a name and, only once the whole file has been read and checked, replaces the
// board, sets the search window to the whole board and recounts disc_count. Every other
// part of the position (previous_board included) is left as it was.
FileOutcome load_command(Position& position, Console& console);

// The one report of every file failure: "Bad File Name" on the status line. The caller
// marks that line to be erased after the next key.
Next file_error_handler(TextScreen& screen);
