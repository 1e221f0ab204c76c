/*
 * Turns raw keys into one accepted key for the caller. read_key loops over wait_for_key, which
 * alternates the cursor block and the cell beneath it, each shown for one blink_wait. Arrows
 * change the cursor in UiState and the loop goes on; an accepted key is left in key_text.
 */
#include "ui/read_key.h"

#include "ui/command_table.h"
#include "ui/screen_map.h"

namespace {

void locate_cursor_cell(const UiState& ui, TextScreen& screen) {
    screen.locate(cell_screen_row(ui.cursor_row), cell_screen_col(ui.cursor_col));
}

Key wait_for_key(const Position& position, const UiState& ui, Console& console) {
    for (;;) {
        locate_cursor_cell(ui, console.screen);
        console.screen.write(cursor_glyph);
        if (Key k = blink_wait(console.keyboard, KeysInBlink::end_it); k.kind != KeyKind::none)
            return k;
        locate_cursor_cell(ui, console.screen);
        show_cell_under_cursor(position, ui, console.screen);
        if (Key k = blink_wait(console.keyboard, KeysInBlink::end_it); k.kind != KeyKind::none)
            return k;
    }
}

// At an edge the cursor stays put instead of wrapping, so it keeps to the board; other extended
// keys do nothing.
void move_cursor(UiState& ui, std::uint8_t scan) {
    switch (scan) {
        case EXTENDED_UP:
            if (ui.cursor_row > 0) --ui.cursor_row;
            break;
        case EXTENDED_DOWN:
            if (ui.cursor_row < BOARD_SIZE - 1) ++ui.cursor_row;
            break;
        case EXTENDED_LEFT:
            if (ui.cursor_col > 0) --ui.cursor_col;
            break;
        case EXTENDED_RIGHT:
            if (ui.cursor_col < BOARD_SIZE - 1) ++ui.cursor_col;
            break;
        default:
            break;
    }
}

}  // namespace

Key blink_wait(Keyboard& keyboard, KeysInBlink keys) {
    for (int polls = 0; polls < BLINK_POLLS;) {
        if (keyboard.closed()) return Key{KeyKind::closed, 0};
        // Asks only for the polls still left, so a dropped key does not lengthen the blink: after
        // 200 polls, 350 remain.
        const WaitResult r = keyboard.wait(BLINK_POLLS - polls);
        if (r.key.kind == KeyKind::closed) return r.key;
        if (r.key.kind != KeyKind::none && keys == KeysInBlink::end_it) return r.key;
        // Counts at least one poll per pass, so the loop ends even if a wait reports none used.
        polls += r.polls_used > 0 ? r.polls_used : 1;
    }
    return {};
}

bool read_key(const Position& position, UiState& ui, Console& console) {
    for (;;) {
        const Key key = wait_for_key(position, ui, console);
        if (key.kind == KeyKind::closed) return false;
        // Puts the cell back before the cursor can move, or the block would stay behind on the old
        // square.
        locate_cursor_cell(ui, console.screen);
        show_cell_under_cursor(position, ui, console.screen);
        if (key.kind == KeyKind::extended) {
            move_cursor(ui, key.code);
            continue;
        }
        char ch = static_cast<char>(key.code);
        if (ui.editor_mode) {
            // Zero stands for no choice, so a typed 0 is refused just like a letter.
            const int choice = ch >= '0' && ch <= '9' ? ch - '0' : 0;
            if (choice >= 1 && choice <= 5) {
                ui.key_text = ch;
                ui.edit_choice = choice;
                return true;
            }
            continue;
        }
        // Only a-z become command letters this way; "{" turns into "[", which is ignored.
        if (key.code > 96) ch = static_cast<char>(key.code - 32);
        if ((ch != 0 && find_command(ch) != nullptr) || key.code == ENTER_CODE) {
            ui.key_text = ch;
            return true;
        }
    }
}
