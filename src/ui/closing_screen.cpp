#include "ui/closing_screen.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "ui/screen_map.h"

namespace {

// Blanks from the write position up to (not including) `col` on the same row.
void blanks_to(TextScreen& screen, int col) {
    // A position already past col gives no blanks rather than a negative count.
    screen.write_blanks(std::max(0, col - screen.position().col));
}

void border(TextScreen& screen, char left, char right) {
    blanks_to(screen, NOTICE_LEFT_BORDER_COL);
    screen.write_line(box_line(left, BOX_HORIZONTAL, right, 1, NOTICE_MAX_CHARS));
}

}  // namespace

void draw_notice(TextScreen& screen, std::span<const std::string_view> entries) {
    screen.clear();
    border(screen, BOX_TOP_LEFT, BOX_TOP_RIGHT);
    for (const std::string_view entry : entries) {
        if (entry == "EOR") break;
        assert(entry.size() <= static_cast<std::size_t>(NOTICE_MAX_CHARS));
        blanks_to(screen, NOTICE_LEFT_BORDER_COL);
        screen.write(std::string(1, BOX_VERTICAL));
        blanks_to(screen, notice_column(static_cast<int>(entry.size())));
        screen.write(entry);
        blanks_to(screen, NOTICE_RIGHT_BORDER_COL);
        screen.write_line(std::string(1, BOX_VERTICAL));
    }
    border(screen, BOX_BOTTOM_LEFT, BOX_BOTTOM_RIGHT);
    // An empty line, then the line end that ends the program.
    screen.write_line();
    screen.write_line();
}

void closing_screen(TextScreen& screen) {
    draw_notice(screen, notice_lines);
}
