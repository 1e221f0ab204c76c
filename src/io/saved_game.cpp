#include "io/saved_game.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "io/value_reader.h"
#include "platform/keys/line_editor.h"

namespace {

constexpr int PROMPT_ROW = 23;
constexpr int STATUS_ROW = 22;
// The echo stays in what the prompt's tail erases: row 23 after the prompt and row 24 up
// to column 70.
constexpr ScreenPoint LAST_NAME_CELL{24, 70};

TextField name_field(int prompt_length) {
    const auto linear = [](ScreenPoint p) { return (p.row - 1) * SCREEN_COLS + (p.col - 1); };
    const ScreenPoint start{PROMPT_ROW, prompt_length + 1};
    return {start, linear(LAST_NAME_CELL) - linear(start) + 1};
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

}  // namespace

std::string file_name_for(std::string_view typed) {
    std::string name(typed);
    if (name.find('.') == std::string::npos) name += ".BRD";
    return name;
}

std::string credit_line(const LocalTime& t) {
    // Clamped to their field widths, so the line keeps its length whatever the clock says.
    const auto two = [](int v) { return std::clamp(v, 0, 99); };
    char line[64];
    std::snprintf(line, sizeof line,
                  "Position saved by Reversi at %02d:%02d:%02d on %02d-%02d-%04d", two(t.hour),
                  two(t.minute), two(t.second), two(t.month), two(t.day),
                  std::clamp(t.year, 0, 9999));
    return line;
}

std::string saved_game_bytes(const Board& board, const LocalTime& time) {
    std::string bytes;
    for (const auto& row : board) {
        for (const Cell cell : row) {
            assert(cell >= EMPTY && cell <= COMPUTER);
            bytes += static_cast<char>('0' + cell);
            bytes += ',';
        }
    }
    bytes += "0\r\n";
    bytes += credit_line(time);
    bytes += "\r\n";
    bytes += END_OF_FILE_BYTE;
    return bytes;
}

std::optional<Board> board_from_saved_game(std::string_view bytes) {
    const CellValues cells = read_cell_values(bytes);
    if (cells.status != ValueStatus::value) return std::nullopt;
    Board board{};
    for (int k = 0; k < CELL_VALUES; ++k) {
        const std::int16_t v = cells.values[k];
        if (v != EMPTY && v != HUMAN && v != COMPUTER) return std::nullopt;
        board[k / BOARD_SIZE][k % BOARD_SIZE] = v;
    }
    return board;
}

FileOutcome save_command(const Board& board, Console& console) {
    const std::optional<std::string> typed = read_file_name(console, SAVE_PROMPT_TEXT);
    if (!typed) return FileOutcome::closed;
    if (typed->empty()) return FileOutcome::cancelled;
    const IoResult written = console.files.replace_file(
        file_name_for(*typed), saved_game_bytes(board, console.clock.now()));
    return written.ok ? FileOutcome::done : FileOutcome::failed;
}

FileOutcome load_command(Position& position, Console& console) {
    const std::optional<std::string> typed = read_file_name(console, LOAD_PROMPT_TEXT);
    if (!typed) return FileOutcome::closed;
    if (typed->empty()) return FileOutcome::cancelled;
    const std::optional<std::string> bytes =
        console.files.read_file(file_name_for(*typed), SAVED_GAME_MAX_BYTES);
    if (!bytes) return FileOutcome::failed;
    // Checked whole before anything changes, so a bad file leaves the game as it was.
    const std::optional<Board> board = board_from_saved_game(*bytes);
    if (!board) return FileOutcome::failed;
    position.board = *board;
    position.search_window = WHOLE_BOARD_WINDOW;
    position.disc_count = count_discs(position.board);
    return FileOutcome::done;
}

Next file_error_handler(TextScreen& screen) {
    screen.locate(STATUS_ROW, 1);
    screen.write(BAD_FILE_NAME_TEXT);
    return Next::resume_prompt;
}
