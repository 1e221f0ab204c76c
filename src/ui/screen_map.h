// Where everything stands on the 80x25 screen, and the drawing of the position.
#pragma once

#include <cassert>
#include <string>
#include <string_view>

#include "core/position.h"
#include "platform/screen/text_screen.h"
#include "ui/game.h"

// The double-line box of code page 437, for the board's frame and the closing notice.
inline constexpr char BOX_HORIZONTAL = '\xCD', BOX_VERTICAL = '\xBA';
inline constexpr char BOX_TOP_LEFT = '\xC9', BOX_TOP_JOINT = '\xCB', BOX_TOP_RIGHT = '\xBB';
inline constexpr char BOX_LEFT_JOINT = '\xCC', BOX_CROSS = '\xCE', BOX_RIGHT_JOINT = '\xB9';
inline constexpr char BOX_BOTTOM_LEFT = '\xC8', BOX_BOTTOM_JOINT = '\xCA',
                      BOX_BOTTOM_RIGHT = '\xBC';

// Two characters per cell, indexed by cell code: blank, light shade, dark shade.
inline constexpr std::string_view cell_glyphs[] = {"  ", "\xB0\xB0", "\xB2\xB2"};
inline std::string_view cell_glyph(Cell code) {
    assert(is_cell_code(code));
    return cell_glyphs[code];
}
inline constexpr std::string_view cursor_glyph = "\xDB\xDB";
inline constexpr std::string_view mark_glyph = "::";

// What the glyphs above show as where the terminal cannot show code page 437: the discs as
// the printout's letters, the cursor as '#', the box in '+', '=' and '|'.
struct LookAlike {
    char glyph, ascii;
};
inline constexpr LookAlike look_alikes[] = {
    {cell_glyphs[HUMAN][0], CELL_LETTERS[HUMAN]},
    {cell_glyphs[COMPUTER][0], CELL_LETTERS[COMPUTER]},
    {cursor_glyph[0], '#'},
    {BOX_HORIZONTAL, '='},
    {BOX_VERTICAL, '|'},
    {BOX_TOP_LEFT, '+'},
    {BOX_TOP_JOINT, '+'},
    {BOX_TOP_RIGHT, '+'},
    {BOX_LEFT_JOINT, '+'},
    {BOX_CROSS, '+'},
    {BOX_RIGHT_JOINT, '+'},
    {BOX_BOTTOM_LEFT, '+'},
    {BOX_BOTTOM_JOINT, '+'},
    {BOX_BOTTOM_RIGHT, '+'},
};

inline constexpr int MESSAGE_ROW = 21;
inline constexpr int STATUS_ROW = 22;
inline constexpr int PROMPT_ROW = 23;
inline constexpr int COMMAND_BAR_ROW = 25;
// The last cell the prompt's tail erases (all of the prompt row, then the next row up to
// here); a typed file name's echo stays inside it, so the erasure takes it away.
inline constexpr ScreenPoint PROMPT_TAIL_END{PROMPT_ROW + 1, 70};
// The prompt and the key shown after it, erased once the key is read.
inline constexpr int PROMPT_WIDTH = 40;

inline constexpr std::string_view TITLE_TEXT = "R E V E R S I   -   Discs Turned in Text";
inline constexpr std::string_view VERSION_TEXT = "Ver 3.0";
inline constexpr std::string_view DATE_TEXT = "3-28-86";

inline constexpr int cell_screen_row(int i) {
    return 2 * i + 5;
}
inline constexpr int cell_screen_col(int j) {
    return 5 * j + 21;
}

// Start column of a text on the message line: (80 - length) / 2 - 1, halves rounded up.
inline int centred_column(int length) {
    return (79 - length) / 2;
}

// Has the screen show the game's glyphs as their look-alikes on a plain terminal.
void choose_look_alikes(TextScreen& screen);
void draw_title(TextScreen& screen);
void draw_board_frame(TextScreen& screen);
// Draws all 64 cells, recounts the discs, clears the Moves marks, rewrites the count panel.
void draw_position(Position& position, UiState& ui, TextScreen& screen);
// The command table's bar on the bottom row, from column 1.
void draw_command_bar(TextScreen& screen);

// One border line of a double-line box: `left`, then `runs` runs of `run_length` bars
// parted by `joint`, then `right`.
std::string box_line(char left, char joint, char right, int runs, int run_length);

// Blanks columns 1-79 of a row: column 80 is never touched, so nothing wraps onto the next.
void blank_row(TextScreen& screen, int row);
void clear_message_line(UiState& ui, TextScreen& screen);
void clear_status_line(UiState& ui, TextScreen& screen);
// Writes a text from column 1 of the status line.
void write_status(TextScreen& screen, std::string_view text);
// A refused key's answer: the text on the status line, then the bell.
void write_refusal(TextScreen& screen, std::string_view text);
// Writes a text on the message line at its centred column.
void write_centred_message(TextScreen& screen, std::string_view text);

void redraw_cursor_cell(const Position& position, const UiState& ui, TextScreen& screen);
// The caller has set the write position to the cursor's cell.
void show_cell_under_cursor(const Position& position, const UiState& ui, TextScreen& screen);
