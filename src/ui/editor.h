// The board editor: any position, set cell by cell with F1-F5 (or the digits 1-5).
#pragma once

#include <string_view>

#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

inline constexpr std::string_view EDIT_TITLE_TEXT = "Edit Board:";
inline constexpr std::string_view EDIT_BLANK_TEXT = "f3 = Blank";
inline constexpr std::string_view EDIT_TRANSPOSE_TEXT = "f4 = Transpose";
inline constexpr std::string_view EDIT_EXIT_TEXT = "f5 = Exit";
// The labels stand in columns 1-16, left of the frame's row digits.
inline constexpr int EDIT_LABEL_WIDTH = 16;

// Runs the editor's own key loop until F5, then leaves through refresh_and_resume with the
// human to move; no rule is applied to the edited position.
Next edit_board(Game& game, Console& console);
