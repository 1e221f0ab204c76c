// Whole games from start-up against a scripted human who plays legal moves (or passes
// when it has none), with the game's invariants checked around every computer turn and
// the whole position after every step.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/scan_move.h"
#include "engine/weights.h"
#include "support/boards.h"
#include "support/key_scripts.h"
#include "support/position_checks.h"
#include "support/screen_rows.h"
#include "support/scripted_console.h"
#include "support/scripted_game.h"
#include "ui/main_loop.h"
#include "ui/screen_map.h"

namespace {

// The program's own source, counted, so a test can tell that ties were decided by it.
class CountingRandom final : public Random {
  public:
    double next_unit() override {
        ++draws;
        return inner_.next_unit();
    }
    int draws = 0;

  private:
    SeededRandom inner_{0};
};

std::vector<Square> legal_moves(const Board& board, Cell player) {
    Position scratch;
    scratch.board = board;
    scratch.disc_count = count_discs(board);
    std::vector<Square> moves;
    for (int r = 0; r < BOARD_SIZE; ++r)
        for (int c = 0; c < BOARD_SIZE; ++c)
            if (board[r][c] == EMPTY && scan_move(scratch, r, c, player, SCAN_TEST).move_legal)
                moves.push_back({static_cast<std::int8_t>(r), static_cast<std::int8_t>(c)});
    return moves;
}

Board played(const Board& board, Square s, Cell player) {
    Position scratch;
    scratch.board = board;
    scan_move(scratch, s.row, s.col, player, SCAN_PLAY);
    return scratch.board;
}

std::string arrows(int from_row, int from_col, int to_row, int to_col) {
    std::string keys;
    for (int r = from_row; r < to_row; ++r) keys += "<down>";
    for (int r = from_row; r > to_row; --r) keys += "<up>";
    for (int c = from_col; c < to_col; ++c) keys += "<right>";
    for (int c = from_col; c > to_col; --c) keys += "<left>";
    return keys;
}

// Picks one of the human's legal moves, given the move number.
using Strategy = std::function<std::size_t(const std::vector<Square>& legal, int move)>;

struct DrivenGame {
    CountingRandom random;
    ScriptedGame driver{{.random = &random}};
    ScriptedConsole& sc = driver.sc;
    Game& game = driver.game;
    std::string script;  // every key sent, to replay the game in one run
    int computer_moves = 0, computer_passes = 0;

    void check_before_computer_turn(const std::vector<Square>& computer_legal) {
        // The search window never hides a legal computer move.
        for (Square s : computer_legal)
            ASSERT_TRUE(in_search_window(game.position.search_window, s.row, s.col))
                << "legal computer move " << row_digit(s.row) << column_letter(s.col)
                << " outside the window";
    }

    void check_after_computer_turn(const Board& before, const std::vector<Square>& legal) {
        const Position& p = game.position;
        ASSERT_EQ(position_fault(p, CELL_CODES_ONLY), "");
        ASSERT_EQ(p.disc_count, count_discs(p.board));
        ASSERT_EQ(p.trial_backup, p.board);
        ASSERT_EQ(game.engine.forfeit_check, 1);
        const std::string status = sc.text(STATUS_ROW, 1, 25);
        if (legal.empty()) {
            ASSERT_EQ(status, "I Cannot Move!           ");
            ASSERT_EQ(p.board, before);
            ++computer_passes;
        } else {
            ASSERT_EQ(status.substr(0, 10), "I Move To ");
            const Square* chosen = nullptr;
            for (const Square& s : legal)
                if (status[10] == row_digit(s.row) && status[11] == column_letter(s.col))
                    chosen = &s;
            ASSERT_NE(chosen, nullptr) << "announced " << status << " is not a legal move";
            ASSERT_EQ(p.board, played(before, *chosen, COMPUTER)) << status;
            ++computer_moves;
        }
        // The tables are a function of the board and the tuning values.
        Position fresh;
        fresh.board = p.board;
        build_weights(fresh, game.engine);
        ASSERT_EQ(p.computer_weights, fresh.computer_weights);
        ASSERT_EQ(p.human_weights, fresh.human_weights);
    }

