#include "ui/screen_map.h"

#include <cassert>
#include <string>

#include "io/number_format.h"
#include "ui/command_table.h"

namespace {

constexpr int TITLE_ROW = 1;
// Two rows under the title: the version at the left, the date at the right.
constexpr ScreenPoint VERSION_AT{3, 1};
constexpr ScreenPoint DATE_AT{3, 72};

// The frame's left edge; the row digits stand two columns before it, the column letters on
// the row above its top border.
constexpr int FRAME_COL = 19;
constexpr int ROW_DIGIT_COL = 17;
constexpr int FRAME_TOP_ROW = 4;
constexpr int COLUMN_LETTERS_ROW = FRAME_TOP_ROW - 1;
// The border under a row of cells, the last one the frame's bottom.
constexpr int border_row_under(int board_row) {
    return cell_screen_row(board_row) + 1;
}

// The count panel right of the board: the moves left, then each side's glyph and count.
constexpr ScreenPoint MOVES_LEFT_AT{10, 63};
constexpr ScreenPoint HUMAN_COUNT_AT{12, 64};
constexpr ScreenPoint COMPUTER_COUNT_AT{14, 64};

// A border line of the board: eight runs of four bars, 41 characters.
std::string board_border(char left, char joint, char right) {
    return box_line(left, joint, right, BOARD_SIZE, 4);
}

// Digit and blank take columns 17 and 18, so the first bar falls on 19, under the frame's left
// end. The ninth bar is the right edge.
void write_cell_row(TextScreen& screen, int board_row) {
    screen.locate(cell_screen_row(board_row), ROW_DIGIT_COL);
    std::string line{row_digit(board_row), ' '};
    for (int i = 0; i < 9; ++i) {
        line.push_back(BOX_VERTICAL);
        line.append(4, ' ');
    }
    screen.write_line(line);
}

// The board's cell under the cursor, which is always on the board.
Cell cursor_cell(const Position& position, const UiState& ui) {
    assert(on_board(ui.cursor_row, ui.cursor_col));
    return position.board[ui.cursor_row][ui.cursor_col];
}

}  // namespace

std::string box_line(char left, char joint, char right, int runs, int run_length) {
    std::string line(1, left);
    for (int i = 0; i < runs; ++i) {
        line.append(run_length, BOX_HORIZONTAL);
        line.push_back(i < runs - 1 ? joint : right);
    }
    return line;
}

void choose_look_alikes(TextScreen& screen) {
    for (const LookAlike& l : look_alikes)
        screen.choose_look_alike(static_cast<std::uint8_t>(l.glyph), l.ascii);
}

void draw_title(TextScreen& screen) {
    screen.locate(TITLE_ROW, centred_column(static_cast<int>(TITLE_TEXT.size())));
    screen.write(TITLE_TEXT);
    screen.locate(VERSION_AT);
    screen.write(VERSION_TEXT);
    screen.locate(DATE_AT);
    screen.write(DATE_TEXT);
}

void draw_board_frame(TextScreen& screen) {
    screen.locate(COLUMN_LETTERS_ROW, FRAME_COL);
    screen.write_line("  A    B    C    D    E    F    G    H");
    screen.locate(FRAME_TOP_ROW, FRAME_COL);
    screen.write_line(board_border(BOX_TOP_LEFT, BOX_TOP_JOINT, BOX_TOP_RIGHT));
    const int last_row = BOARD_SIZE - 1;
    for (int i = 0; i < last_row; ++i) {
        write_cell_row(screen, i);
        screen.locate(border_row_under(i), FRAME_COL);
        screen.write_line(board_border(BOX_LEFT_JOINT, BOX_CROSS, BOX_RIGHT_JOINT));
    }
    write_cell_row(screen, last_row);
    screen.locate(border_row_under(last_row), FRAME_COL);
    screen.write_line(board_border(BOX_BOTTOM_LEFT, BOX_BOTTOM_JOINT, BOX_BOTTOM_RIGHT));
}

void draw_position(Position& position, UiState& ui, TextScreen& screen) {
    ui.computer_disc_count = 0;
    position.disc_count = 0;
    for (int i = 0; i < BOARD_SIZE; ++i) {
        for (int j = 0; j < BOARD_SIZE; ++j) {
            const Cell c = position.board[i][j];
            if (c == COMPUTER) ++ui.computer_disc_count;
            screen.locate(cell_screen_row(i), cell_screen_col(j));
            screen.write(cell_glyph(c));
            if (c != EMPTY) ++position.disc_count;
            ui.move_marks[i][j] = 0;
        }
    }
    const int moves_left = FULL_BOARD - position.disc_count;
    screen.locate(MOVES_LEFT_AT);
    std::string moves_field = std::to_string(moves_left);
    if (moves_field.size() < 2) moves_field.insert(0, 1, ' ');
    screen.write(moves_field);
    screen.write(" Moves Left  ");
    // No field is blanked first: the trailing blank of the number format covers a digit
    // left over when a count shrinks from two digits to one.
    screen.locate(HUMAN_COUNT_AT);
    screen.write(cell_glyph(HUMAN));
    screen.write(" ");
    screen.write(format_number(position.disc_count - ui.computer_disc_count));
    screen.locate(COMPUTER_COUNT_AT);
    screen.write(cell_glyph(COMPUTER));
    screen.write(" ");
    screen.write(format_number(ui.computer_disc_count));
}

void draw_command_bar(TextScreen& screen) {
    screen.locate(COMMAND_BAR_ROW, 1);
    screen.write(command_bar());
}

void blank_row(TextScreen& screen, int row) {
    screen.locate(row, 1);
    screen.write_blanks(79);
}

void clear_message_line(UiState& ui, TextScreen& screen) {
    blank_row(screen, MESSAGE_ROW);
    ui.message_line_dirty = false;
}

void clear_status_line(UiState& ui, TextScreen& screen) {
    blank_row(screen, STATUS_ROW);
    ui.status_line_dirty = false;
}

void write_status(TextScreen& screen, std::string_view text) {
    screen.locate(STATUS_ROW, 1);
    screen.write(text);
}

void write_refusal(TextScreen& screen, std::string_view text) {
    write_status(screen, text);
    screen.write(std::string_view(&BELL, 1));
}

// Neither blanks the line first nor sets message_line_dirty; a shorter text leaves the ends of a
// longer one standing.
void write_centred_message(TextScreen& screen, std::string_view text) {
    screen.locate(MESSAGE_ROW, centred_column(static_cast<int>(text.size())));
    screen.write(text);
}

void redraw_cursor_cell(const Position& position, const UiState& ui, TextScreen& screen) {
    screen.locate(cell_screen_row(ui.cursor_row), cell_screen_col(ui.cursor_col));
    screen.write(cell_glyph(cursor_cell(position, ui)));
}

void show_cell_under_cursor(const Position& position, const UiState& ui, TextScreen& screen) {
    const Cell code = cursor_cell(position, ui);
    if (ui.move_marks[ui.cursor_row][ui.cursor_col] == 1)
        screen.write(mark_glyph);
    else
        screen.write(cell_glyph(code));
}
