// The computer's turn as the player sees it: the status line, the flash, the redraw and
// the verdict.
#include "ui/computer_turn_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/weights.h"
#include "support/boards.h"
#include "support/key_scripts.h"
#include "support/screen_rows.h"
#include "support/scripted_console.h"
#include "support/scripted_game.h"
#include "ui/main_loop.h"
#include "ui/read_key.h"
#include "ui/screen_map.h"

namespace {

const std::string kHuman = "░░", kComputer = "▓▓", kEmpty = "  ";

TEST(ComputerTurnScreen, ScanningLineNumbersEveryRowAtColumn15) {
    ScriptedConsole sc;
    Game game;
    sc.screen.locate(STATUS_ROW, 1);
    // The longest message the status line keeps: the blanks after "Scanning Row:" cover it.
    sc.screen.write("You Must Move!          ");
    ComputerTurnScreen screen(game, sc.console);
    screen.on_search_start();
    EXPECT_EQ(sc.row(STATUS_ROW), row_with({{1, "Scanning Row:"}}));
    screen.on_scanning_row(0);
    EXPECT_EQ(sc.row(STATUS_ROW), row_with({{1, "Scanning Row:  1"}}));
    screen.on_scanning_row(7);
    EXPECT_EQ(sc.row(STATUS_ROW), row_with({{1, "Scanning Row:  8"}}));
    sc.screen.locate(STATUS_ROW, 31);
    sc.screen.write("x");  // the blanks after the search cover 30 columns, no more
    screen.on_search_end();
    EXPECT_EQ(sc.row(STATUS_ROW), row_with({{31, "x"}}));
    EXPECT_EQ(sc.screen.position(), (ScreenPoint{STATUS_ROW, 1}));
}

// The square played alternates five times between the computer's disc and empty, each
// showing BLINK_POLLS polls long; keys typed meanwhile are lost, and the discs it turns
// appear only with the redraw after the flash.
TEST(ComputerTurnScreen, AnnouncesAndFlashesTheMoveThenRedraws) {
    ScriptedGame s;
    std::vector<std::pair<std::string, int>> runs;  // glyph on 3F, polls in a row
    std::vector<std::string> turned_during_flash;
    s.watch = [&](long) {
        if (s.sc.text(STATUS_ROW, 1, 24) != "I Move To 3F            ") return;
        const std::string glyph = s.cell(2, 5);
        if (runs.empty() || runs.back().first != glyph) runs.push_back({glyph, 0});
        ++runs.back().second;
        turned_during_flash.push_back(s.cell(3, 4));
    };
    s.run(TO_3E + "mm" + AFTER_REPLY);
    ASSERT_GE(runs.size(), 5u);
    const std::vector<std::string> glyphs = {kComputer, kEmpty, kComputer, kEmpty, kComputer};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(runs[i].first, glyphs[i]) << "showing " << i + 1;
        if (i < 4) {
            EXPECT_EQ(runs[i].second, BLINK_POLLS) << "showing " << i + 1;
        }
    }
    EXPECT_EQ(runs.size(), 5u);
    ASSERT_GT(turned_during_flash.size(), 5u * BLINK_POLLS);
    EXPECT_EQ(turned_during_flash[0], kHuman);
    EXPECT_EQ(turned_during_flash[5 * BLINK_POLLS - 1], kHuman);
    EXPECT_EQ(turned_during_flash[5 * BLINK_POLLS], kComputer);

    EXPECT_EQ(s.sc.row(STATUS_ROW), row_with({{1, "I Move To 3F"}}));
    EXPECT_EQ(s.sc.row(MESSAGE_ROW), row_with({}));  // the typed "m"s never ran Moves
    EXPECT_EQ(s.cell(2, 5), kComputer);
    EXPECT_EQ(s.cell(3, 4), kComputer);
    EXPECT_EQ(s.sc.text(14, 64, 69), "▓▓  3 ");
    EXPECT_EQ(s.game.position.disc_count, 6);
    EXPECT_EQ(s.game.engine.forfeit_check, 1);
}

