// A game started up against scripted keys, for the file commands: the files may be the
// scripted console's memory files or real ones.
#pragma once

#include <string>
#include <string_view>

#include "support/key_scripts.h"
#include "support/screen_rows.h"
#include "support/scripted_console.h"
#include "ui/game.h"
#include "ui/main_loop.h"
#include "ui/next.h"

inline const std::string PROMPT_ROW_TEXT = row_with({{1, PROMPT_TEXT}});
inline const std::string BAD_FILE_ROW = row_with({{1, "Bad File Name               "}});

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
