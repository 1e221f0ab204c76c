// The virtual 80x25 text screen of code page 437 bytes. The game writes only here; a
// renderer mirrors it to the real terminal, and tests read it back.
#pragma once

#include <array>
#include <bitset>
#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLS = 80;
inline constexpr char BELL = 7;

inline constexpr bool on_screen(int row, int col) {
    return row >= 1 && row <= SCREEN_ROWS && col >= 1 && col <= SCREEN_COLS;
}

struct ScreenPoint {
    int row = 1, col = 1;
    bool operator==(const ScreenPoint&) const = default;
};

// A cell's place when the rows are read one after another, from 0 at row 1, column 1; and
// the cell at such a place.
inline constexpr int screen_index(ScreenPoint p) {
    return (p.row - 1) * SCREEN_COLS + (p.col - 1);
}
inline constexpr ScreenPoint screen_point(int index) {
    return {index / SCREEN_COLS + 1, index % SCREEN_COLS + 1};
}

class TextScreen {
  public:
    TextScreen();

    // Blanks every row and puts the write position at row 1, column 1.
    void clear();
    // Rows and columns count from 1.
    void locate(int row, int col);
    void locate(ScreenPoint p) { locate(p.row, p.col); }
    // Writes bytes from the write position. Text past column 80 goes on at column 1 of the
    // next row; wrapping from row 24 scrolls rows 1-24 up while row 25 stays. Code 7
    // rings the bell and takes no column.
    void write(std::string_view text);
    // As write, then a line end: column 1 of the next row, scrolling from row 24 likewise.
    void write_line(std::string_view text = {});
    void write_blanks(int count) { write(std::string(count, ' ')); }

    ScreenPoint position() const { return {row_, col_}; }
    std::uint8_t at(int row, int col) const {
        assert(on_screen(row, col));
        return cells_[row - 1][col - 1];
    }
    // One row as raw bytes, 80 of them.
    std::string row_bytes(int row) const;

    // The plain character a byte shows as where the terminal cannot show code page 437:
    // the code page's own look-alike, unless the writer chose another for its glyphs.
    void choose_look_alike(std::uint8_t byte, char ascii) { look_alikes_[byte] = ascii; }
    char look_alike(std::uint8_t byte) const { return look_alikes_[byte]; }

    // The terminal's own cursor, shown only while a line of text is being typed.
    void show_caret(int row, int col) { caret_ = ScreenPoint{row, col}; }
    void hide_caret() { caret_.reset(); }
    std::optional<ScreenPoint> caret() const { return caret_; }

    // Bells rung since the renderer last took them.
    int consume_bells() {
        const int n = pending_bells_;
        pending_bells_ = 0;
        return n;
    }

    // Cells written since the last clear_changes, for a renderer that sends only those.
    bool changed(int row, int col) const {
        assert(on_screen(row, col));
        return changed_[screen_index({row, col})];
    }
    void clear_changes() { changed_.reset(); }
    void mark_all_changed() { changed_.set(); }

  private:
    void put(std::uint8_t byte);
    void line_end();

    std::array<std::array<std::uint8_t, SCREEN_COLS>, SCREEN_ROWS> cells_{};
    std::bitset<SCREEN_ROWS * SCREEN_COLS> changed_;
    int row_ = 1, col_ = 1;
    std::optional<ScreenPoint> caret_;
    int pending_bells_ = 0;
    std::array<char, 256> look_alikes_{};
};
