/*
 * Returns straight to the prompt without drawing or changing the position.
 */
#include "ui/computer_display.h"

Next computer_turn_on_screen(Game&, Console&) { return Next::main_prompt; }
