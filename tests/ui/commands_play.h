// A whole game from start-up against scripted keys, for the command and editor tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/position.h"
#include "support/key_scripts.h"
#include "support/scripted_console.h"
#include "ui/game.h"

struct Play {
    ScriptedConsole sc;
    Game game;
    // Each position the prompt was shown on, when it differed from the one before.
    std::vector<Board> boards_at_prompt;
    // Called at every poll, to look at the screen mid-run.
    std::function<void()> watch;

    // Runs start-up, then `setup` (a position to start from), then the keys until they
    // are used up; the screen is left as it stood while waiting for the next key.
    void run(std::string_view keys, const std::function<void(Game&, Console&)>& setup = {});

    // Two columns of one board cell, in glyphs.
    std::string cell(int i, int j) const;
    // True when no cell of the board shows the Moves mark.
    bool no_marks_on_screen() const;
};

// A setup that puts a position on the board and redraws it, as a Load would.
std::function<void(Game&, Console&)> position_of(const std::vector<std::string>& picture,
                                                 int forfeit_check);

// Keys that blank every cell in the editor, starting from 1A, in a serpentine.
std::string blank_every_cell();
