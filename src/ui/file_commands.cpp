#include "ui/file_commands.h"

#include <optional>

#include "io/printed_board.h"
#include "io/saved_game.h"
#include "ui/closing_screen.h"
#include "ui/line_editor.h"
#include "ui/screen_map.h"

namespace {

// From just after the prompt to the end of what the prompt's tail erases.
TextField name_field(int prompt_length) {
    const ScreenPoint start{PROMPT_ROW, prompt_length + 1};
    return {start, screen_index(PROMPT_TAIL_END) - screen_index(start) + 1};
}

// The typed name, empty when none was given; nothing when the keyboard closed.
std::optional<std::string> read_file_name(Console& console, std::string_view prompt) {
    TextScreen& screen = console.screen;
    screen.locate(PROMPT_ROW, 1);
    screen.write(prompt);
    const TextField field = name_field(static_cast<int>(prompt.size()));
    std::optional<std::string> typed =
        read_edited_line(console.keyboard, screen, field, FILE_NAME_MAX_CHARS);
    if (typed) screen.locate(PROMPT_ROW + 1, 1);
    return typed;
}

// How Save or Load ended: the prompt continues from it.
enum class FileOutcome {
    done,       // the file was written, or the position replaced
    cancelled,  // an empty name: nothing touched, nothing to say
    failed,     // continue with file_error_handler; nothing was changed
    closed,     // the keyboard closed while the name was typed
};

FileOutcome save_board(const Board& board, Console& console) {
    const std::optional<std::string> typed = read_file_name(console, SAVE_PROMPT_TEXT);
    if (!typed) return FileOutcome::closed;
    if (typed->empty()) return FileOutcome::cancelled;
    const IoResult written = console.files.replace_file(
        file_name_for(*typed), saved_game_bytes(board, console.clock.now()));
    return written.ok ? FileOutcome::done : FileOutcome::failed;
}

FileOutcome load_board(Position& position, Console& console) {
    const std::optional<std::string> typed = read_file_name(console, LOAD_PROMPT_TEXT);
    if (!typed) return FileOutcome::closed;
    if (typed->empty()) return FileOutcome::cancelled;
    // Read only as far as the values go, and checked whole before anything changes, so
    // a bad file leaves the game as it was.
    SavedGameStart read;
    const IoResult readable = console.files.read_file(
        file_name_for(*typed), SAVED_GAME_READ_LIMIT, [&read](std::string_view start, bool whole) {
            read = saved_game_from_start(start, whole);
            return read.status != SavedGameStart::Status::incomplete;
        });
    if (!readable.ok || read.status != SavedGameStart::Status::board) return FileOutcome::failed;
    position.board = read.board;
    position.search_window = WHOLE_BOARD_WINDOW;
    position.disc_count = count_discs(position.board);
    return FileOutcome::done;
}

// Save and Load end alike except on success: Save simply resumes, Load shows the new
// position through refresh_and_resume.
Next after_file_command(FileOutcome outcome, Next on_success, UiState& ui, TextScreen& screen) {
    switch (outcome) {
        case FileOutcome::done:
            return on_success;
        case FileOutcome::cancelled:
            return Next::resume_prompt;
        case FileOutcome::failed:
            return file_error_handler(ui, screen);
        case FileOutcome::closed:
            break;
    }
    return Next::end;
}

}  // namespace

std::string file_name_for(std::string_view typed) {
    std::string name(typed);
    if (name.find('.') == std::string::npos) name += ".BRD";
    return name;
}

Next save_command(Game& game, Console& console) {
    return after_file_command(save_board(game.position.board, console), Next::resume_prompt,
                              game.ui, console.screen);
}

Next load_command(Game& game, Console& console) {
    const FileOutcome outcome = load_board(game.position, console);
    if (outcome == FileOutcome::done) {
        // A pass is refused from now on while the human can move.
        game.engine.forfeit_check = 1;
        clear_message_line(game.ui, console.screen);
    }
    return after_file_command(outcome, Next::refresh_and_resume, game.ui, console.screen);
}

Next print_command(Game& game, Console& console) {
    if (!console.printer.print(printed_board(game.position.board)).ok) {
        console.screen.locate(STATUS_ROW, 1);
        console.screen.write(PRINTER_ERROR_TEXT);
        game.ui.status_line_dirty = true;
    }
    return Next::main_prompt;
}

Next quit_command(Game& game, Console& console) {
    closing_screen(console.screen);
    game.ui.closing_notice_shown = true;
    game.ui.exit_status = 0;
    return Next::end;
}

Next file_error_handler(UiState& ui, TextScreen& screen) {
    screen.locate(STATUS_ROW, 1);
    screen.write(BAD_FILE_NAME_TEXT);
    // The message stays until the next key accepted at the prompt.
    ui.status_line_dirty = true;
    return Next::resume_prompt;
}
