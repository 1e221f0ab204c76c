#include "ui/editor.h"

Next edit_board(Game&, Console&) { return Next::main_prompt; }
