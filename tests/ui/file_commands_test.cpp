// Save, Load and Print as the player gives them, and the name rules.
#include "ui/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/weights.h"
#include "io/printed_board.h"
#include "io/saved_game.h"
#include "platform/files/posix_files.h"
#include "support/boards.h"
#include "support/saved_games.h"
#include "support/screen_rows.h"
#include "support/temp_dir.h"
#include "ui/file_session.h"
#include "ui/main_loop.h"
#include "ui/screen_map.h"

namespace {

// Runs the file and printer commands through scripted keys and checks both what reaches the files
// or the printer and what stays on the screen. A typed name gets its extension, then goes either
// to the console's in-memory file map or to real files in a temporary directory, which the tests
// with directories and pipes need. Tests that expect nothing to change run a second game without
// the command under test and compare state and screen rows with it. After a failure the status
// line keeps its message until the next accepted key.
const std::string BLANK_ROW = row_with({});

// --- The name ------------------------------------------------------------------

TEST(FileCommands, NameRules) {
    // A dot anywhere in the typed name stops .BRD from being added, not just one in the last part
    // of a path: "../up" stays as it is although "up" has no extension, while "dir/game" becomes
    // "dir/game.BRD". Blanks and quotes are kept.
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {
        {"GAME", "GAME.BRD"},         {"GAME.TXT", "GAME.TXT"},
        {"GAME.", "GAME."},           {"my game, \"2\"", "my game, \"2\".BRD"},
        {" lead", " lead.BRD"},       {"../up", "../up"},
        {"dir/game", "dir/game.BRD"}, {"café", "café.BRD"},
    };
    for (const auto& c : cases) EXPECT_EQ(file_name_for(c.typed), c.name) << c.typed;
}

// --- Save ------------------------------------------------------------------------

TEST(SaveCommand, WritesTheStartingPositionUnderTheNameRules) {
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {{"GAME", "GAME.BRD"}, {"GAME.TXT", "GAME.TXT"}, {"GAME.", "GAME."}};
    for (const auto& c : cases) {
        ScriptedGame s;
        s.run(std::string("s") + c.typed + "<enter>");
        // A single entry also shows that the save left no second file beside the named one.
        ASSERT_EQ(s.sc.files.files.size(), 1u) << c.typed;
        const auto& [name, bytes] = *s.sc.files.files.begin();
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(bytes.substr(0, 131), start_cell_line() + "\r\n") << c.typed;
        // The rest of the file after the 131 bytes of the first line: the time stamp line, then
        // one end-of-text byte. The time is compared literally, so this relies on the scripted
        // console giving a fixed clock.
        EXPECT_EQ(bytes.substr(131), "Position saved by Reversi at 13:05:09 on 12-22-2026\r\n\x1A");
        // No message confirms it; the prompt line and the echo of the name are erased.
        EXPECT_EQ(s.sc.row(STATUS_ROW), BLANK_ROW);
        EXPECT_EQ(s.sc.row(PROMPT_ROW), PROMPT_ROW_TEXT);
        EXPECT_EQ(s.sc.row(24), BLANK_ROW);
        EXPECT_FALSE(s.game.ui.status_line_dirty);
    }
}

TEST(SaveCommand, SecondSaveReplacesTheFirst) {
    ScriptedGame s;
    s.run("sGAME<enter>" + PLAY_3E + "sGAME<enter>");
    ASSERT_EQ(s.sc.files.files.size(), 1u);
    EXPECT_EQ(board_from_saved_game(s.sc.files.files.at("GAME.BRD")), s.game.position.board);
    // Without this check the test would also pass if the move had not been played and both saves
    // had written the starting position.
    EXPECT_NE(picture_of(s.game.position.board), start_picture());
}

TEST(FileCommands, EchoTheNameAfterThePrompt) {
    // Both commands share the echo rules and differ here just in the prompt text.
    for (const auto& [letter, prompt] :
         {std::pair{"s", "Save Filename? "}, {"l", "Load Filename? "}}) {
        ScriptedGame s;
        s.sc.keyboard.keys(std::string(letter) + "MY GAME");
        s.sc.keyboard.press_text({TextKeyKind::text, "é"});
        s.sc.keyboard.press_text({TextKeyKind::text, "€"});
        // The keys run out while the name is typed: the screen stays as it stood.
        s.run("");
        // The echo can differ from what was typed: é appears as itself, € as a question mark. No
        // <enter> was sent, so the prompt line is still showing when the keys run out.
        EXPECT_EQ(s.sc.row(PROMPT_ROW), row_with({{1, std::string(prompt) + "MY GAMEé?"}}));
    }
}

TEST(SaveCommand, LongNameScrollsInsideItsFieldAndNeverMovesTheBoard) {
    ScriptedGame reference;
    reference.run("");
    ScriptedGame s;
    const std::string typed(300, 'a');
    s.run("s" + typed + "<enter>");
    // At most 255 characters are taken.
    ASSERT_EQ(s.sc.files.files.size(), 1u);
    // Of the 300 characters typed, the last 45 are dropped. The extension is added after the cut,
    // so the file name is 255 + 4 = 259 characters long.
    EXPECT_EQ(s.sc.files.files.begin()->first, std::string(255, 'a') + ".BRD");
    for (int row : {1, 2, 3, 4, 5, 10, 19, 20, 21, 25})
        EXPECT_EQ(s.sc.row(row), reference.sc.row(row)) << "row " << row;
}

TEST(SaveCommand, UnicodeNameIsUsedAsTyped) {
    ScriptedGame s;
    s.sc.keyboard.keys("s");
    // Characters go in one at a time as text keys, since ° is more than one byte in UTF-8 and has
    // to arrive as a single key.
    for (const char* ch : {"p", "a", "r", "t", "i", "e", " ", "n", "°", "1"})
        s.sc.keyboard.press_text({TextKeyKind::text, ch});
    s.sc.keyboard.keys("<enter>");
    s.run("");
    ASSERT_EQ(s.sc.files.files.size(), 1u);
    EXPECT_EQ(s.sc.files.files.begin()->first, "partie n°1.BRD");
}

TEST(SaveCommand, FailureSaysBadFileNameAndChangesNothing) {
    ScriptedGame reference;
    reference.run("m");
    ScriptedGame s;
    // Makes the write itself fail although the name is good, so the message is the same as for a
    // name that cannot be used. The reference game gets the same m, so its marks are part of the
    // comparison.
    s.sc.files.fail_writes = true;
    s.run("msGAME<enter>");
    EXPECT_TRUE(s.sc.files.files.empty());
    EXPECT_EQ(s.sc.row(STATUS_ROW), BAD_FILE_ROW);
    EXPECT_TRUE(s.game.ui.status_line_dirty);
    EXPECT_EQ(s.sc.row(PROMPT_ROW), PROMPT_ROW_TEXT);
    EXPECT_EQ(s.sc.row(24), BLANK_ROW);
    expect_same_state(s.game, reference.game, "failed save");
    for (int row = 1; row <= 20; ++row) EXPECT_EQ(s.sc.row(row), reference.sc.row(row)) << row;

    // The message stays through an arrow key and goes with the next accepted one.
    ScriptedGame t;
    t.sc.files.fail_writes = true;
    const auto seen = t.run_then_next_keys("sGAME<enter>", STATUS_ROW);
    EXPECT_EQ(seen.before_arrow, BAD_FILE_ROW);
    EXPECT_EQ(seen.before_command, BAD_FILE_ROW);
    EXPECT_EQ(seen.after_command, BLANK_ROW);
}

TEST(SaveCommand, FailedReplaceKeepsTheEarlierFileAndLeavesNoTemporary) {
    TempDir dir;
    PosixFiles files(dir.path().string());
    dir.write("GAME.BRD", "earlier");
    // A directory already holds the target name, so a regular file cannot take its place and the
    // save fails at that point. The list of names below then proves that nothing written on the
    // way was left in the directory.
    ASSERT_EQ(mkdir(dir.file("OLD.BRD").c_str(), 0755), 0);
    ScriptedGame s({.files = &files});
    s.run("sOLD<enter>");
    EXPECT_EQ(s.sc.row(STATUS_ROW), BAD_FILE_ROW);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"GAME.BRD", "OLD.BRD"}));
    EXPECT_EQ(dir.read("GAME.BRD"), "earlier");
}

