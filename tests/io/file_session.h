// A game started up against scripted keys, for the file commands: the files may be the
// scripted console's memory files or real ones.
#pragma once

#include <string>
#include <string_view>

#include "support/scripted_console.h"
#include "ui/game.h"
#include "ui/next.h"

// From 1A to 3E and play it; the idle polls outlast the flash of the computer's reply,
// which reads and discards keys.
inline const std::string PLAY_3E = "<down><down><right><right><right><right><enter><idle:3000>";

struct FileSession {
    ScriptedConsole sc;
    Console console;
    Game game;
    Next next;

    // Start-up has run when the constructor returns; set up the game, then run once.
    explicit FileSession(Files* files = nullptr);
    // Runs the keys until they are used up; the screen stays as it stood while waiting.
    void run(std::string_view keys);
    // Puts a position on the board and redraws it, as a Load would.
    void set_position(const Board& board, const SearchWindow& window, int forfeit_check);
};

// Every piece of state a failed file command must leave alone, compared field by field.
void expect_same_state(const Game& actual, const Game& expected, const std::string& name);
