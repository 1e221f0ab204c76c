#include "ui/file_commands.h"

Next save_command_at_prompt(Game&, Console&) { return Next::main_prompt; }
Next load_command_at_prompt(Game&, Console&) { return Next::main_prompt; }
Next print_command_at_prompt(Game&, Console&) { return Next::main_prompt; }
