#include "engine/computer_turn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scan_move.h"
#include "support/boards.h"
#include "support/scripted_console.h"

namespace {

// Writes down what a turn reports, in order.
struct Recorder final : TurnObserver {
    std::vector<std::string> events;
    void on_search_start() override { events.push_back("start"); }
    void on_scanning_row(int row) override { events.push_back("row " + std::to_string(row)); }
    void on_search_end() override { events.push_back("end"); }
    void on_move(int row, int col) override {
        events.push_back(std::string("move ") + row_digit(row) + column_letter(col));
    }
    void on_cannot_move() override { events.push_back("cannot"); }
    void on_position_changed() override { events.push_back("redraw"); }
    void on_verdict(Verdict v) override {
        events.push_back(v == Verdict::human_wins      ? "human wins"
                         : v == Verdict::computer_wins ? "computer wins"
                                                       : "equals");
    }
};

std::vector<std::string> search_events(const std::string& after) {
    std::vector<std::string> e = {"start"};
    for (int r = 0; r < 8; ++r) e.push_back("row " + std::to_string(r));
    e.push_back("end");
    e.push_back(after);
    e.push_back("redraw");
    return e;
}

// A position as Load leaves it (whole-board window), weights built with start values.
struct Turn {
    Position position;
    EngineState engine;
    Recorder recorder;

