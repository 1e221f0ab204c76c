// The computer's turn on the screen: the scanning line, the announcement, the flash of the
// square played, the redraw and the verdict.
#pragma once

#include "engine/computer_turn.h"
#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

// Trailing blanks cover the rest of a longer earlier message on the status line.
inline constexpr char SCANNING_ROW_TEXT[] = "Scanning Row:         ";
inline constexpr int SCANNING_ROW_NUMBER_COL = 15;
inline constexpr int SCANNING_LINE_BLANKS = 30;
inline constexpr char MOVE_TO_TEXT[] = "I Move To ";
inline constexpr char AFTER_MOVE_BLANKS[] = "            ";
inline constexpr char CANNOT_MOVE_TEXT[] = "I Cannot Move!           ";
inline constexpr char HUMAN_WINS_TEXT[] = "I Am Beaten";
inline constexpr char COMPUTER_WINS_TEXT[] = "The Program Wins";
inline constexpr char EQUALS_TEXT[] = "We Are Equals";
inline constexpr int FLASH_SHOWINGS = 5;

// Shows the computer's square five times, alternately as its disc and as empty, each for
// BLINK_POLLS polls, discarding keys typed meanwhile. Once the keyboard reports the run
// closed it stops waiting but still draws every showing.
void flash_square(Console& console, int row, int col);

// Draws what the engine reports during the computer's turn.
class ComputerTurnScreen final : public TurnObserver {
  public:
    ComputerTurnScreen(Game& game, Console& console) : game_(game), console_(console) {}
    void on_search_start() override;
    void on_scanning_row(int row) override;
    void on_search_end() override;
    void on_move(int row, int col) override;
    void on_cannot_move() override;
    void on_position_changed() override;
    void on_verdict(Verdict verdict) override;

  private:
    Game& game_;
    Console& console_;
};

// The computer's turn with its screen; always continues at the prompt.
Next computer_turn_on_screen(Game& game, Console& console);
