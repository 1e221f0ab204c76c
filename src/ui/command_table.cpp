#include "ui/command_table.h"

#include "ui/commands.h"
#include "ui/editor.h"
#include "ui/file_commands.h"

namespace {

constexpr Command commands[] = {
    {"Save", save_command},       {"Load", load_command},   {"Moves", moves_command},
    {"Forfeit", forfeit_command}, {"Back", back_command},   {"Edit", edit_board},
    {"Restart", restart_command}, {"Print", print_command}, {"Quit", quit_command},
};

}  // namespace

std::span<const Command> command_table() {
    return commands;
}

const Command* find_command(char letter) {
    for (const Command& command : commands)
        if (command.letter() == letter) return &command;
    return nullptr;
}
