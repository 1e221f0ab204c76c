/*
 * Turns the engine's reports during the computer's turn into text and glyphs on the screen.
 * computer_turn_on_screen builds an observer for a single turn and hands it to computer_turn
 * together with the position that the observer redraws from. The callbacks only draw: none of them
 * assigns to the game.
 */
#include "ui/computer_turn_screen.h"

#include <string>

#include "io/number_format.h"
#include "ui/read_key.h"
#include "ui/screen_map.h"

void flash_square(Console& console, int row, int col) {
    bool waiting = true;
    for (int i = 1; i <= FLASH_SHOWINGS; ++i) {
        console.screen.locate(cell_screen_row(row), cell_screen_col(col));
        // Odd showings draw the disc and even ones the empty cell, so five showings end on the
        // disc; an even count would leave the square looking empty until the next redraw.
        console.screen.write(cell_glyphs[i % 2 == 1 ? COMPUTER : EMPTY]);
        // Once the keyboard has closed, later showings are drawn without waiting.
        if (waiting)
            waiting = blink_wait(console.keyboard, KeysInBlink::dropped).kind != KeyKind::closed;
    }
}

void ComputerTurnScreen::on_search_start() {
    write_status(console_.screen, SCANNING_ROW_TEXT);
}

// Writes just the number, so the text from on_search_start must already stand on the line. Rows
// count from 0 here: row 0 is shown as 1.
void ComputerTurnScreen::on_scanning_row(int row) {
    console_.screen.locate(STATUS_ROW, SCANNING_ROW_NUMBER_COL);
    console_.screen.write(format_number(row + 1));
}

void ComputerTurnScreen::on_search_end() {
    write_status(console_.screen, std::string(SCANNING_LINE_BLANKS, ' '));
    console_.screen.locate(STATUS_ROW, 1);
}

void ComputerTurnScreen::on_move(int row, int col) {
    std::string text = MOVE_TO_TEXT;
    text.push_back(row_digit(row));
    text.push_back(column_letter(col));
    text.append(AFTER_MOVE_BLANKS);
    write_status(console_.screen, text);
    // Comes after the announcement so that the move stays readable while the square flashes.
    flash_square(console_, row, col);
}

void ComputerTurnScreen::on_cannot_move() {
    write_status(console_.screen, CANNOT_MOVE_TEXT);
    console_.screen.write_line();
}

void ComputerTurnScreen::on_position_changed() {
    draw_position(game_.position, game_.ui, console_.screen);
}

void ComputerTurnScreen::on_verdict(Verdict verdict) {
    // Not flagged for erasing: the verdict stays until something else is written there.
    switch (verdict) {
        case Verdict::human_wins:
            write_centred_message(console_.screen, HUMAN_WINS_TEXT);
            break;
        case Verdict::computer_wins:
            write_centred_message(console_.screen, COMPUTER_WINS_TEXT);
            break;
        case Verdict::equals:
            write_centred_message(console_.screen, EQUALS_TEXT);
            break;
    }
}

Next computer_turn_on_screen(Game& game, Console& console) {
    ComputerTurnScreen screen(game, console);
    computer_turn(game.position, game.engine, console.random, screen);
    return Next::main_prompt;
}
