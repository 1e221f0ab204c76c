// The one driver of a whole game in-process: start-up, then scripted keys step by step,
// with the whole position checked after every step.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/position.h"
#include "support/key_scripts.h"
#include "support/scripted_console.h"
#include "ui/game.h"
#include "ui/next.h"

// Puts a position on the board and redraws it, as a Load would; the window may be given
// narrower than Load's whole board.
void put_position(Game& game, TextScreen& screen, const Board& board, int forfeit_check,
                  const SearchWindow& window = WHOLE_BOARD_WINDOW);

// Parts that replace the scripted console's own; a null one keeps the scripted part.
struct ScriptedParts {
    Keyboard* keyboard = nullptr;
    Files* files = nullptr;
    Random* random = nullptr;
};

class ScriptedGame {
  public:
    // Start-up has run when the constructor returns.
    explicit ScriptedGame(ScriptedParts parts = {});
    ScriptedGame(const ScriptedGame&) = delete;
    ScriptedGame& operator=(const ScriptedGame&) = delete;

    ScriptedConsole sc;
    Console console;
    Game game;
    Next next;
    // Each position the prompt was shown on, when it differed from the one before (with
    // the scripted keyboard only).
    std::vector<Board> boards_at_prompt;
    // Called at every poll of the scripted keyboard, to look at the screen mid-run.
    std::function<void(long total_polls)> watch;
    // The first fault the check after a step found; the run stops there.
    std::string fault;

    void put_position(const std::vector<std::string>& picture, int forfeit_check,
                      const SearchWindow& window = WHOLE_BOARD_WINDOW);
    // Queues the keys, then steps until the game ends or the keys are used up; the screen
    // is left as it stood while waiting for the next key.
    void run(std::string_view keys = {});
    // One step of the game from `next`, then the check of the whole position.
    Next step();

    // Two columns of one board cell, in glyphs.
    std::string cell(int i, int j) const;
    // True when no cell of the board shows the Moves mark.
    bool no_marks_on_screen() const;

    // Runs the keys, then a key the prompt does not accept (an arrow), then one it accepts
    // that writes nothing (Print, to a printer that takes the page). Returns the row as it
    // stood when each of the two keys came and at the end: what a message does on the next
    // key, read from the screen rather than from a flag.
    struct RowThroughKeys {
        std::string before_arrow, before_command, after_command;
    };
    RowThroughKeys run_then_next_keys(std::string_view keys, int row);
    // The same for the message line and the status line together, whole rows 21 and 22.
    struct MessageRows {
        std::string message, status;
    };
    struct RowsThroughKeys {
        MessageRows before_arrow, before_command, after_command;
    };
    RowsThroughKeys run_then_next_keys(std::string_view keys);

  private:
    void check(const std::string& when, bool computer_searched);
};

// Keys that blank every cell in the editor, starting from 1A, in a serpentine.
std::string blank_every_cell();