    explicit Turn(const std::vector<std::string>& picture,
                  SearchWindow window = WHOLE_BOARD_WINDOW) {
        position.board = board_from(picture);
        position.disc_count = count_discs(position.board);
        position.search_window = window;
        set_start_tuning(engine);
        build_weights(position, engine);
    }
    // Hand-made tables for the choice rules: everything 0 but what the case sets.
    void zero_weights() {
        for (auto& row : position.computer_weights) row.fill(0);
        for (auto& row : position.human_weights) row.fill(0);
    }
    TurnResult play(Random& random) { return computer_turn(position, engine, random, recorder); }
    Choice search(Random& random) {
        save_trial_backup(position);
        return search_best_move(position, engine, random, recorder);
    }
    std::string played() const {
        return recorder.events.size() > 10 ? recorder.events[10] : std::string("none");
    }
};

std::vector<std::string> full_board(int human_discs) {
    std::vector<std::string> rows(8, std::string(8, 'X'));
    for (int i = 0; i < human_discs; ++i) rows[i / 8][i % 8] = 'O';
    return rows;
}

TEST(RandomPick, FloorOfTwiceTheDrawPlusOne) {
    const std::pair<double, int> cases[] = {{0.0, 1}, {0.4999, 1}, {0.5, 2}, {0.9999, 2}};
    for (auto [r, expected] : cases) {
        ScriptedRandom random({r});
        EXPECT_EQ(random_pick(random, 2), expected) << r;
    }
}

TEST(ComputerTurn, AnswersTheOpeningMovesOnTheInnerCorner) {
    struct Case {
        const char* name;
        int human_row, human_col, row, col;
    };
    const Case cases[] = {{"3E -> 3F", 2, 4, 2, 5}, {"5C -> 6C", 4, 2, 5, 2}};
    for (const Case& c : cases) {
        Turn t(start_picture(), START_WINDOW);
        ASSERT_TRUE(scan_move(t.position, c.human_row, c.human_col, HUMAN, SCAN_PLAY).move_legal);
        ++t.position.disc_count;
        widen_search_window(t.position.search_window, c.human_row, c.human_col);
        adjust_weights(t.position, t.engine);
        SeededRandom random(0);
        const TurnResult r = t.play(random);
        EXPECT_EQ(r.choice.row, c.row) << c.name;
        EXPECT_EQ(r.choice.col, c.col) << c.name;
        // 2 x 20 for the turned disc plus the inner corner's 19; no reply in the window.
        EXPECT_EQ(r.choice.best_score, 59) << c.name;
        EXPECT_EQ(t.position.board[c.row][c.col], COMPUTER) << c.name;
        EXPECT_EQ(t.position.disc_count, 6) << c.name;
        EXPECT_EQ(t.position.trial_backup, t.position.board) << c.name;
        EXPECT_EQ(t.engine.forfeit_check, 1) << c.name;
        // Every row is reported, also those outside the window.
        EXPECT_EQ(t.recorder.events,
                  search_events(std::string("move ") + row_digit(c.row) + column_letter(c.col)))
            << c.name;
    }
}

// After a pass at the start the four legal moves 3D, 4C, 5F, 6E all net 40 - 59; the first
// is accepted outright, each later one replaces it on a draw of 1.
TEST(ComputerTurn, EqualCandidatesAreDecidedByTheCoin) {
    struct Case {
        std::vector<double> draws;
        const char* played;
    };
    const Case cases[] = {
        {{0.7}, "move 3D"},
        {{0.2}, "move 6E"},
        {{0.2, 0.7, 0.7}, "move 4C"},
        {{0.7, 0.2, 0.7}, "move 5F"},
    };
    for (const Case& c : cases) {
        Turn t(start_picture(), START_WINDOW);
        ScriptedRandom random(c.draws);
        const TurnResult r = t.play(random);
        EXPECT_EQ(t.played(), c.played) << c.played;
        EXPECT_EQ(random.draws, 3) << c.played;
        EXPECT_EQ(r.choice.best_score, 40 - 59) << c.played;
    }
}

// The computer's only move (1D) lets the human take 1A turning three discs: with the
// hand-made tables that nets 40 - (2 x 3 x 1020 + 32000), far below -32767.
TEST(ComputerTurn, FirstLegalCandidateIsAcceptedHoweverLowItNets) {
    Turn t({".XO.O...", "........", "........", "........", "........", "........", "........",
            "........"});
    t.zero_weights();
    t.position.human_weights[0][0] = 32000;
    for (int c = 1; c <= 3; ++c) t.position.human_weights[0][c] = 1000;
    ScriptedRandom random({0.9});
    const Choice choice = t.search(random);
    EXPECT_EQ(choice.row, 0);
    EXPECT_EQ(choice.col, 3);
    EXPECT_EQ(choice.best_score, 40 - 38120);
    EXPECT_EQ(random.draws, 0);
}

// Candidates 1B, 1F and 6D in this order. 1B is answered only by the human's 1A, and 1F
// only by 1G; 6D has no reply.
TEST(ComputerTurn, NegativeRepliesAndTheOwnScoreCheck) {
    struct Case {
        const char* name;
        std::int16_t own_1b, own_1f, own_6d, reply_1a, reply_1g;  // weights of those squares
        int row, col, best_score;
    };
    const Case cases[] = {
        // 1B nets 100 + 380 but records its own 100, so 6D (300) beats it afterwards.
        {"a reply below 0 is not subtracted", 60, -1000, 260, -500, 0, 5, 3, 300},
        // 1F (own -10) is below the 100 recorded and gets no reply scan, although its
        // reply of 120 - 5000 would net it far above.
        {"own below the recorded score drops", 60, -50, -2000, -500, -5000, 0, 1, 100},
    };
    for (const Case& c : cases) {
        Turn t({"..OXO...", "........", "........", "........", "........", "....OX..", "........",
                "........"});
        t.zero_weights();
        t.position.computer_weights[0][1] = c.own_1b;  // own 40 + this
        t.position.computer_weights[0][5] = c.own_1f;
        t.position.computer_weights[5][3] = c.own_6d;
        t.position.human_weights[0][0] = c.reply_1a;  // reply 2 x 3 x 20 + this
        t.position.human_weights[0][6] = c.reply_1g;
        ScriptedRandom random({0.9});
        const Choice choice = t.search(random);
        EXPECT_EQ(choice.row, c.row) << c.name;
        EXPECT_EQ(choice.col, c.col) << c.name;
        EXPECT_EQ(choice.best_score, c.best_score) << c.name;
    }
}

// The only computer move is 8B (own 40); the human can answer with 1A (the corner) and 5H
// (9000, looked at much later). A corner reply above 5000 ends the scan before 5H.
TEST(ComputerTurn, ReplyScanEndsAfterTheCornersOnACornerAbove5000) {
    struct Case {
        int corner_reply, best_score;
    };
    const Case cases[] = {{6000, 40 - 6000}, {5001, 40 - 5001}, {5000, 40 - 9000}};
    for (const Case& c : cases) {
        Turn t({".XOOOOOO", "........", "........", "........", "OOOOOOX.", "........", "........",
                "..OX...."});
        t.zero_weights();
        t.position.human_weights[0][0] = static_cast<std::int16_t>(c.corner_reply - 40);
        t.position.human_weights[4][7] = 9000 - 40;
        ScriptedRandom random({0.9});
        const Choice choice = t.search(random);
        EXPECT_EQ(choice.row, 7) << c.corner_reply;
        EXPECT_EQ(choice.col, 1) << c.corner_reply;
        EXPECT_EQ(choice.best_score, c.best_score) << c.corner_reply;
    }
}

TEST(ComputerTurn, CannotMoveLeavesThePositionAsItWas) {
    // The computer's disc on 1A flanks nothing anywhere.
    Turn t({"X.......", "........", "...OO...", "...OO...", "........", "........", "........",
            ".......O"});
    const Board before = t.position.board;
    SeededRandom random(0);
    const TurnResult r = t.play(random);
    EXPECT_TRUE(r.searched);
    EXPECT_FALSE(r.choice.found());
    EXPECT_EQ(t.position.board, before);
    EXPECT_EQ(t.position.trial_backup, before);
    EXPECT_EQ(t.position.disc_count, 6);
    EXPECT_EQ(t.engine.forfeit_check, 1);
    EXPECT_EQ(t.recorder.events, search_events("cannot"));
    EXPECT_FALSE(r.verdict.has_value());
}

TEST(ComputerTurn, FullBoardGivesTheVerdictWithoutSearching) {
    struct Case {
        int human_discs;
        Verdict verdict;
        const char* event;
    };
    const Case cases[] = {{33, Verdict::human_wins, "human wins"},
                          {31, Verdict::computer_wins, "computer wins"},
                          {32, Verdict::equals, "equals"}};
    for (const Case& c : cases) {
        Turn t(full_board(c.human_discs));
        const Board before = t.position.board;
        ScriptedRandom random({0.9});
        const TurnResult r = t.play(random);
        EXPECT_FALSE(r.searched) << c.event;
        EXPECT_EQ(r.verdict, c.verdict) << c.event;
        EXPECT_EQ(t.recorder.events, std::vector<std::string>{c.event}) << c.event;
        EXPECT_EQ(t.engine.forfeit_check, 0) << c.event;
        EXPECT_EQ(t.position.board, before) << c.event;
    }
}

TEST(ComputerTurn, MoveThatFillsTheBoardEndsTheGame) {
    std::vector<std::string> picture = full_board(20);
    picture[7][7] = '.';
    picture[7][6] = 'O';
    picture[7][5] = 'X';  // 8H flanks 8G
    Turn t(picture);
    ASSERT_EQ(t.position.disc_count, 63);
    SeededRandom random(0);
    const TurnResult r = t.play(random);
    std::vector<std::string> expected = search_events("move 8H");
    expected.push_back("computer wins");
    EXPECT_EQ(t.recorder.events, expected);
    EXPECT_EQ(r.verdict, Verdict::computer_wins);
    EXPECT_EQ(t.position.disc_count, 64);
    EXPECT_EQ(t.position.board[7][6], COMPUTER);
}

// The phase follows the count the turn began with, not the one its own move leaves, and
// the tables show it from the end of the same turn.
TEST(ComputerTurn, PhaseFollowsTheDiscCountAtTheStartOfTheTurn) {
    struct Case {
        const char* row6;
        int discs, computer_c;
    };
    const Case cases[] = {{"OOO.....", 35, -1100}, {"OOOO....", 36, 950}};
    for (const Case& c : cases) {
        Turn t({"........", "........", "XOOOOOOO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO", c.row6,
                "........"});
        ASSERT_EQ(t.position.disc_count, c.discs);
        SeededRandom random(0);
        const TurnResult r = t.play(random);
        ASSERT_TRUE(r.choice.found()) << c.discs;
        EXPECT_GE(t.position.disc_count, 36) << c.discs;
        EXPECT_EQ(t.engine.computer_c_weight, c.computer_c) << c.discs;
        EXPECT_EQ(t.position.computer_weights[0][1], c.computer_c) << c.discs;
    }
}

}  // namespace
