#include "ui/commands.h"

#include "core/scan_move.h"
#include "ui/screen_map.h"

namespace {

// Marks with 1 every square where the human may move, the others with 0; returns how many
// there are.
int find_human_moves(Position& position, Marks& moves) {
    int found = 0;
    for (int i = 0; i < BOARD_SIZE; ++i)
        for (int j = 0; j < BOARD_SIZE; ++j) {
            const bool legal = position.board[i][j] == EMPTY &&
                               scan_move(position, i, j, HUMAN, SCAN_TEST).move_legal;
            moves[i][j] = legal ? 1 : 0;
            found += legal ? 1 : 0;
        }
    return found;
}

bool human_can_move(Position& position) {
    Marks moves{};
    return find_human_moves(position, moves) > 0;
}

}  // namespace

Next moves_command(Game& game, Console& console) {
    TextScreen& screen = console.screen;
    const int found = find_human_moves(game.position, game.ui.move_marks);
    for (int i = 0; i < BOARD_SIZE; ++i) {
        for (int j = 0; j < BOARD_SIZE; ++j) {
            if (game.ui.move_marks[i][j] == 0) continue;
            screen.locate(cell_screen_row(i), cell_screen_col(j));
            screen.write(mark_glyph);
        }
    }
    write_centred_message(screen, found == 0 ? NO_MOVES_TEXT : POSSIBLE_MOVES_TEXT);
    game.ui.message_line_dirty = true;
    return Next::main_prompt;
}

Next forfeit_command(Game& game, Console& console) {
    if (game.engine.forfeit_check == 0 || !human_can_move(game.position))
        return Next::hand_over_to_computer;
    // Not flagged for erasing: it stays until a later text on the status line covers it.
    write_refusal(console.screen, MUST_MOVE_TEXT);
    return Next::main_prompt;
}

Next back_command(Game& game, Console& console) {
    Position& position = game.position;
    // previous_board itself is not changed, so a second Back with no save in between restores the
    // same position.
    position.board = position.previous_board;
    game.ui.cursor_row = position.saved_cursor_row;
    game.ui.cursor_col = position.saved_cursor_col;
    console.screen.locate(MESSAGE_ROW, PREVIOUS_POSITION_COL);
    console.screen.write(PREVIOUS_POSITION_TEXT);
    game.ui.message_line_dirty = true;
    // The restored position may have discs anywhere the window no longer covers.
    position.search_window = WHOLE_BOARD_WINDOW;
    position.disc_count = 0;
    return Next::refresh_and_resume;
}

Next restart_command(Game& game, Console& console) {
    Position& position = game.position;
    save_previous_board(position, game.ui.cursor_row, game.ui.cursor_col);
    set_starting_position(position.board);
    game.engine.forfeit_check = 0;
    game.ui.cursor_row = 0;
    game.ui.cursor_col = 0;
    position.search_window = START_WINDOW;
    for (int row : {MESSAGE_ROW, STATUS_ROW, PROMPT_ROW}) blank_row(console.screen, row);
    position.disc_count = 0;
    // The tuning values stay as the last game left them.
    return Next::refresh_and_resume;
}
