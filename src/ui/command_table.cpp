/*
 * Keeps one constant table from which the command bar, its compile-time width check and the lookup
 * by letter are all derived, so a changed entry reaches each of them at once.
 */
#include "ui/command_table.h"

#include "platform/screen/text_screen.h"
#include "ui/commands.h"
#include "ui/editor.h"
#include "ui/file_commands.h"

namespace {

constexpr Command commands[] = {
    {"Save", save_command},       {"Load", load_command},   {"Moves", moves_command},
    {"Forfeit", forfeit_command}, {"Back", back_command},   {"Edit", edit_board},
    {"Restart", restart_command}, {"Print", print_command}, {"Quit", quit_command},
};

// The bar's pieces in order, for its width and its text alike.
constexpr void for_each_bar_piece(std::span<const Command> table, auto&& piece) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) piece(std::string_view("  "));
        piece(std::string_view("<"));
        piece(table[i].word.substr(0, 1));
        piece(std::string_view(">"));
        piece(table[i].word.substr(1));
    }
}

// Adds up the same pieces that make the text, so width and text cannot disagree: the nine words
// hold 44 characters, their brackets 18 and the eight gaps 16, which makes 78 of the 80 columns.
constexpr std::size_t bar_width(std::span<const Command> table) {
    std::size_t width = 0;
    for_each_bar_piece(table, [&width](std::string_view piece) { width += piece.size(); });
    return width;
}

// A wider bar would wrap onto its own start: the bottom row never scrolls.
static_assert(bar_width(commands) <= SCREEN_COLS,
              "the command bar outgrows its 80 columns: shorten a word or drop a command");

}  // namespace

std::span<const Command> command_table() {
    return commands;
}

std::string command_bar() {
    std::string bar;
    for_each_bar_piece(commands, [&bar](std::string_view piece) { bar += piece; });
    return bar;
}

// The first match wins, so no two words may start with the same letter. The comparison is exact:
// 'S' finds Save, 's' finds nothing.
const Command* find_command(char letter) {
    for (const Command& command : commands)
        if (command.letter() == letter) return &command;
    return nullptr;
}
