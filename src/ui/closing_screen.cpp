#include "ui/closing_screen.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace {

constexpr char TOP_LEFT = '\xC9', TOP_RIGHT = '\xBB', BOTTOM_LEFT = '\xC8', BOTTOM_RIGHT = '\xBC';
constexpr char HORIZONTAL = '\xCD', VERTICAL = '\xBA';
constexpr int RIGHT_BORDER_COL = NOTICE_LEFT_BORDER_COL + NOTICE_BOX_WIDTH;

// Blanks from the write position up to (not including) `col` on the same row.
void blanks_to(TextScreen& screen, int col) {
    screen.write_blanks(std::max(0, col - screen.position().col));
}

void border(TextScreen& screen, char left, char right) {
    blanks_to(screen, NOTICE_LEFT_BORDER_COL);
    screen.write(std::string(1, left) + std::string(NOTICE_MAX_CHARS, HORIZONTAL) + right);
    screen.write_line();
}

}  // namespace

void draw_notice(TextScreen& screen, std::span<const std::string_view> entries) {
    screen.clear();
    border(screen, TOP_LEFT, TOP_RIGHT);
    for (const std::string_view entry : entries) {
        if (entry == "EOR") break;
        assert(entry.size() <= static_cast<std::size_t>(NOTICE_MAX_CHARS));
        blanks_to(screen, NOTICE_LEFT_BORDER_COL);
        screen.write(std::string(1, VERTICAL));
        blanks_to(screen, notice_column(static_cast<int>(entry.size())));
        screen.write(entry);
        blanks_to(screen, RIGHT_BORDER_COL);
        screen.write_line(std::string(1, VERTICAL));
    }
    border(screen, BOTTOM_LEFT, BOTTOM_RIGHT);
    // An empty line, then the line end that ends the program.
    screen.write_line();
    screen.write_line();
}

void closing_screen(TextScreen& screen) {
    draw_notice(screen, notice_lines);
}
