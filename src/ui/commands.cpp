#include "ui/commands.h"

#include "engine/weights.h"
#include "ui/screen_map.h"

Next moves_command(Game&, Console&) { return Next::main_prompt; }
Next forfeit_command(Game&, Console&) { return Next::main_prompt; }
Next back_command(Game&, Console&) { return Next::main_prompt; }
Next restart_command(Game&, Console&) { return Next::main_prompt; }

Next refresh_and_resume(Game& game, Console& console) {
    draw_position(game.position, game.ui, console.screen);
    build_weights(game.position, game.engine);
    return Next::resume_prompt;
}

Next resume_prompt(Game&, Console& console) {
    console.screen.locate(PROMPT_ROW, 1);
    console.screen.write_blanks(150);
    return Next::main_prompt;
}
