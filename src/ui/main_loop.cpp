/*
 * Runs the game as a state machine: a function does one piece of work and returns the next place,
 * and run feeds that place to step until it is end or the keyboard closes. Because control comes
 * back to the loop between steps, a long game does not nest calls ever deeper. A legal human move
 * goes from main_prompt through play_human_move to hand_over_to_computer, all working on the same
 * Game.
 */
#include "ui/main_loop.h"

#include <cassert>

#include "core/scan_move.h"
#include "engine/weights.h"
#include "ui/command_table.h"
#include "ui/computer_turn_screen.h"
#include "ui/read_key.h"
#include "ui/screen_map.h"

namespace {

Next refuse_move(Console& console) {
    write_refusal(console.screen, ILLEGAL_MOVE_TEXT);
    return Next::main_prompt;
}

}  // namespace

// Board, window and count are set before the first draw and before build_weights, since both take
// the position.
Next start_up(Game& game, Console& console) {
    Position& position = game.position;
    set_start_tuning(game.engine);
    position.search_window = START_WINDOW;
    set_starting_position(position.board);
    position.disc_count = 4;

    TextScreen& screen = console.screen;
    choose_look_alikes(screen);
    screen.clear();
    draw_title(screen);
    draw_board_frame(screen);
    draw_position(position, game.ui, screen);
    draw_command_bar(screen);
    build_weights(position, game.engine);

    draw_position(position, game.ui, screen);
    // Gives Back a board to return to before the first move is made.
    save_previous_board(position, game.ui.cursor_row, game.ui.cursor_col);
    return Next::main_prompt;
}

Next main_prompt(Game& game, Console& console) {
    TextScreen& screen = console.screen;
    UiState& ui = game.ui;
    screen.locate(PROMPT_ROW, 1);
    screen.write(PROMPT_TEXT);
    if (!read_key(game.position, ui, console)) return Next::end;

    screen.locate(PROMPT_ROW, 1);
    screen.write_blanks(PROMPT_WIDTH);
    // Flagged messages stay readable until a key is accepted, and go before the command runs, so
    // that its own messages survive.
    if (ui.message_line_dirty) clear_message_line(ui, screen);
    if (ui.status_line_dirty) clear_status_line(ui, screen);

    if (ui.key_text == ENTER_CODE) return play_human_move(game, console);
    // read_key accepts nothing but Enter and the command letters.
    const Command* command = find_command(ui.key_text);
    // This relies on editor_mode being off here; with it on, read_key would leave a digit in
    // key_text.
    assert(command != nullptr);
    return command->run(game, console);
}

Next play_human_move(Game& game, Console& console) {
    Position& position = game.position;
    const int r = game.ui.cursor_row, c = game.ui.cursor_col;
    // on_board comes first because the board is indexed with r and c right after it.
    if (!on_board(r, c) || position.board[r][c] != EMPTY) return refuse_move(console);
    // Saved before legality is known: Back after a refused move shows the same position.
    save_previous_board(position, r, c);
    if (!scan_move(position, r, c, HUMAN, SCAN_PLAY).move_legal) return refuse_move(console);
    ++position.disc_count;
    // Every disc must lie inside the search window, and the new one may stand beyond its present
    // edge.
    widen_search_window(position.search_window, r, c);
    return Next::hand_over_to_computer;
}

Next hand_over_to_computer(Game& game, Console& console) {
    draw_position(game.position, game.ui, console.screen);
    adjust_weights(game.position, game.engine);
    return computer_turn_on_screen(game, console);
}

Next refresh_and_resume(Game& game, Console& console) {
    draw_position(game.position, game.ui, console.screen);
    build_weights(game.position, game.engine);
    return Next::resume_prompt;
}

Next resume_prompt(Game&, Console& console) {
    constexpr ScreenPoint tail_start{PROMPT_ROW, 1};
    // The rest of the row after the tail's end is left as it was.
    console.screen.locate(tail_start.row, tail_start.col);
    // Both ends count, hence the + 1: 80 cells of row 23 and 70 of row 24 make 150.
    console.screen.write_blanks(screen_index(PROMPT_TAIL_END) - screen_index(tail_start) + 1);
    return Next::main_prompt;
}

Next step(Game& game, Console& console, Next next) {
    switch (next) {
        case Next::main_prompt:
            return main_prompt(game, console);
        case Next::hand_over_to_computer:
            return hand_over_to_computer(game, console);
        case Next::refresh_and_resume:
            return refresh_and_resume(game, console);
        case Next::resume_prompt:
            return resume_prompt(game, console);
        case Next::end:
            break;
    }
    return Next::end;
}

int run(Game& game, Console& console) {
    for (Next next = start_up(game, console); next != Next::end;) {
        next = step(game, console, next);
        // Ends the loop whatever place the step returned, as no further key can come.
        if (console.keyboard.closed()) break;
    }
    return game.ui.exit_status;
}
