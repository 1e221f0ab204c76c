// What the file-command tests expect of a game they ran (a ScriptedGame, whose files may be
// the scripted console's memory files or real ones).
#pragma once

#include <string>

#include "support/screen_rows.h"
#include "support/scripted_game.h"
#include "ui/main_loop.h"

inline const std::string PROMPT_ROW_TEXT = row_with({{1, "Select Move or Command Letter "}});
inline const std::string BAD_FILE_ROW = row_with({{1, "Bad File Name               "}});

// Every piece of state a failed file command must leave alone, compared field by field.
void expect_same_state(const Game& actual, const Game& expected, const std::string& name);
