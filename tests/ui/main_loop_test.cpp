// The whole program from start-up against a scripted console.
#include "ui/main_loop.h"

#include <gtest/gtest.h>

#include "support/boards.h"
#include "support/screen_rows.h"
#include "support/scripted_console.h"
#include "support/scripted_game.h"
#include "ui/read_key.h"
#include "ui/screen_map.h"

namespace {

// Each frame row is 41 columns wide and is placed at column 19: a bar every fifth column, with
// four columns of cell between bars. Column c of the board, counted from 0, has its two glyphs at
// screen columns 21 + 5c and 22 + 5c, so the first cell is 21 to 22 and the last 56 to 57.
const std::string kFrameTop = "╔════╦════╦════╦════╦════╦════╦════╦════╗";
const std::string kSeparator = "╠════╬════╬════╬════╬════╬════╬════╬════╣";
const std::string kFrameBottom = "╚════╩════╩════╩════╩════╩════╩════╩════╝";

// A board row of the screen: digit, bars and the eight two-glyph cells.
std::string cell_row(int board_row, const std::vector<std::string>& cells) {
    // Board rows count from 0 but are labelled from 1. The digit and its blank take two columns,
    // so a row placed at column 17 puts its first bar at column 19, under the frame's corner.
    std::string line = std::to_string(board_row + 1) + " ";
    for (const auto& c : cells) line += "║ " + c + " ";
    return line + "║";
}

TEST(StartUp, FirstScreenRowByRow) {
    ScriptedGame r;
    r.run("");
    // H is the human's disc and C the computer's, as in the counts beside the board. K is the
    // cursor glyph, which covers the empty cell 1A on the first screen.
    const std::string E = "  ", H = "░░", C = "▓▓", K = "██";
    const std::vector<std::string> expected = {
        row_with({{19, "R E V E R S I   -   Discs Turned in Text"}}),
        row_with({}),
        row_with({{1, "Ver 3.0"}, {19, "  A    B    C    D    E    F    G    H"}, {72, "3-28-86"}}),
        row_with({{19, kFrameTop}}),
        row_with({{17, cell_row(0, {K, E, E, E, E, E, E, E})}}),
        row_with({{19, kSeparator}}),
        row_with({{17, cell_row(1, {E, E, E, E, E, E, E, E})}}),
        row_with({{19, kSeparator}}),
        row_with({{17, cell_row(2, {E, E, E, E, E, E, E, E})}}),
        row_with({{19, kSeparator}, {63, "60 Moves Left  "}}),
        row_with({{17, cell_row(3, {E, E, E, H, C, E, E, E})}}),
        row_with({{19, kSeparator}, {64, "░░  2 "}}),
        row_with({{17, cell_row(4, {E, E, E, C, H, E, E, E})}}),
        row_with({{19, kSeparator}, {64, "▓▓  2 "}}),
        row_with({{17, cell_row(5, {E, E, E, E, E, E, E, E})}}),
        row_with({{19, kSeparator}}),
        row_with({{17, cell_row(6, {E, E, E, E, E, E, E, E})}}),
        row_with({{19, kSeparator}}),
        row_with({{17, cell_row(7, {E, E, E, E, E, E, E, E})}}),
        row_with({{19, kFrameBottom}}),
        row_with({}),
        row_with({}),
        row_with({{1, "Select Move or Command Letter "}}),
        row_with({}),
        row_with(
            {{1,
              "<S>ave  <L>oad  <M>oves  <F>orfeit  <B>ack  <E>dit  <R>estart  <P>rint  <Q>uit"}}),
    };
    // Screen rows count from 1 and the vector from 0, hence row - 1. Board row r stands on screen
    // row 5 + 2r, because a separator follows each row but the last.
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(r.sc.row(row), expected[row - 1]) << "row " << row;
    // The title stays clear of column 80, and the state is the one of the first prompt.
    EXPECT_EQ(r.sc.screen.at(1, 80), ' ');
    const Position& p = r.game.position;
    EXPECT_EQ(picture_of(p.board), start_picture());
    EXPECT_EQ(p.previous_board, p.board);
    EXPECT_EQ(p.disc_count, 4);
    EXPECT_EQ(p.search_window, START_WINDOW);
    EXPECT_EQ(r.game.engine.forfeit_check, 0);
    EXPECT_EQ(r.game.engine.reply_scan_length, 32);
}

// The counts beside the board, drawn over whatever the last count left: the moves left
// right-aligned in two columns, the discs in the common number format.
TEST(StartUp, TheCountsBesideTheBoardStandInTheirColumns) {
    // Moves left is 64 minus all discs: 30 + 26 = 56 gives 8, and a full board of 63 + 1 gives 0.
    // Disc counts are left-aligned with a blank on either side, so a one-digit count needs one
    // more blank to cover a second digit left from before.
    const struct {
        int human, computer;
        const char *moves, *human_count, *computer_count;
    } cases[] = {
        {30, 26, " 8 Moves Left  ", "░░  30 ", "▓▓  26 "},
        {40, 15, " 9 Moves Left  ", "░░  40 ", "▓▓  15 "},
        {27, 27, "10 Moves Left  ", "░░  27 ", "▓▓  27 "},
        {63, 1, " 0 Moves Left  ", "░░  63 ", "▓▓  1  "},
        {0, 0, "64 Moves Left  ", "░░  0  ", "▓▓  0  "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> picture(8, std::string(8, '.'));
        // Fills the board row by row, human discs first. With 30 and 26, k = 29 is the last 'O' at
        // row 3, column 5, k = 30 starts the 'X' discs, and the last row stays empty.
        for (int k = 0; k < c.human + c.computer; ++k)
            picture[k / 8][k % 8] = k < c.human ? 'O' : 'X';
        ScriptedGame p;
        p.put_position(picture, 1);
        // From a screen that showed a two-digit count and wide disc counts.
        p.sc.screen.locate(10, 63);
        // With 8 moves left, a drawing that skipped the tens column instead of blanking it would
        // still read 88 here.
        p.sc.screen.write("88 Moves Left  ");
        draw_position(p.game.position, p.game.ui, p.sc.screen);
        EXPECT_EQ(p.sc.text(10, 63, 77), c.moves) << c.moves;
        EXPECT_EQ(p.sc.text(12, 64, 70), c.human_count) << c.moves;
        EXPECT_EQ(p.sc.text(14, 64, 70), c.computer_count) << c.moves;
    }
}

TEST(ReadKey, CursorBlinksBetweenTheCursorGlyphAndTheCell) {
    // The screen is sampled at every poll: the cell under the cursor changes only when a
    // half of BLINK_POLLS polls ends.
    ScriptedConsole sc;
    Game game;
    std::vector<std::pair<long, std::string>> changes;
    // The hook is set before the run so that the first poll is sampled too. A pair is added only
    // when the cell differs from the last one recorded, so the list holds the poll at which each
    // new look first appeared.
    sc.keyboard.on_poll = [&](long poll) {
        std::string cell = sc.text(5, 21, 22);
        if (changes.empty() || changes.back().second != cell) changes.emplace_back(poll, cell);
    };
    sc.keyboard.keys("<idle:2300>");
    run(game, sc.console);
    // An assertion that ends the test, because the checks below index into the list.
    ASSERT_GE(changes.size(), 5u);
    // Polls count from 1, so the cursor glyph holds for polls 1 to BLINK_POLLS and the cell's own
    // content first shows at BLINK_POLLS + 1.
    EXPECT_EQ(changes[0], (std::pair<long, std::string>{1, "██"}));
    EXPECT_EQ(changes[1], (std::pair<long, std::string>{BLINK_POLLS + 1, "  "}));
    EXPECT_EQ(changes[2], (std::pair<long, std::string>{2 * BLINK_POLLS + 1, "██"}));
    EXPECT_EQ(changes[3], (std::pair<long, std::string>{3 * BLINK_POLLS + 1, "  "}));
}

TEST(ReadKey, ArrowsStopAtTheEdges) {
    struct Case {
        const char* script;
        int row, col;
    };
    // Seven steps cross the board, so the long runs press past the edge and would show a cursor
    // that wraps round. The fourth case steps away and back, then presses once more against the
    // top and the left edge.
    const Case cases[] = {
        {"<up><left>", 0, 0},
        {"<right><right><right><right><right><right><right><right><right>", 0, 7},
        {"<down><down><down><down><down><down><down><down><down><down>", 7, 0},
        {"<down><right><up><up><left><left>", 0, 0},
        {"<f6><home><down>", 1, 0},  // other special keys are ignored
    };
    for (const Case& c : cases) {
        ScriptedGame r;
        r.run(c.script);
        EXPECT_EQ(r.game.ui.cursor_row, c.row) << c.script;
        EXPECT_EQ(r.game.ui.cursor_col, c.col) << c.script;
        // The cursor glyph stands on its new cell and nowhere else on the board.
        const int screen_row = cell_screen_row(c.row), screen_col = cell_screen_col(c.col);
        EXPECT_EQ(r.sc.text(screen_row, screen_col, screen_col + 1), "██") << c.script;
        // Looks at the left column of each cell only, so a whole two-column cursor counts once,
        // and a glyph left behind on an old cell would make the count 2.
        int blocks = 0;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                blocks +=
                    r.sc.text(cell_screen_row(i), cell_screen_col(j), cell_screen_col(j)) == "█";
        EXPECT_EQ(blocks, 1) << c.script;
    }
}

TEST(ReadKey, KeysInEitherHalfOfTheBlinkActAlike) {
    // The waits put the key at the very start, further on, just past one half of the blink and
    // just past two, so it arrives both while the glyph shows and while the cell does.
    for (int idle : {0, 100, BLINK_POLLS + 10, 2 * BLINK_POLLS + 3}) {
        ScriptedConsole sc;
        Game game;
        sc.keyboard.press(extended_key(EXTENDED_DOWN), idle);
        run(game, sc.console);
        EXPECT_EQ(game.ui.cursor_row, 1) << idle;
        // The old cell must get its content back whichever half the key came in, and the new cell
        // must show the glyph. Board rows 0 and 1 are screen rows 5 and 7.
        EXPECT_EQ(sc.text(5, 21, 22), "  ") << idle;
        EXPECT_EQ(sc.text(7, 21, 22), "██") << idle;
    }
}

TEST(PlayHumanMove, RefusedOnAnEmptySquareThatFlanksNothing) {
    ScriptedGame r;
    r.run("<enter>");
    EXPECT_EQ(r.sc.text(22, 1, 23), "Illegal Move!          ");
    EXPECT_EQ(r.sc.bells_rung(), 1);
    EXPECT_EQ(picture_of(r.game.position.board), start_picture());
    EXPECT_EQ(r.game.position.disc_count, 4);
    EXPECT_EQ(r.game.position.search_window, START_WINDOW);
    // Saved before legality was known.
    EXPECT_EQ(r.game.position.previous_board, r.game.position.board);
    // The flag stays clear after this message, in keeping with the next test but one, where an
    // accepted key leaves the message standing.
    EXPECT_FALSE(r.game.ui.status_line_dirty);
}

TEST(PlayHumanMove, RefusedOnAnOccupiedSquareKeepsThePreviousBoard) {
    ScriptedConsole sc;
    Game game;
    // Three down and three right from 1A is the square at [3][3], which holds a human disc at the
    // start.
    sc.keyboard.keys("<down><down><down><right><right><right><enter>");
    start_up(game, sc.console);
    // Set after start_up, which lays out the position, and before the first step. If the refused
    // move saved the board first, the empty corner would be copied over this marker.
    game.position.previous_board[0][0] = COMPUTER;  // a marker that must survive
    for (Next next = Next::main_prompt; next != Next::end;) next = step(game, sc.console, next);
    EXPECT_EQ(sc.text(22, 1, 23), "Illegal Move!          ");
    EXPECT_EQ(game.position.previous_board[0][0], COMPUTER);
    EXPECT_EQ(picture_of(game.position.board), start_picture());
}

TEST(PlayHumanMove, IllegalMoveMessageOutlivesTheNextKey) {
    ScriptedGame r;
    // M is an accepted command and writes its own message on row 21, yet row 22 must keep its
    // text.
    r.run("<enter>m");
    EXPECT_EQ(r.sc.text(22, 1, 13), "Illegal Move!");
}

TEST(PlayHumanMove, LegalFirstMoveTurnsAndWidensTheWindow) {
    // Stop the run just before the computer's turn begins, to see the human's move alone.
    ScriptedConsole sc;
    Game game;
    sc.keyboard.keys("<down><down><right><right><right><right><enter>");
    Next next = start_up(game, sc.console);
    while (next == Next::main_prompt) next = step(game, sc.console, next);
    // The loop also stops at Next::end, so this makes sure it stopped because the move was
    // accepted.
    ASSERT_EQ(next, Next::hand_over_to_computer);
    const Position& p = game.position;
    EXPECT_EQ(p.board[2][4], HUMAN);
    // The new disc at [2][4] and the human disc at [4][4] flank the computer's disc between them.
    // The human goes from 2 discs to 4, one placed and one turned, while the total rises only from
    // 4 to 5.
    EXPECT_EQ(p.board[3][4], HUMAN);
    EXPECT_EQ(count_cells(p.board, HUMAN), 4);
    EXPECT_EQ(p.disc_count, 5);
    // The window reaches one square beyond the discs. They now span rows 2 to 4 and columns 3 to
    // 4, which gives rows 1 to 5 and columns 2 to 5, so only the upper edge had to move.
    EXPECT_EQ(p.search_window, (SearchWindow{1, 5, 2, 5}));
    EXPECT_EQ(picture_of(p.previous_board), start_picture());
    EXPECT_EQ(p.saved_cursor_row, 2);
    EXPECT_EQ(p.saved_cursor_col, 4);
    // The prompt was erased before the move was played.
    EXPECT_EQ(sc.text(23, 1, 40), std::string(40, ' '));
}

TEST(MainPrompt, AcceptedKeysAndIgnoredOnes) {
    struct Case {
        Key key;
        bool accepted;
        char key_text;
    };
    // Letters arrive in either case and are stored as capitals, and Enter is stored as its own
    // code. '{' is the character right after 'z', so it catches a letter range that reaches one
    // too far. Digits are refused here, though the editor takes them.
    const Case cases[] = {
        {character_key('m'), true, 'M'}, {character_key('M'), true, 'M'},
        {character_key('q'), true, 'Q'}, {character_key('b'), true, 'B'},
        {character_key(13), true, 13},   {character_key('{'), false, 0},
        {character_key('1'), false, 0},  {character_key('5'), false, 0},
        {character_key('x'), false, 0},  {character_key(' '), false, 0},
        {character_key(255), false, 0},  {extended_key(59), false, 0},
    };
    for (const Case& c : cases) {
        ScriptedConsole sc;
        Game game;
        start_up(game, sc.console);
        sc.keyboard.press(c.key);
        const bool accepted = read_key(game.position, game.ui, sc.console);
        EXPECT_EQ(accepted, c.accepted) << int(c.key.code);
        if (c.accepted) {
            EXPECT_EQ(game.ui.key_text, c.key_text) << int(c.key.code);
            // On return the cell shows its own content, never the cursor glyph.
            EXPECT_EQ(sc.text(5, 21, 22), "  ");
        }
    }
}

TEST(ReadKey, EditorModeAcceptsOnlyTheFiveDigits) {
    // '0' and '6' lie just outside the digits 1 to 5. 'S' and Enter are keys for the main prompt
    // and must not get through in the editor.
    for (int code : {int('0'), int('6'), int('9'), int('S'), 13, int('3')}) {
        ScriptedConsole sc;
        Game game;
        start_up(game, sc.console);
        game.ui.editor_mode = true;
        sc.keyboard.press(character_key(static_cast<std::uint8_t>(code)));
        const bool accepted = read_key(game.position, game.ui, sc.console);
        EXPECT_EQ(accepted, code == '3') << code;
        if (accepted) {
            // The choice is kept as the number 3, not as the character '3'.
            EXPECT_EQ(game.ui.edit_choice, 3);
        }
    }
}

TEST(CommonTails, EraseRow23AndRow24UpToColumn70) {
    ScriptedGame p;
    p.sc.screen.locate(24, 1);
    // Fills all 80 columns so that the limit of the erasing shows: the ten marks in columns 71 to
    // 80 must survive.
    p.sc.screen.write(std::string(80, '#'));
    p.run("b");
    // Row 23 is never seen blank here, since the prompt is written again after the command.
    EXPECT_EQ(p.sc.row(PROMPT_ROW), row_with({{1, "Select Move or Command Letter "}}));
    EXPECT_EQ(p.sc.row(24), row_with({{71, "##########"}}));
}

// The computer's replies may depend on nothing but the keys and the position. Two separate games
// fed the same script, with a long idle wait in it, must end with equal boards and equal screens,
// messages and cursor included.
TEST(MainPrompt, SameKeysGiveTheSameGame) {
    const char* script =
        "<down><down><right><right><right><right><enter><idle:5000>"
        "<down><down><down><enter><left><enter><right><right><enter>";
    ScriptedGame a, b;
    a.run(script);
    b.run(script);
    EXPECT_EQ(a.game.position.board, b.game.position.board);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(a.sc.row(row), b.sc.row(row)) << row;
}

}  // namespace
