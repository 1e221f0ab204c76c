#include "ui/file_commands.h"

#include "io/closing_screen.h"
#include "io/printed_board.h"
#include "io/saved_game.h"
#include "ui/screen_map.h"

namespace {

// Save and Load end alike except on success: Save simply resumes, Load shows the new
// position through refresh_and_resume.
Next after_file_command(FileOutcome outcome, Next on_success, UiState& ui, TextScreen& screen) {
    switch (outcome) {
        case FileOutcome::done:
            return on_success;
        case FileOutcome::cancelled:
            return Next::resume_prompt;
        case FileOutcome::failed:
            // The message stays until the next key accepted at the prompt.
            ui.status_line_dirty = true;
            return file_error_handler(screen);
        case FileOutcome::closed:
            break;
    }
    return Next::end;
}

}  // namespace

Next save_command_at_prompt(Game& game, Console& console) {
    return after_file_command(save_command(game.position.board, console), Next::resume_prompt,
                              game.ui, console.screen);
}

Next load_command_at_prompt(Game& game, Console& console) {
    const FileOutcome outcome = load_command(game.position, console);
    if (outcome == FileOutcome::done) {
        // A pass is refused from now on while the human can move.
        game.engine.forfeit_check = 1;
        clear_message_line(game.ui, console.screen);
    }
    return after_file_command(outcome, Next::refresh_and_resume, game.ui, console.screen);
}

Next print_command_at_prompt(Game& game, Console& console) {
    if (!print_command(game.position.board, console).ok) game.ui.status_line_dirty = true;
    return Next::main_prompt;
}

Next quit_command(Game& game, Console& console) {
    closing_screen(console.screen);
    game.ui.closing_notice_shown = true;
    game.ui.exit_status = 0;
    return Next::end;
}