// --- Load ------------------------------------------------------------------------

TEST(LoadCommand, SaveThenLoadAfterMovesBringsThePositionBack) {
    TempDir dir;
    PosixFiles files(dir.path().string());
    ScriptedGame s({.files = &files});
    // Play, save, start again, then load what was saved.
    s.run(PLAY_3E + "sGAME<enter>" + "r" + "lGAME<enter>");
    const std::optional<Board> saved = board_from_saved_game(dir.read("GAME.BRD"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(dir.read("GAME.BRD").size(), 185u);
    const Position& p = s.game.position;
    EXPECT_EQ(p.board, *saved);
    EXPECT_NE(picture_of(p.board), start_picture());
    EXPECT_EQ(p.disc_count, count_discs(*saved));
    // The loaded discs may lie outside the window of the game that was on the board, so the search
    // starts again from the whole board.
    EXPECT_EQ(p.search_window, WHOLE_BOARD_WINDOW);
    // Set to 1 by the Load, so F is refused while the human has a legal move, unlike in a new
    // game, where it is 0.
    EXPECT_EQ(s.game.engine.forfeit_check, 1);
    // Restart kept the played position for Back; Load leaves it so.
    EXPECT_EQ(p.previous_board, *saved);
    EXPECT_EQ(s.game.ui.cursor_row, 0);
    EXPECT_EQ(s.game.ui.cursor_col, 0);
    // Weights rebuilt for the loaded position.
    Position fresh;
    fresh.board = *saved;
    fresh.search_window = WHOLE_BOARD_WINDOW;
    // A copy, so the rebuild uses the game's own tuning values without being able to alter them.
    EngineState engine = s.game.engine;
    build_weights(fresh, engine);
    EXPECT_EQ(p.computer_weights, fresh.computer_weights);
    EXPECT_EQ(p.human_weights, fresh.human_weights);
    EXPECT_EQ(s.sc.text(10, 63, 75), std::to_string(64 - p.disc_count) + " Moves Left");
    EXPECT_EQ(s.sc.row(PROMPT_ROW), PROMPT_ROW_TEXT);
    EXPECT_EQ(s.sc.row(24), BLANK_ROW);
}

TEST(LoadCommand, StartingPositionSavedAndLoadedCountsTwoAndTwo) {
    ScriptedGame s;
    // No move is played between the two commands, so the panel must come out as at start-up: 64 -
    // 4 = 60 moves left and two discs a side.
    s.run("sGAME<enter>lGAME<enter>");
    EXPECT_EQ(picture_of(s.game.position.board), start_picture());
    EXPECT_EQ(s.sc.text(10, 63, 75), "60 Moves Left");
    EXPECT_EQ(s.sc.text(12, 64, 69), "░░  2 ");
    EXPECT_EQ(s.sc.text(14, 64, 69), "▓▓  2 ");
}

TEST(LoadCommand, ClearsMarksAndTheMessageLineAndDrawsTheBoard) {
    ScriptedGame s;
    s.sc.files.files["MID.BRD"] = saved_game_bytes(board_from(MIDDLE_GAME), {});
    // Text is put straight on the message line before any key is read, and the m in the script
    // then sets marks, so the Load is tested on a screen that is not clean.
    s.sc.screen.locate(MESSAGE_ROW, 30);
    s.sc.screen.write("an old verdict");
    s.run("mlMID<enter>");
    EXPECT_EQ(s.game.ui.move_marks, Marks{});
    EXPECT_EQ(s.sc.row(MESSAGE_ROW), BLANK_ROW);
    EXPECT_EQ(s.sc.text(cell_screen_row(1), cell_screen_col(2), cell_screen_col(2) + 1), "▓▓");
    EXPECT_EQ(s.sc.text(cell_screen_row(3), cell_screen_col(3), cell_screen_col(3) + 1), "░░");
}

TEST(LoadCommand, EveryFailureLeavesTheGameAsItWas) {
    TempDir dir;
    std::string start = saved_game_bytes(board_from(start_picture()), {});
    std::string with_99 = start, with_40000 = start, with_3 = start;
    // Values are one digit and a comma, so value n starts at byte 2 * n. Byte 0 is the first
    // value, byte 2 the second and byte 126 the 64th. A bad code in the last place must be refused
    // as well, which a loader that fills the live board while it reads would notice too late.
    with_99.replace(0, 1, "99");
    with_40000.replace(2, 1, "40000");
    with_3.replace(126, 1, "3");
    // The first 126 bytes hold 63 values, one too few.
    dir.write("SHORT.BRD", start.substr(0, 2 * 63));
    dir.write("NINETY.BRD", with_99);
    dir.write("BIG.BRD", with_40000);
    dir.write("THREE.BRD", with_3);
    // All 64 values, but the last only past what Load reads.
    dir.write("FAR.BRD", start.substr(0, 2 * 63) + std::string(SAVED_GAME_READ_LIMIT, ' ') + "0,");
    dir.write("EMPTY.BRD", "");
    ASSERT_EQ(mkdir(dir.file("DIR.BRD").c_str(), 0755), 0);
    // Opening a pipe for reading normally waits for a writer, and there is none here. A Load that
    // did not guard against this would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(dir.file("PIPE.BRD").c_str(), 0644), 0);
    const char* names[] = {"MISSING", "DIR",   "PIPE", "SHORT", "NINETY",
                           "BIG",     "THREE", "FAR",  "EMPTY"};

    // The state to keep: a position of its own, a narrow window, passing still free, and
    // the marks of a Moves command.
    const auto set_up = [](ScriptedGame& s) {
        // These values differ from what a successful Load sets, which is the whole-board window
        // and a forfeit check of 1. A Load that reset them before finding the file bad would
        // therefore be caught by the state comparison.
        s.put_position(MIDDLE_GAME, 0, SearchWindow{1, 6, 1, 5});
    };
    PosixFiles reference_files(dir.path().string());
    ScriptedGame reference({.files = &reference_files});
    set_up(reference);
    reference.run("m");
    for (const char* name : names) {
        // The files object is declared before the game, which holds a pointer to it, so it is
        // destroyed after the game.
        PosixFiles files(dir.path().string());
        ScriptedGame s({.files = &files});
        set_up(s);
        // The names are typed without an extension, so .BRD is added before the file is looked up.
        s.run(std::string("ml") + name + "<enter>");
        expect_same_state(s.game, reference.game, name);
        for (int row = 1; row <= 20; ++row)
            EXPECT_EQ(s.sc.row(row), reference.sc.row(row)) << name << " row " << row;
        EXPECT_EQ(s.sc.row(STATUS_ROW), BAD_FILE_ROW) << name;
        EXPECT_TRUE(s.game.ui.status_line_dirty) << name;
        EXPECT_EQ(s.sc.row(PROMPT_ROW), PROMPT_ROW_TEXT) << name;
        EXPECT_EQ(s.sc.row(24), BLANK_ROW) << name;
    }
}

// What follows the 64 values is never read, so no file is refused for its length: a
// saved game padded as files of 128-byte records are, or to any length, and a first line
// followed by blanks or empty lines, here and past what Load reads.
TEST(LoadCommand, AFileOfAnyLengthLoadsWhenItsStartHoldsTheValues) {
    const Board middle = board_from(MIDDLE_GAME);
    const std::string game = saved_game_bytes(middle, {});
    // Keeps the newline, so the blanks or empty lines added in the cases start on a new line.
    const std::string line = game.substr(0, game.find('\n') + 1);
    // The first two sizes lie just above 65,536, one byte and one 128-byte record past it, where a
    // length kept in 16 bits would wrap round to a small number. The last case puts its padding in
    // front, so blanks before the first value have to be skipped.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"padded to 65,537 bytes", game + std::string(65537 - game.size(), '\x1A')},
        {"padded to 65,664 bytes", game + std::string(65664 - game.size(), '\x1A')},
        {"a first line and 70,000 blanks", line + std::string(70000, ' ')},
        {"a first line and 70,000 empty lines", line + std::string(70000, '\n')},
        {"padded past what Load reads", game + std::string(3 * SAVED_GAME_READ_LIMIT, '\x1A')},
        {"values past any padding's first piece", std::string(5000, ' ') + line},
    };
    // Guards the record case against edits to its size: 65,664 is 513 records of 128 bytes.
    ASSERT_EQ(cases[1].bytes.size() % 128, 0u);
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("LONG.BRD", c.bytes);
        PosixFiles files(dir.path().string());
        ScriptedGame s({.files = &files});
        s.run("lLONG<enter>");
        EXPECT_EQ(picture_of(s.game.position.board), picture_of(middle)) << c.name;
        EXPECT_EQ(s.sc.row(STATUS_ROW), BLANK_ROW) << c.name;
    }
}

