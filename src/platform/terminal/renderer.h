// The terminal's output: mirrors a TextScreen on curses, cell by changed cell, in the
// glyphs the terminal can show, and fits its 25 rows to the terminal's size.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen/text_screen.h"
#include "platform/terminal/curses_headers.h"

// How the 25 screen rows fit the terminal: as they are from 25 rows on; at exactly 24
// rows without row 2, which the game never writes; below that not at all.
enum class Layout : std::uint8_t { whole, without_row_2, too_small };

class ScreenRenderer {
  public:
    explicit ScreenRenderer(TextScreen& screen) : screen_(screen) {}

    // Once curses has started: the cells for UTF-8 or plain ASCII, and the current size.
    void start(bool utf8);
    // Sends the screen's changes, the caret and the bell to the terminal; everything
    // again after read_size.
    void draw();
    // Reads the terminal's size again, and has the next draw send everything.
    void read_size();
    bool too_small() const { return layout_ == Layout::too_small; }
    // Whether the caret is to be seen (a line of text is being typed).
    bool caret_shown() const { return caret_shown_; }
    // The screen's text before its write position, as this terminal shows it, rows
    // without their trailing blanks: what stays on the normal screen after the game.
    std::string closing_copy() const;

  private:
    void draw_size_notice();
    void send_changes();
    void place_caret();
    int terminal_row(int screen_row) const;
    // A row without its trailing blanks, and any cells, as this terminal shows them.
    std::string row_text(int row) const;
    std::string cells_text(std::string bytes) const;

    TextScreen& screen_;
    bool utf8_ = false;
    std::array<cchar_t, 256> wide_cells_{};
    Layout layout_ = Layout::whole;
    bool full_redraw_ = true;
    bool caret_shown_ = false;
};
