// Moves, Forfeit, Back and Restart as a player gives them, from start-up.
#include "ui/commands.h"

#include <gtest/gtest.h>

#include "support/boards.h"
#include "support/screen_rows.h"
#include "support/scripted_game.h"
#include "ui/main_loop.h"
#include "ui/screen_map.h"

namespace {

const std::string MUST_MOVE_ROW = row_with({{1, "You Must Move!          "}});

// Only human discs: neither side has a move, and the board is not full.
const std::vector<std::string> ONLY_HUMAN_DISCS = {
    "OOOOOOOO", "OOOOOOOO", "OO....OO", "OO....OO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO",
};

// 32 discs of each side and no empty square, so no move exists whatever the colours.
const std::vector<std::string> FULL_BOARD_PICTURE = {
    "OOOOXXXX", "OOOOXXXX", "OOOOXXXX", "OOOOXXXX", "XXXXOOOO", "XXXXOOOO", "XXXXOOOO", "XXXXOOOO",
};

int cells_of(const Board& board, Cell code) {
    return count_cells(board, code);
}

// --- Moves ---------------------------------------------------------------------------

TEST(MovesCommand, MarksTheFourOpeningMovesAndSaysSo) {
    ScriptedGame p;
    p.run("m");
    // 3E, 4F, 5C and 6D.
    Marks expected{};
    // A square's name is its row number and column letter, while the indices start at 0: 3E is
    // [2][4] and 6D is [5][3].
    expected[2][4] = expected[3][5] = expected[4][2] = expected[5][3] = 1;
    EXPECT_EQ(p.game.ui.move_marks, expected);
    for (int i = 0; i < BOARD_SIZE; ++i)
        for (int j = 0; j < BOARD_SIZE; ++j)
            if (expected[i][j]) {
                EXPECT_EQ(p.cell(i, j), "::") << i << "," << j;
            }
    EXPECT_EQ(p.sc.row(MESSAGE_ROW), row_with({{32, "Possible Moves"}}));
    EXPECT_TRUE(p.game.ui.message_line_dirty);
    EXPECT_EQ(picture_of(p.game.position.board), start_picture());
    // A board is recorded when it differs from the one before, so a single entry means that the
    // computer has not played.
    EXPECT_EQ(p.boards_at_prompt.size(), 1u) << "Moves passed the turn";
}

// The two boards lack a move for different reasons: the first has empty squares but no computer
// disc to flank, the second has no empty square at all.
TEST(MovesCommand, NoMoveMarksNothingAndKeepsTheTurn) {
    const struct {
        const char* name;
        std::vector<std::string> board;
    } cases[] = {
        {"only human discs", ONLY_HUMAN_DISCS},
        {"full board after the verdict", FULL_BOARD_PICTURE},
    };
    for (const auto& c : cases) {
        ScriptedGame p;
        p.put_position(c.board, 1);
        p.run("m");
        EXPECT_EQ(p.sc.row(MESSAGE_ROW), row_with({{31, "No Moves Possibe"}})) << c.name;
        EXPECT_EQ(p.game.ui.move_marks, Marks{}) << c.name;
        EXPECT_TRUE(p.no_marks_on_screen()) << c.name;
        EXPECT_EQ(picture_of(p.game.position.board), c.board) << c.name;
        EXPECT_EQ(p.sc.bells_rung(), 0) << c.name;
    }
}

TEST(MovesCommand, MarksSurviveARefusedMoveAndGiveWayToAPlayedOne) {
    ScriptedGame refused;
    // Enter on 1A flanks nothing: the message goes with the key, the marks stay.
    refused.run("m<enter>");
    // 3E stands for the marks here; the second game below compares its whole table with this one.
    EXPECT_EQ(refused.game.ui.move_marks[2][4], 1);
    EXPECT_EQ(refused.cell(2, 4), "::");
    EXPECT_EQ(refused.sc.row(MESSAGE_ROW), row_with({}));
    EXPECT_EQ(refused.sc.text(STATUS_ROW, 1, 13), "Illegal Move!");

    // A second M writes the same marks and the message anew.
    ScriptedGame twice;
    twice.run("m<enter>m");
    EXPECT_EQ(twice.game.ui.move_marks, refused.game.ui.move_marks);
    EXPECT_EQ(twice.sc.row(MESSAGE_ROW), row_with({{32, "Possible Moves"}}));

    ScriptedGame played;
    played.run("m" + PLAY_3E);
    EXPECT_EQ(played.game.ui.move_marks, Marks{});
    EXPECT_TRUE(played.no_marks_on_screen());
}

TEST(MovesCommand, AMarkedCellBlinksBetweenCursorAndMark) {
    ScriptedGame p;
    std::vector<std::string> seen;
    // Polls before the cursor reaches 3E are skipped, and a glyph is stored when it differs from
    // the last one.
    p.watch = [&](long) {
        if (p.game.ui.cursor_row != 2 || p.game.ui.cursor_col != 4) return;
        const std::string now = p.cell(2, 4);
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    };
    // Onto 3E, then a few blinks with no key.
    p.run("m<down><down><right><right><right><right><idle:2500>");
    // Four entries mean at least three switches, so the blink has gone both ways and not just
    // changed once on arrival.
    ASSERT_GE(seen.size(), 4u);
    for (const auto& glyph : seen) EXPECT_TRUE(glyph == "::" || glyph == "██") << glyph;
}

// --- Forfeit -------------------------------------------------------------------------

TEST(ForfeitCommand, WhileThePassIsFreeTheComputerOpens) {
    const struct {
        const char* name;
        std::string keys;
    } cases[] = {
        {"at the first prompt", "f" + AFTER_REPLY},
        {"after Restart", PLAY_3E + "rf" + AFTER_REPLY},
        {"after leaving the editor", PLAY_3E + "e5f" + AFTER_REPLY},
    };
    for (const auto& c : cases) {
        ScriptedGame p;
        p.run(c.keys);
        // Stops the test before size() - 2 can wrap round when the computer gave no answer.
        ASSERT_GE(p.boards_at_prompt.size(), 2u) << c.name;
        // The last two entries are the board as it was passed and the board after the computer's
        // move, however many came before them.
        const Board& handed = p.boards_at_prompt[p.boards_at_prompt.size() - 2];
        const Board& answered = p.boards_at_prompt.back();
        EXPECT_EQ(answered, p.game.position.board) << c.name;
        // The computer's disc and at least one turned.
        EXPECT_EQ(count_discs(answered), count_discs(handed) + 1) << c.name;
        // From the start position the total goes from 4 to 5, while the computer's own count goes
        // from 2 to at least 4: the new disc and one or more turned.
        EXPECT_GE(cells_of(answered, COMPUTER), cells_of(handed, COMPUTER) + 2) << c.name;
        EXPECT_EQ(p.sc.bells_rung(), 0) << c.name;
        EXPECT_NE(p.sc.row(STATUS_ROW), MUST_MOVE_ROW) << c.name;
        // The free pass is spent once the computer has moved.
        EXPECT_EQ(p.game.engine.forfeit_check, 1) << c.name;
    }
}

TEST(ForfeitCommand, AfterTheComputerHasMovedAPassIsRefused) {
    ScriptedGame p;
    // M afterwards: the refusal is not erased by the next key.
    p.run(PLAY_3E + "fm");
    // The start and the board after the reply, with nothing added by the refused pass or by M.
    ASSERT_EQ(p.boards_at_prompt.size(), 2u);
    const Board& after_reply = p.boards_at_prompt[1];
    // Four discs at the start, one for 3E and one for the answer.
    EXPECT_EQ(count_discs(after_reply), 6) << "the computer did not answer 3E";
    EXPECT_EQ(p.game.position.board, after_reply);
    EXPECT_EQ(p.sc.row(STATUS_ROW), MUST_MOVE_ROW);
    EXPECT_EQ(p.sc.bells_rung(), 1);
    EXPECT_EQ(p.sc.text(MESSAGE_ROW, 32, 45), "Possible Moves");
}

TEST(ForfeitCommand, WhenNeitherSideCanMovePlayGoesOn) {
    ScriptedGame p;
    // With forfeit_check at 1 the pass is no longer free; it is let through because the human has
    // no legal move.
    p.put_position(ONLY_HUMAN_DISCS, 1);
    // Two passes in a row, to show that a board with empty squares gets no verdict even when both
    // sides are stuck.
    p.run("f" + AFTER_REPLY + "f" + AFTER_REPLY);
    EXPECT_EQ(picture_of(p.game.position.board), ONLY_HUMAN_DISCS);
    EXPECT_EQ(p.sc.bells_rung(), 0);
    EXPECT_EQ(p.sc.text(STATUS_ROW, 1, 14), "I Cannot Move!");
    EXPECT_EQ(p.sc.text(PROMPT_ROW, 1, 30), "Select Move or Command Letter ");
    EXPECT_EQ(p.sc.row(MESSAGE_ROW), row_with({})) << "two passes ended the game";
}

// --- Back ----------------------------------------------------------------------------

TEST(BackCommand, TakesBackAMoveWithItsAnswer) {
    ScriptedGame p;
    p.run(PLAY_3E + "b");
    ASSERT_GE(p.boards_at_prompt.size(), 2u);
    EXPECT_EQ(count_discs(p.boards_at_prompt[1]), 6) << "the computer did not answer 3E";
    const Position& pos = p.game.position;
    EXPECT_EQ(picture_of(pos.board), start_picture());
    EXPECT_EQ(pos.disc_count, 4);
    // Back opens the window to the whole board, unlike Restart, which sets START_WINDOW.
    EXPECT_EQ(pos.search_window, WHOLE_BOARD_WINDOW);
    // The cursor returns to 3E, where it stood when the position was saved.
    EXPECT_EQ(p.game.ui.cursor_row, 2);
    EXPECT_EQ(p.game.ui.cursor_col, 4);
    EXPECT_EQ(p.sc.row(MESSAGE_ROW), row_with({{31, "Previous Position"}}));
    EXPECT_TRUE(p.game.ui.message_line_dirty);
    // 64 squares less the 4 starting discs; the counts below are 2 for each side.
    EXPECT_EQ(p.sc.text(10, 63, 77), "60 Moves Left  ");
    EXPECT_EQ(p.sc.text(12, 64, 69), "░░  2 ");
    EXPECT_EQ(p.sc.text(14, 64, 69), "▓▓  2 ");
    // The 3E disc and the turned 4E are drawn back.
    EXPECT_EQ(p.cell(3, 4), "▓▓");
}

TEST(BackCommand, RestoresWhatTheLastSaveKept) {
    // START expects the opening board, BEFORE_B the board that stood at the prompt when B was
    // pressed.
    enum Expect { START, BEFORE_B };
    const struct {
        const char* name;
        std::string keys;
        Expect board;
        int cursor_row, cursor_col;
    } cases[] = {
        {"at the first prompt", "b", START, 0, 0},
        {"twice in a row", PLAY_3E + "bb", START, 2, 4},
        // Enter on the empty 1A saves the position before it is refused.
        {"after a refused move on an empty square",
         PLAY_3E + "<up><up><left><left><left><left><enter>b", BEFORE_B, 0, 0},
    };
    for (const auto& c : cases) {
        ScriptedGame p;
        p.run(c.keys);
        // In the refused-move case Back restores the board already showing, which adds no entry,
        // so the last one is still the board after the reply.
        const Board expected =
            c.board == START ? board_from(start_picture()) : p.boards_at_prompt.back();
        EXPECT_EQ(p.game.position.board, expected) << c.name;
        if (c.board == BEFORE_B) {
            // A Back that went to the start would have recorded that board as the last entry and
            // passed the comparison above; the count of 6 rules this out.
            EXPECT_EQ(count_discs(expected), 6) << c.name;
        }
        EXPECT_EQ(p.game.ui.cursor_row, c.cursor_row) << c.name;
        EXPECT_EQ(p.game.ui.cursor_col, c.cursor_col) << c.name;
        EXPECT_EQ(p.sc.row(MESSAGE_ROW), row_with({{31, "Previous Position"}})) << c.name;
    }
}

TEST(BackCommand, AfterRestartBringsBackTheAbandonedGame) {
    ScriptedGame p;
    p.run(PLAY_3E + "rb");
    // The entries run: start, after the reply, start again after Restart, and the abandoned board
    // once Back has restored it.
    ASSERT_GE(p.boards_at_prompt.size(), 3u);
    const Board& abandoned = p.boards_at_prompt[1];
    EXPECT_EQ(p.boards_at_prompt[2], board_from(start_picture()));
    EXPECT_EQ(p.game.position.board, abandoned);
    EXPECT_EQ(count_discs(abandoned), 6);
    // Restart saved the cursor along with the board, so it comes back to 3E and not to 1A.
    EXPECT_EQ(p.game.ui.cursor_row, 2);
    EXPECT_EQ(p.game.ui.cursor_col, 4);
}

// --- Restart -------------------------------------------------------------------------

TEST(RestartCommand, StartsAfreshButKeepsTheTuning) {
    // Only 7H and 8H are empty. A human disc on 7H flanks nothing: the computer discs above it run
    // up to 1H with no human disc to close the line, and its neighbour on 7G is human already.
    const std::vector<std::string> late_game = {
        "XXXXXXXX", "XOOOOOOX", "XOXXXXOX", "XOXOOXOX",
        "XOXOOXOX", "XOXXXXOX", "XOOOOOO.", "XXXXXXX.",
    };
    ScriptedGame p;
    p.put_position(late_game, 1);
    // Four different values, so that a reset or a mix-up between any two of them would show below.
    p.game.engine.computer_c_weight = 1;
    p.game.engine.human_c_weight = 2;
    p.game.engine.computer_x_penalty = 3;
    p.game.engine.human_x_penalty = 4;
    // The verdict is written straight to the screen, to give Restart something to wipe from row
    // 21.
    p.sc.screen.locate(MESSAGE_ROW, 31);
    p.sc.screen.write("The Program Wins");
    // Enter on 7H is refused, leaving "Illegal Move!" on row 22; row 21 holds a verdict.
    p.run(
        "<down><down><down><down><down><down><right><right><right><right><right><right>"
        "<right><enter>r");
    const Game& g = p.game;
    EXPECT_EQ(picture_of(g.position.board), start_picture());
    // The abandoned board and its cursor on 7H are kept, which is what a later Back needs.
    EXPECT_EQ(picture_of(g.position.previous_board), late_game);
    EXPECT_EQ(g.position.saved_cursor_row, 6);
    EXPECT_EQ(g.position.saved_cursor_col, 7);
    EXPECT_EQ(g.position.disc_count, 4);
    EXPECT_EQ(g.position.search_window, START_WINDOW);
    // Back to 0, so the human may pass the opening move to the computer again.
    EXPECT_EQ(g.engine.forfeit_check, 0);
    EXPECT_EQ(g.ui.cursor_row, 0);
    EXPECT_EQ(g.ui.cursor_col, 0);
    EXPECT_EQ(g.engine.computer_c_weight, 1);
    EXPECT_EQ(g.engine.human_c_weight, 2);
    EXPECT_EQ(g.engine.computer_x_penalty, 3);
    EXPECT_EQ(g.engine.human_x_penalty, 4);
    EXPECT_EQ(p.sc.row(MESSAGE_ROW), row_with({}));
    EXPECT_EQ(p.sc.row(STATUS_ROW), row_with({}));
    EXPECT_EQ(p.sc.row(PROMPT_ROW), row_with({{1, "Select Move or Command Letter "}}));
    EXPECT_EQ(p.sc.text(10, 63, 77), "60 Moves Left  ");
    EXPECT_EQ(p.cell(0, 0), "██") << "the cursor blinks on 1A";
}

}  // namespace