// Load reads at most SAVED_GAME_READ_LIMIT bytes: 64 values whose last separator is the
// last byte it reads load, one byte later they are cut and refused, and so are values
// that start past it; the rest of the game follows them in every case.
TEST(LoadCommand, ValuesThatEndAtTheReadLimitLoadAndOneBytePastAreRefused) {
    const Board middle = board_from(MIDDLE_GAME);
    const std::string game = saved_game_bytes(middle, {});
    constexpr std::size_t CELLS_TEXT = 2 * 64;  // "v," for each cell
    // With as many blanks as the limit less 128, the values fill exactly the last 128 bytes read.
    // One more blank leaves the 64th digit as the last byte read and cuts off its comma, and a
    // value without its separator is refused, since it might have gone on.
    const struct {
        const char* name;
        std::size_t blanks;  // before the values
        bool loads;
    } cases[] = {
        {"the last comma the last byte read", SAVED_GAME_READ_LIMIT - CELLS_TEXT, true},
        {"the last comma one byte past", SAVED_GAME_READ_LIMIT - CELLS_TEXT + 1, false},
        {"the values starting at the limit", SAVED_GAME_READ_LIMIT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("EDGE.BRD", std::string(c.blanks, ' ') + game);
        PosixFiles files(dir.path().string());
        ScriptedGame s({.files = &files});
        s.run("lEDGE<enter>");
        if (c.loads) {
            EXPECT_EQ(picture_of(s.game.position.board), picture_of(middle));
            EXPECT_EQ(s.sc.row(STATUS_ROW), BLANK_ROW);
        } else {
            // A refused Load leaves the board of the new game in place.
            EXPECT_EQ(picture_of(s.game.position.board), picture_of(board_from(start_picture())));
            EXPECT_EQ(s.sc.row(STATUS_ROW), BAD_FILE_ROW);
        }
    }
}

TEST(LoadCommand, FailureMessageGoesAfterTheNextAcceptedKey) {
    ScriptedGame s;
    s.run("lMISSING<enter><right>");
    EXPECT_EQ(s.sc.row(STATUS_ROW), BAD_FILE_ROW) << "an arrow key is not accepted at the prompt";
    ScriptedGame t;
    // M writes to the message line, not the status line, so a blank status row here comes from the
    // erase and not from new text written over it.
    t.run("lMISSING<enter>m");
    EXPECT_EQ(t.sc.row(STATUS_ROW), BLANK_ROW);
    EXPECT_FALSE(t.game.ui.status_line_dirty);
}

TEST(FileCommands, EmptyNameCancelsSilently) {
    for (const char* command : {"s", "l"}) {
        ScriptedGame reference;
        reference.run("");
        ScriptedGame s;
        s.sc.files.files["GAME.BRD"] = "untouched";
        // An empty name sent through the name rules would become .BRD. With such a file present, a
        // Save would overwrite it and a Load would find text that is no saved game and report a
        // bad file, so either slip shows.
        s.sc.files.files[".BRD"] = "untouched";
        s.run(std::string(command) + "<enter>");
        EXPECT_EQ(s.sc.files.files.size(), 2u) << command;
        EXPECT_EQ(s.sc.files.files.at("GAME.BRD"), "untouched") << command;
        EXPECT_EQ(s.sc.files.files.at(".BRD"), "untouched") << command;
        EXPECT_FALSE(s.game.ui.status_line_dirty) << command;
        expect_same_state(s.game, reference.game, command);
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(s.sc.row(row), reference.sc.row(row)) << command << " row " << row;
    }
}

TEST(FileCommands, TypedThenErasedNameCancelsToo) {
    ScriptedGame s;
    // Two backspaces take away both letters, so Enter sees an empty name and must neither look for
    // a file nor report one.
    s.run("lAB<bs><bs><enter>");
    EXPECT_EQ(s.sc.row(STATUS_ROW), BLANK_ROW);
    EXPECT_EQ(s.sc.row(PROMPT_ROW), PROMPT_ROW_TEXT);
}

TEST(LoadCommand, BackAfterLoadRestoresThePositionFromBeforeTheLoad) {
    ScriptedGame s;
    s.sc.files.files["MID.BRD"] = saved_game_bytes(board_from(MIDDLE_GAME), {});
    s.run("lMID<enter>b");
    // Start-up kept the starting position for Back; Load did not replace it.
    EXPECT_EQ(picture_of(s.game.position.board), start_picture());
    EXPECT_EQ(picture_of(s.game.position.previous_board), start_picture());
}

TEST(LoadCommand, ForfeitIsRefusedAfterLoadWhileTheHumanCanMove) {
    ScriptedGame s;
    s.sc.files.files["MID.BRD"] = saved_game_bytes(board_from(MIDDLE_GAME), {});
    // At start-up a pass is still free; the Load ends that.
    ASSERT_EQ(s.game.engine.forfeit_check, 0);
    s.run("lMID<enter>f");
    EXPECT_EQ(s.sc.row(STATUS_ROW), row_with({{1, "You Must Move!          "}}));
    // A refused F must not hand the turn over, so the board is still exactly the one loaded.
    EXPECT_EQ(picture_of(s.game.position.board), MIDDLE_GAME);
}

// --- Print -----------------------------------------------------------------------

TEST(PrintCommand, SendsTheBoardAndChangesNothing) {
    ScriptedGame reference;
    reference.run("m");
    ScriptedGame s;
    s.run("mpp");
    ASSERT_EQ(s.sc.printer.printouts.size(), 2u);
    EXPECT_EQ(s.sc.printer.printouts[0], printed_board(board_from(start_picture())));
    EXPECT_EQ(s.sc.printer.printouts[1], s.sc.printer.printouts[0]);
    expect_same_state(s.game, reference.game, "print");
    // The marks stay; only the Moves message went when the next key was accepted.
    for (int row = 1; row <= 25; ++row) {
        // The reference game stops right after m and still shows its message, while here the first
        // p has already cleared it, so this row is checked on its own below.
        if (row == MESSAGE_ROW) continue;
        EXPECT_EQ(s.sc.row(row), reference.sc.row(row)) << "row " << row;
    }
    EXPECT_EQ(s.sc.row(MESSAGE_ROW), row_with({}));
    EXPECT_FALSE(s.game.ui.status_line_dirty);
}

TEST(PrintCommand, FailingPrinterSaysSoAndPlayGoesOn) {
    ScriptedGame s;
    s.sc.printer.fail = true;
    s.run("p");
    EXPECT_EQ(s.sc.row(STATUS_ROW), row_with({{1, "Printer Error               "}}));
    EXPECT_TRUE(s.game.ui.status_line_dirty);
    EXPECT_EQ(picture_of(s.game.position.board), start_picture());

    // A second game sends m after the failed print, which shows both that the error goes away and
    // that the next command still runs.
    ScriptedGame t;
    t.sc.printer.fail = true;
    t.run("pm");
    EXPECT_EQ(t.sc.row(STATUS_ROW), row_with({})) << "erased after the next accepted key";
    EXPECT_EQ(t.sc.row(MESSAGE_ROW), row_with({{32, "Possible Moves"}}));
}

}  // namespace