TEST(ComputerTurnScreen, TurnCompletesWhenTheKeyboardClosesDuringTheFlash) {
    ScriptedGame s;
    s.run(TO_3E);
    EXPECT_EQ(s.sc.row(STATUS_ROW), row_with({{1, "I Move To 3F"}}));
    EXPECT_EQ(s.cell(2, 5), kComputer);
    EXPECT_EQ(s.cell(3, 4), kComputer);
    EXPECT_EQ(s.game.position.disc_count, 6);
    EXPECT_EQ(s.game.position.trial_backup, s.game.position.board);
}

// 1A turns the computer's only disc: it cannot move, and the "m" typed meanwhile waits in
// the buffer for the prompt.
TEST(ComputerTurnScreen, CannotMoveKeepsTheKeysTypedMeanwhile) {
    ScriptedGame s;
    s.put_position({".XO.....", "........", "........", "........", "........", "........",
                    "........", "........"},
                   0);
    s.run("<enter>m");
    EXPECT_EQ(s.sc.row(STATUS_ROW), row_with({{1, "I Cannot Move!"}}));
    EXPECT_EQ(s.sc.row(MESSAGE_ROW), row_with({{31, "No Moves Possibe"}}));
    EXPECT_EQ(picture_of(s.game.position.board)[0], "OOO.....");
    EXPECT_EQ(s.game.engine.forfeit_check, 1);
}

TEST(ComputerTurnScreen, VerdictsAreCentredOnTheMessageLine) {
    struct Case {
        int human_discs;
        int col;
        const char* text;
    };
    const Case cases[] = {
        {33, 34, "I Am Beaten"}, {31, 31, "The Program Wins"}, {32, 33, "We Are Equals"}};
    for (const Case& c : cases) {
        ScriptedConsole sc;
        Game game;
        for (int i = 0; i < 64; ++i)
            game.position.board[i / 8][i % 8] = i < c.human_discs ? HUMAN : COMPUTER;
        game.position.disc_count = 64;
        sc.screen.locate(STATUS_ROW, 1);
        sc.screen.write("Illegal Move!          ");
        EXPECT_EQ(computer_turn_on_screen(game, sc.console), Next::main_prompt) << c.text;
        EXPECT_EQ(sc.row(MESSAGE_ROW), row_with({{c.col, c.text}})) << c.text;
        // No search: the status line and the pass rule stay as they were.
        EXPECT_EQ(sc.row(STATUS_ROW), row_with({{1, "Illegal Move!"}})) << c.text;
        EXPECT_EQ(game.engine.forfeit_check, 0) << c.text;
        EXPECT_FALSE(game.ui.message_line_dirty) << c.text;
    }
}

// 8H is the last empty square and turns 7H and 7G: the human's move fills the board and the
// computer's turn only gives the verdict.
TEST(ComputerTurnScreen, HumanMoveThatFillsTheBoardGetsTheVerdictAtOnce) {
    std::vector<std::string> picture(8, "OOOOOOOO");
    picture[6] = "XXXXXXXX";
    picture[7] = "XXXXXXX.";
    ScriptedGame s;
    s.put_position(picture, 0);
    s.run(
        "<down><down><down><down><down><down><down>"
        "<right><right><right><right><right><right><right><enter>");
    EXPECT_EQ(s.sc.row(MESSAGE_ROW), row_with({{34, "I Am Beaten"}}));
    EXPECT_EQ(s.sc.row(STATUS_ROW), row_with({}));
    EXPECT_EQ(s.sc.row(PROMPT_ROW), row_with({{1, "Select Move or Command Letter "}}));
    EXPECT_EQ(s.game.engine.forfeit_check, 0);
    EXPECT_EQ(s.game.position.disc_count, 64);
    EXPECT_EQ(s.cell(6, 7), kHuman);  // 7H turned, drawn before the verdict
}

// The tuning values a game reached stay through Restart: the new game's tables use them.
TEST(ComputerTurnScreen, RestartKeepsTheLatePhase) {
    ScriptedGame s;
    update_weight_phase(s.game.engine, 44);
    s.run("r");
    EXPECT_EQ(picture_of(s.game.position.board), start_picture());
    EXPECT_EQ(s.game.position.human_weights[0][1], 35);
    EXPECT_EQ(s.game.position.computer_weights[0][1], 800);
    EXPECT_EQ(s.game.position.human_weights[1][1], -1000);
    EXPECT_EQ(s.game.position.computer_weights[1][1], -500);
}

}  // namespace
