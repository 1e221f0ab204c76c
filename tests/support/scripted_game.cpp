/*
 * Drives a whole game from scripted keys. The constructor runs start-up, and run() queues keys and
 * calls step() until the game ends, the keyboard closes or a fault is found. After each step
 * check() compares the position with the rules that hold at that point and keeps the first fault.
 * Meanwhile the poll hook of the scripted keyboard records the boards seen at the prompt and calls
 * watch, which run_then_next_keys() borrows to read the screen between two keys.
 */
#include "support/scripted_game.h"

#include <gtest/gtest.h>

#include "engine/weights.h"
#include "support/boards.h"
#include "ui/main_loop.h"
#include "ui/screen_map.h"

namespace {

// Names a step for failure messages. There is no default case, so a compiler that checks switches
// can point out a new Next value not handled here.
const char* name_of(Next next) {
    switch (next) {
        case Next::main_prompt:
            return "main_prompt";
        case Next::hand_over_to_computer:
            return "hand_over_to_computer";
        case Next::refresh_and_resume:
            return "refresh_and_resume";
        case Next::resume_prompt:
            return "resume_prompt";
        case Next::end:
            break;
    }
    return "end";
}

}  // namespace

// The board and window are set first because both the drawing and the weights are worked out from
// game.position.
void put_position(Game& game, TextScreen& screen, const Board& board, int forfeit_check,
                  const SearchWindow& window) {
    game.position.board = board;
    game.position.search_window = window;
    game.engine.forfeit_check = forfeit_check;
    draw_position(game.position, game.ui, screen);
    build_weights(game.position, game.engine);
}

// The initialisers run in the order the members are declared, so start_up() gets a finished game
// and console. The poll hook is installed only afterwards, so boards_at_prompt and watch see
// nothing of start-up.
ScriptedGame::ScriptedGame(ScriptedParts parts)
    : console{sc.screen,
              parts.keyboard != nullptr ? *parts.keyboard : sc.keyboard,
              parts.files != nullptr ? *parts.files : sc.files,
              sc.printer,
              sc.clock,
              parts.random != nullptr ? *parts.random : sc.random},
      next(start_up(game, console)) {
    sc.keyboard.on_poll = [this](long polls) {
        const bool at_prompt = sc.text(PROMPT_ROW, 1, 30) == PROMPT_TEXT;
        // The prompt is polled many times on one position; comparing with the last entry keeps one
        // board for each change.
        if (at_prompt &&
            (boards_at_prompt.empty() || boards_at_prompt.back() != game.position.board))
            boards_at_prompt.push_back(game.position.board);
        if (watch) watch(polls);
    };
    check("after start-up", false);
}

// Leaves next alone, so play goes on from the step it had reached. The leading :: is needed to
// reach the free function, which this member hides.
void ScriptedGame::put_position(const std::vector<std::string>& picture, int forfeit_check,
                                const SearchWindow& window) {
    ::put_position(game, sc.screen, board_from(picture), forfeit_check, window);
    check("after the position was put", false);
}

// Asks the console's keyboard whether it is closed, not sc.keyboard, so that a keyboard passed in
// ScriptedParts can end the run too. Once a fault is set, further calls queue keys but take no
// step.
void ScriptedGame::run(std::string_view keys) {
    sc.keyboard.keys(keys);
    while (next != Next::end && !console.keyboard.closed() && fault.empty()) step();
}

Next ScriptedGame::step() {
    const Next from = next;
    // Worked out before the step, which may change both the board and next. On a full board the
    // computer has nothing to search, so trial_backup is not checked.
    const bool computer_searches =
        from == Next::hand_over_to_computer && count_discs(game.position.board) != FULL_BOARD;
    next = ::step(game, console, from);
    check(std::string("after the step from ") + name_of(from) + " to " + name_of(next),
          computer_searches);
    return next;
}

// Which parts hold depends on where play stands: the editor leaves the counts and the
// window until its exit, a reset disc_count waits for the redraw of refresh_and_resume,
// and only the end of a searching computer turn leaves trial_backup equal to the board.
void ScriptedGame::check(const std::string& when, bool computer_searched) {
    // The first fault is kept, since later ones may only follow from it.
    if (!fault.empty()) return;
    ConsistencyChecks checks;
    checks.disc_count = !game.ui.editor_mode && next != Next::refresh_and_resume;
    checks.search_window = !game.ui.editor_mode;
    checks.trial_backup = computer_searched;
    fault = position_fault(game.position, checks);
    if (!fault.empty()) ADD_FAILURE() << when << ": " << fault;
}

ScriptedGame::RowThroughKeys ScriptedGame::run_then_next_keys(std::string_view keys, int row) {
    const RowsThroughKeys seen = run_then_next_keys(keys);
    // Any row other than MESSAGE_ROW gives the status line.
    const auto pick = [row](const MessageRows& rows) {
        return row == MESSAGE_ROW ? rows.message : rows.status;
    };
    return {pick(seen.before_arrow), pick(seen.before_command), pick(seen.after_command)};
}

ScriptedGame::RowsThroughKeys ScriptedGame::run_then_next_keys(std::string_view keys) {
    RowsThroughKeys seen;
    const auto rows = [this] { return MessageRows{sc.row(MESSAGE_ROW), sc.row(STATUS_ROW)}; };
    const auto outer = std::move(watch);
    // Called at every poll, the last one before a key is taken included.
    watch = [&](long polls) {
        // The two keys added below are the last in the queue, so 2 pending means the arrow is
        // awaited and 1 means the p is. Each poll overwrites the picture, which leaves the one
        // from the poll that delivered the key.
        if (sc.keyboard.pending() == 2) seen.before_arrow = rows();
        if (sc.keyboard.pending() == 1) seen.before_command = rows();
        if (outer) outer(polls);
    };
    sc.printer.fail = false;
    // One script, so that idle polls at the end of `keys` come before the arrow.
    run(std::string(keys) + "<right>p");
    seen.after_command = rows();
    // The lambda refers to locals of this call, so it must not stay in watch after the return.
    watch = outer;
    return seen;
}

std::string ScriptedGame::cell(int i, int j) const {
    return sc.text(cell_screen_row(i), cell_screen_col(j), cell_screen_col(j) + 1);
}

bool ScriptedGame::no_marks_on_screen() const {
    for (int i = 0; i < BOARD_SIZE; ++i)
        for (int j = 0; j < BOARD_SIZE; ++j)
            if (cell(i, j).find(':') != std::string::npos) return false;
    return true;
}

std::string blank_every_cell() {
    std::string keys;
    for (int i = 0; i < BOARD_SIZE; ++i) {
        const std::string across = i % 2 == 0 ? "<right>" : "<left>";
        // The first cell of a row needs no arrow, because <down> keeps the column where the row
        // above ended. Even rows run right and odd rows left, so on an 8 by 8 board this types 64
        // threes, 56 sideways arrows and 7 downs.
        for (int j = 0; j < BOARD_SIZE; ++j) keys += j == 0 ? "3" : across + "3";
        if (i < BOARD_SIZE - 1) keys += "<down>";
    }
    return keys;
}
