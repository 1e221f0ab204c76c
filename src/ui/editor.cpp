/*
 * Lets the user change the board cell by cell in a key loop of its own, separate from the main
 * prompt. edit_board prepares the screen and keeps the old position, then acts on ui.edit_choice
 * after each successful read_key. Edits go straight into game.position, with no working copy to
 * confirm or discard. EDIT_EXIT leads through leave_editor, which resets what the engine had
 * derived from the earlier position.
 */
#include "ui/editor.h"

#include <cassert>
#include <string>

#include "ui/read_key.h"
#include "ui/screen_map.h"

namespace {

// Paired by index with the six labels in write_labels and reused by erase_labels, so a new label
// needs a row here and a higher loop bound there.
constexpr int LABEL_ROWS[] = {5, 7, 9, 11, 13, 15};

enum EditChoice {
    EDIT_HUMAN = 1,
    EDIT_COMPUTER = 2,
    EDIT_BLANK = 3,
    EDIT_TRANSPOSE = 4,
    EDIT_EXIT = 5
};

// Marks stand only on empty cells, so blanks are their true contents.
void erase_move_marks(UiState& ui, TextScreen& screen) {
    for (int i = 0; i < BOARD_SIZE; ++i) {
        for (int j = 0; j < BOARD_SIZE; ++j) {
            if (ui.move_marks[i][j] == 0) continue;
            screen.locate(cell_screen_row(i), cell_screen_col(j));
            screen.write_blanks(2);
            ui.move_marks[i][j] = 0;
        }
    }
}

void write_labels(TextScreen& screen) {
    const std::string labels[] = {
        std::string(EDIT_TITLE_TEXT),
        "f1 = " + std::string(cell_glyphs[HUMAN]),
        "f2 = " + std::string(cell_glyphs[COMPUTER]),
        std::string(EDIT_BLANK_TEXT),
        std::string(EDIT_TRANSPOSE_TEXT),
        std::string(EDIT_EXIT_TEXT),
    };
    for (int k = 0; k < 6; ++k) {
        screen.locate(LABEL_ROWS[k], 1);
        screen.write(labels[k]);
    }
}

void erase_labels(TextScreen& screen) {
    for (int row : LABEL_ROWS) {
        screen.locate(row, 1);
        screen.write_blanks(EDIT_LABEL_WIDTH);
    }
}

// One cell changes and only it is redrawn; the count panel waits for Transpose or the exit.
void set_cursor_cell(Game& game, TextScreen& screen, Cell code) {
    // The code and the cursor are checked before the write because both go into the board
    // unfiltered, the cursor as its index.
    assert(is_cell_code(code) && on_board(game.ui.cursor_row, game.ui.cursor_col));
    game.position.board[game.ui.cursor_row][game.ui.cursor_col] = code;
    redraw_cursor_cell(game.position, game.ui, screen);
}

Next leave_editor(Game& game, TextScreen& screen) {
    erase_labels(screen);
    game.ui.editor_mode = false;
    // The human may move or pass, so the computer can open on the edited position.
    game.engine.forfeit_check = 0;
    // Edits may have put discs outside the old search window, so the search has to cover the whole
    // board again.
    game.position.search_window = WHOLE_BOARD_WINDOW;
    game.position.disc_count = 0;
    return Next::refresh_and_resume;
}

// Swaps every human and computer disc; empty cells stay.
void transpose_board(Board& board) {
    // The else matters: with two separate tests a human disc would become a computer disc and be
    // turned straight back.
    for (auto& row : board)
        for (Cell& c : row)
            if (c == HUMAN)
                c = COMPUTER;
            else if (c == COMPUTER)
                c = HUMAN;
}

}  // namespace

Next edit_board(Game& game, Console& console) {
    TextScreen& screen = console.screen;
    game.ui.editor_mode = true;
    // Has to happen before any edit: erased later, a mark's two blanks could wipe out a disc just
    // placed on its square.
    erase_move_marks(game.ui, screen);
    write_labels(screen);
    // Done once, ahead of the loop, so Back returns to the board as it was before the first edit,
    // however many cells are changed.
    save_previous_board(game.position, game.ui.cursor_row, game.ui.cursor_col);

    for (;;) {
        if (!read_key(game.position, game.ui, console)) return Next::end;
        switch (game.ui.edit_choice) {
            case EDIT_HUMAN:
                set_cursor_cell(game, screen, HUMAN);
                break;
            case EDIT_COMPUTER:
                set_cursor_cell(game, screen, COMPUTER);
                break;
            case EDIT_BLANK:
                set_cursor_cell(game, screen, EMPTY);
                break;
            case EDIT_TRANSPOSE:
                transpose_board(game.position.board);
                // Any occupied cell may have changed, so redrawing the cursor's cell alone would
                // not be enough.
                draw_position(game.position, game.ui, screen);
                break;
            case EDIT_EXIT:
                return leave_editor(game, screen);
            // Any other choice leaves the position alone, and the loop waits for the next key.
            default:
                break;
        }
    }
}
