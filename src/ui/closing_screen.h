// The closing screen: the program's notice in a double-line box, left on the terminal
// when the program ends.
#pragma once

#include <span>
#include <string_view>

#include "platform/screen/text_screen.h"

// Read in order up to the entry "EOR", which is not shown. Every entry has at most 44
// characters.
inline constexpr std::string_view notice_lines[] = {
    "",
    "Thank you for playing Reversi,",
    "the game of discs turned in text.",
    "",
    "Questions? Call 555-0142",
    "12 Nowhere Lane",
    "Fictional Falls, ZZ 00000",
    "",
    "Think one move ahead,",
    "and the corners will follow.",
    "",
    "EOR",
};

inline constexpr int NOTICE_BOX_WIDTH = 45;
inline constexpr int NOTICE_LEFT_BORDER_COL = 18;
inline constexpr int NOTICE_RIGHT_BORDER_COL = NOTICE_LEFT_BORDER_COL + NOTICE_BOX_WIDTH;
inline constexpr int NOTICE_MAX_CHARS = NOTICE_BOX_WIDTH - 1;
// Midway between the borders, rounded up.
inline constexpr int NOTICE_CENTRE_COL = (NOTICE_LEFT_BORDER_COL + NOTICE_RIGHT_BORDER_COL + 1) / 2;

// The column where an entry of `length` characters starts: the centre of the box,
// halves rounded up.
inline constexpr int notice_column(int length) {
    return NOTICE_CENTRE_COL - (length + 1) / 2;
}

// Clears the screen and draws the entries up to "EOR" centred in the box from row 1,
// then leaves the write position two rows below the box, where the shell's prompt is to
// follow (row 16 for the eleven lines of the notice).
void draw_notice(TextScreen& screen, std::span<const std::string_view> entries);
void closing_screen(TextScreen& screen);
