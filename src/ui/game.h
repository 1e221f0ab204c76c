// The whole program state: one owning struct per subsystem.
#pragma once

#include <array>
#include <cstdint>

#include "core/position.h"
#include "engine/engine_state.h"

using Marks = std::array<std::array<std::uint8_t, BOARD_SIZE>, BOARD_SIZE>;

struct UiState {
    int cursor_row = 0, cursor_col = 0;
    bool editor_mode = false;
    int edit_choice = 0;
    // Enter (13) or an upper-case command letter at the prompt; a digit in the editor.
    char key_text = 0;
    // 1 where the last Moves command found a legal human move; every draw_position clears it.
    Marks move_marks{};
    int computer_disc_count = 0;
    bool message_line_dirty = false, status_line_dirty = false;
    // The status the program ends with, once the loop has reached Next::end.
    int exit_status = 0;
    // Set by Quit: the notice on the screen is to stay on the terminal after the program.
    bool closing_notice_shown = false;
};

struct Game {
    Position position;
    EngineState engine;
    UiState ui;
};
