#include "platform/screen/text_screen.h"

#include <algorithm>
#include <cassert>

#include "platform/screen/cp437.h"

TextScreen::TextScreen() {
    clear();
    for (int byte = 0; byte < 256; ++byte)
        look_alikes_[byte] = cp437_glyph(static_cast<std::uint8_t>(byte)).ascii;
}

void TextScreen::clear() {
    for (auto& row : cells_) row.fill(' ');
    changed_.set();
    row_ = 1;
    col_ = 1;
}

void TextScreen::locate(int row, int col) {
    assert(on_screen(row, col));
    row_ = row;
    col_ = col;
}

void TextScreen::write(std::string_view text) {
    for (char ch : text) put(static_cast<std::uint8_t>(ch));
}

void TextScreen::write_line(std::string_view text) {
    write(text);
    line_end();
}

std::string TextScreen::row_bytes(int row) const {
    assert(on_screen(row, 1));
    const auto& cells = cells_[row - 1];
    return std::string(cells.begin(), cells.end());
}

void TextScreen::put(std::uint8_t byte) {
    if (byte == BELL) {
        ++pending_bells_;
        return;
    }
    if (col_ > SCREEN_COLS) line_end();
    cells_[row_ - 1][col_ - 1] = byte;
    changed_.set(screen_index({row_, col_}));
    // The position may rest just past column 80; the next character wraps, as a line end
    // right after a full row must not add an empty row.
    ++col_;
}

void TextScreen::line_end() {
    col_ = 1;
    if (row_ == SCREEN_ROWS) return;
    if (row_ < SCREEN_ROWS - 1) {
        ++row_;
        return;
    }
    // From row 24 the rows 1-24 move up and row 25 stays.
    std::move(cells_.begin() + 1, cells_.begin() + SCREEN_ROWS - 1, cells_.begin());
    cells_[SCREEN_ROWS - 2].fill(' ');
    for (int i = 0; i < (SCREEN_ROWS - 1) * SCREEN_COLS; ++i) changed_.set(i);
}