    // Plays until the board is full or neither side can move.
    void play(const Strategy& strategy) {
        ASSERT_EQ(driver.next, Next::main_prompt);
        for (int move = 0; game.position.disc_count < 64; ++move) {
            ASSERT_LT(move, 200);
            const std::vector<Square> human = legal_moves(game.position.board, HUMAN);
            std::string keys;
            if (human.empty()) {
                if (legal_moves(game.position.board, COMPUTER).empty()) return;
                keys = "f";
            } else {
                const Square s = human[strategy(human, move) % human.size()];
                keys = arrows(game.ui.cursor_row, game.ui.cursor_col, s.row, s.col) + "<enter>";
            }
            // The flash of the computer's move discards keys for 5 x 550 polls.
            keys += AFTER_REPLY;
            sc.keyboard.keys(keys);
            script += keys;
            ASSERT_EQ(driver.step(), Next::hand_over_to_computer) << driver.fault;
            const Board before = game.position.board;
            const std::vector<Square> computer = legal_moves(before, COMPUTER);
            if (game.position.disc_count == 64) {
                ASSERT_EQ(driver.step(), Next::main_prompt) << driver.fault;
                break;
            }
            check_before_computer_turn(computer);
            ASSERT_EQ(driver.step(), Next::main_prompt) << driver.fault;
            ASSERT_EQ(driver.fault, "");
            check_after_computer_turn(before, computer);
        }
        const int human_discs = count_cells(game.position.board, HUMAN);
        const char* verdict = human_discs > 32   ? "I Am Beaten"
                              : human_discs < 32 ? "The Program Wins"
                                                 : "We Are Equals";
        ASSERT_EQ(
            sc.row(MESSAGE_ROW),
            row_with({{centred_column(static_cast<int>(std::string(verdict).size())), verdict}}));
    }
};

TEST(ComputerGames, CompleteGamesKeepTheInvariants) {
    struct Case {
        const char* name;
        Strategy strategy;
    };
    auto lcg = std::make_shared<std::minstd_rand>(12345);
    const Case cases[] = {
        {"first legal move", [](const auto&, int) { return std::size_t{0}; }},
        {"last legal move", [](const auto& legal, int) { return legal.size() - 1; }},
        {"a stride through the moves",
         [](const auto&, int move) { return std::size_t(move * 7 + 3); }},
        {"seeded choice", [lcg](const auto&, int) { return std::size_t((*lcg)()); }},
    };
    int full_boards = 0;
    for (const Case& c : cases) {
        DrivenGame g;
        g.play(c.strategy);
        ASSERT_FALSE(HasFatalFailure()) << c.name;
        EXPECT_GT(g.computer_moves, 20) << c.name;
        if (g.game.position.disc_count == 64) ++full_boards;
    }
    EXPECT_GT(full_boards, 0);
}

// Same keys from start-up, same game: the driven game's keys replayed in one run each
// time give the same position and the same screen, coin draws included.
TEST(ComputerGames, SameKeysFromStartUpGiveTheSameGame) {
    DrivenGame driven;
    driven.play([](const auto&, int move) { return std::size_t(move * 5 + 1); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(driven.random.draws, 0) << "no tie was decided by the coin";

    struct Replay {
        ScriptedConsole sc;
        Game game;
    };
    Replay first, second;
    for (Replay* r : {&first, &second}) {
        r->sc.keyboard.keys(driven.script);
        run(r->game, r->sc.console);
    }
    EXPECT_EQ(first.game.position.board, driven.game.position.board);
    EXPECT_EQ(second.game.position.board, driven.game.position.board);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(first.sc.row(row), second.sc.row(row)) << "row " << row;
    EXPECT_EQ(first.sc.row(MESSAGE_ROW), driven.sc.row(MESSAGE_ROW));
}

}  // namespace
