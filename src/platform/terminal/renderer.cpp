/*
 * Puts the game's screen on the terminal through curses. A table made at the start gives each byte
 * its wide cell, and the layout, worked out from the terminal's size, says which line a screen row
 * lands on. A new size only picks the layout and asks for a full redraw; the next draw carries it
 * out, sends the runs of changed cells, clears their marks, then places the caret and refreshes.
 * The closing copy is built from the screen's bytes, without curses.
 */
#include "platform/terminal/renderer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <optional>

#include "platform/screen/cp437.h"

namespace {

constexpr int MIN_ROWS = SCREEN_ROWS - 1;
constexpr int MIN_COLS = SCREEN_COLS;

Layout layout_for(int rows, int cols) {
    if (rows < MIN_ROWS || cols < MIN_COLS) return Layout::too_small;
    return rows == MIN_ROWS ? Layout::without_row_2 : Layout::whole;
}

}  // namespace

void ScreenRenderer::start(bool utf8) {
    utf8_ = utf8;
    for (int byte = 0; byte < 256; ++byte) {
        const Cp437Glyph& glyph = cp437_glyph(static_cast<std::uint8_t>(byte));
        wchar_t wide[2] = {static_cast<unsigned char>(glyph.ascii), 0};
        std::mbstate_t state{};
        wchar_t decoded = 0;
        // The look-alike stays unless the whole UTF-8 sequence decodes to one character of width
        // 1: a wider glyph would push the rest of its row out of place. Decoding follows the
        // locale, which must be set before.
        if (utf8_ &&
            std::mbrtowc(&decoded, glyph.utf8.data(), glyph.utf8.size(), &state) ==
                glyph.utf8.size() &&
            wcwidth(decoded) == 1)
            wide[0] = decoded;
        setcchar(&wide_cells_[byte], wide, A_NORMAL, 0, nullptr);
    }
    layout_ = layout_for(LINES, COLS);
}

void ScreenRenderer::read_size() {
    winsize size{};
    // When the size can't be read or is zero, curses keeps the one it has, and the full redraw is
    // still asked for.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    layout_ = layout_for(LINES, COLS);
    full_redraw_ = true;
}

void ScreenRenderer::draw() {
    if (full_redraw_) {
        full_redraw_ = false;
        erase();
        // Makes the refresh repaint every cell, even those curses believes are already right.
        clearok(curscr, TRUE);
        screen_.mark_all_changed();
        if (layout_ == Layout::too_small) draw_size_notice();
    }
    if (layout_ != Layout::too_small) send_changes();
    // Also cleared while too small: nothing is lost, since a new size marks everything changed
    // again.
    screen_.clear_changes();
    // Comes after the cells, whose output moves the curses cursor too.
    place_caret();
    refresh();
    if (screen_.consume_bells() > 0) beep();
}

void ScreenRenderer::draw_size_notice() {
    const std::string notice[] = {
        "Terminal too small: " + std::to_string(COLS) + "x" + std::to_string(LINES),
        "Reversi needs " + std::to_string(MIN_COLS) + "x" + std::to_string(MIN_ROWS) + ".",
        "Enlarge it to go on.",
    };
    for (int i = 0; i < static_cast<int>(std::size(notice)) && i < LINES; ++i)
        mvaddnstr(i, 0, notice[i].c_str(), COLS);
}

void ScreenRenderer::send_changes() {
    std::array<cchar_t, SCREEN_COLS> wide{};
    std::array<chtype, SCREEN_COLS + 1> ascii{};
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        const int y = terminal_row(row);
        if (y < 0) continue;
        for (int col = 1; col <= SCREEN_COLS;) {
            if (!screen_.changed(row, col)) {
                ++col;
                continue;
            }
            int n = 0;
            // Gathers a run of neighbouring changes for one call: columns 5 to 7 give n = 3, sent
            // from x = 4, and the scan goes on at column 8.
            for (; col + n <= SCREEN_COLS && screen_.changed(row, col + n); ++n) {
                const std::uint8_t byte = screen_.at(row, col + n);
                wide[n] = wide_cells_[byte];
                ascii[n] = static_cast<unsigned char>(screen_.look_alike(byte));
            }
            if (utf8_)
                mvadd_wchnstr(y, col - 1, wide.data(), n);
            else
                mvaddchnstr(y, col - 1, ascii.data(), n);
            col += n;
        }
    }
}

// The caret shows only while a line of text is typed; the board's cursor is the game's
// own drawing.
void ScreenRenderer::place_caret() {
    const std::optional<ScreenPoint> caret = screen_.caret();
    const int y = caret ? terminal_row(caret->row) : -1;
    const bool show = y >= 0;
    if (show) move(y, std::clamp(caret->col, 1, SCREEN_COLS) - 1);
    if (show != caret_shown_) {
        leaveok(stdscr, show ? FALSE : TRUE);
        curs_set(show ? 1 : 0);
        caret_shown_ = show;
    }
}

int ScreenRenderer::terminal_row(int screen_row) const {
    switch (layout_) {
        case Layout::whole:
            return screen_row - 1;
        case Layout::without_row_2:
            return screen_row == 1 ? 0 : screen_row == 2 ? -1 : screen_row - 2;
        case Layout::too_small:
            break;
    }
    return -1;
}

// The terminal's cursor ends where the screen's write position is, so whatever follows
// the game (the shell's prompt) comes where the game's next text would.
std::string ScreenRenderer::closing_copy() const {
    const ScreenPoint end = screen_.position();
    std::string out;
    for (int row = 1; row < end.row; ++row) out += row_text(row) + '\n';
    // Past the last column the row is full and ends with a line feed; otherwise only the cells
    // left of the position are copied, none at column 1.
    if (end.col > SCREEN_COLS)
        out += row_text(end.row) + '\n';
    else
        out += cells_text(screen_.row_bytes(end.row).substr(0, end.col - 1));
    return out;
}

std::string ScreenRenderer::row_text(int row) const {
    // Trimmed before conversion, while one byte is still one cell.
    std::string bytes = screen_.row_bytes(row);
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.pop_back();
    return cells_text(bytes);
}

std::string ScreenRenderer::cells_text(std::string bytes) const {
    if (utf8_) return cp437_to_utf8(bytes);
    for (char& ch : bytes) ch = screen_.look_alike(static_cast<std::uint8_t>(ch));
    return bytes;
}
