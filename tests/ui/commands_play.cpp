/*
 * Plays a game from start-up to its end, or until the scripted keys run out, and records the
 * boards seen at the prompt. A setup function, such as the one position_of() returns, can replace
 * the starting position before the first step.
 */
#include "ui/commands_play.h"

#include "engine/weights.h"
#include "support/boards.h"
#include "ui/main_loop.h"
#include "ui/screen_map.h"

void Play::run(std::string_view keys, const std::function<void(Game&, Console&)>& setup) {
    sc.keyboard.keys(keys);
    // Installed before start_up(), so any poll made during start-up is seen too.
    sc.keyboard.on_poll = [this](long) {
        const bool at_prompt = sc.text(PROMPT_ROW, 1, 30) == PROMPT_TEXT;
        if (at_prompt &&
            (boards_at_prompt.empty() || boards_at_prompt.back() != game.position.board))
            boards_at_prompt.push_back(game.position.board);
        if (watch) watch();
    };
    Next next = start_up(game, sc.console);
    // Must follow start_up(), so that the position it puts is the one the first step plays from.
    if (setup) setup(game, sc.console);
    while (next != Next::end && !sc.keyboard.closed()) next = step(game, sc.console, next);
    // The hook captures this, so it is taken off once the run is over.
    sc.keyboard.on_poll = nullptr;
}

std::string Play::cell(int i, int j) const {
    return sc.text(cell_screen_row(i), cell_screen_col(j), cell_screen_col(j) + 1);
}

bool Play::no_marks_on_screen() const {
    for (int i = 0; i < BOARD_SIZE; ++i)
        for (int j = 0; j < BOARD_SIZE; ++j)
            if (cell(i, j) == "::") return false;
    return true;
}

std::function<void(Game&, Console&)> position_of(const std::vector<std::string>& picture,
                                                 int forfeit_check) {
    // Captures copies, so the function can be kept and called after the caller's picture is gone.
    return [picture, forfeit_check](Game& game, Console& console) {
        game.position.board = board_from(picture);
        game.position.search_window = WHOLE_BOARD_WINDOW;
        game.engine.forfeit_check = forfeit_check;
        draw_position(game.position, game.ui, console.screen);
        build_weights(game.position, game.engine);
    };
}

std::string blank_every_cell() {
    std::string keys;
    for (int i = 0; i < BOARD_SIZE; ++i) {
        const std::string across = i % 2 == 0 ? "<right>" : "<left>";
        // Moves before each blanking key except the first in a row, where <down> has already
        // brought the cursor to the right end of the serpentine.
        for (int j = 0; j < BOARD_SIZE; ++j) keys += j == 0 ? "3" : across + "3";
        if (i < BOARD_SIZE - 1) keys += "<down>";
    }
    return keys;
}
