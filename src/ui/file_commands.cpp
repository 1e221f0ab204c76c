#include "ui/file_commands.h"

Next save_command_at_prompt(Game&, Console&) { return Next::main_prompt; }
Next load_command_at_prompt(Game&, Console&) { return Next::main_prompt; }
Next print_command_at_prompt(Game&, Console&) { return Next::main_prompt; }

Next quit_command(Game& game, Console&) {
    game.ui.closing_notice_shown = true;
    game.ui.exit_status = 0;
    return Next::end;
}
