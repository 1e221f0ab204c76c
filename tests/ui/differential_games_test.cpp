// Whole games from start-up, the game against a second engine written from the rules: each
// computer answer, the position, the window, the weights and the coin draws must agree
// after every key the human gives. REVERSI_DIFFERENTIAL_GAMES sets the number of games per
// human strategy for a longer run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "support/boards.h"
#include "support/counting_random.h"
#include "support/key_scripts.h"
#include "support/reference_engine.h"
#include "support/screen_rows.h"
#include "support/scripted_game.h"

namespace {

// Plays the real game and an independent reference engine side by side and stops at the first
// difference. For each step choose() picks a human action from the reference's state, take()
// applies it to the reference and sends the matching keys to the game, and agree() compares the
// resulting states. Both sides own a generator with the same seed, so equal draw counts keep their
// tie-breaks in step. The totals gathered over all games then show that the run really reached
// passes, Backs, Restarts, full boards and wins for both sides.
enum class Strategy { first_legal, last_legal, random, best_for_human };

const char* name_of(Strategy s) {
    switch (s) {
        case Strategy::first_legal:
            return "first legal";
        case Strategy::last_legal:
            return "last legal";
        case Strategy::random:
            return "random, with passes, Back and Restart";
        case Strategy::best_for_human:
            return "the reference's best for the human";
    }
    return "?";
}

// The square has meaning for a move alone; the other kinds leave it at its default.
struct Action {
    enum Kind { move, pass, back, restart } kind = move;
    RefSquare square;
};

// At most one loop of each pair runs. From row 2, column 4 to row 0, column 1 this gives two ups
// and three lefts; equal squares give an empty string.
std::string arrows(int from_row, int from_col, RefSquare to) {
    std::string keys;
    for (int r = from_row; r < to.row; ++r) keys += "<down>";
    for (int r = from_row; r > to.row; --r) keys += "<up>";
    for (int c = from_col; c < to.col; ++c) keys += "<right>";
    for (int c = from_col; c > to.col; --c) keys += "<left>";
    return keys;
}

// Every row starts with a newline and an indent, so the text can be appended straight to a
// message.
std::string board_text(const Board& board) {
    std::string text;
    for (const std::string& row : picture_of(board)) text += "\n  " + row;
    return text;
}

// Row 2, column 4 becomes "3E". The expected status line is built from this too, so the digit must
// come first and both indices must be 0 to 7.
std::string square_name(RefSquare s) {
    return {static_cast<char>('1' + s.row), static_cast<char>('A' + s.col)};
}

// The verdicts where the player sees them: row 21, centred.
std::string verdict_row(const std::string& verdict) {
    // The columns fit (79 - length) / 2 rounded down: 11 characters give 34, 16 give 31 and 13
    // give 33.
    const int col = verdict == "I Am Beaten" ? 34 : verdict == "The Program Wins" ? 31 : 33;
    return row_with({{col, verdict}});
}

// One instance is shared by all games. Actions are counted when chosen, before either side has
// carried them out.
struct Totals {
    int games = 0, full_boards = 0, coin_draws = 0, passes = 0, backs = 0, restarts = 0;
    int wins[3] = {};  // human, computer, equal
};

class DifferentialGame {
  public:
    // Human choices have their own generator, so picking a move never uses up a coin. The two coin
    // generators must start from the same seed; seeds begin at 1 because seed - 1 is unsigned.
    DifferentialGame(Strategy strategy, unsigned seed)
        : strategy_(strategy),
          choices_(seed),
          game_random_(seed - 1),
          reference_random_(seed - 1),
          driver_({.random = &game_random_}) {
        label_ = std::string(name_of(strategy)) + ", seed " + std::to_string(seed);
    }

    // Plays until the board is full or neither side can move; false at the first
    // disagreement, which has been reported.
    bool play(Totals& totals) {
        // The start-up state is compared before any key, so a later difference can be blamed on an
        // action.
        if (!agree("at start-up", {})) return false;
        // The limit bounds a game that Back and Restart lengthen. Reaching it is not a failure,
        // and the game still counts in games.
        for (int n = 0; n < 300; ++n) {
            const bool human_can = !ref_.legal_moves(HUMAN).empty();
            const bool computer_can = !ref_.legal_moves(COMPUTER).empty();
            // With neither side able to move and forfeit_check at 0, one pass is still played so
            // that the computer's "I Cannot Move!" is compared; that turn sets the flag to 1 and
            // the loop ends.
            if (ref_.discs() == 64 || (!human_can && !computer_can && ref_.forfeit_check == 1))
                break;
            const Action action = choose();
            totals.passes += action.kind == Action::pass;
            totals.backs += action.kind == Action::back;
            totals.restarts += action.kind == Action::restart;
            if (!take(action, totals)) return false;
        }
        ++totals.games;
        if (ref_.discs() == 64) {
            ++totals.full_boards;
            // The turn is asked for again just to read its verdict. Nothing is compared
            // afterwards, so it cannot put the two sides out of step.
            const std::string v = ref_.computer_turn(reference_random_).verdict;
            ++totals.wins[v == "I Am Beaten" ? 0 : v == "The Program Wins" ? 1 : 2];
        }
        return true;
    }

  private:
    Action choose() {
        const std::vector<RefSquare> legal = ref_.legal_moves(HUMAN);
        // This comes before the strategies because front(), back() and the modulo below all need a
        // non-empty list.
        if (legal.empty()) return {Action::pass, {}};
        switch (strategy_) {
            case Strategy::first_legal:
                return {Action::move, legal.front()};
            case Strategy::last_legal:
                return {Action::move, legal.back()};
            case Strategy::best_for_human: {
                RefSquare best = legal.front();
                // The strict comparison keeps the earliest of equal scores: with 5, 8, 8 the
                // second square is chosen.
                for (RefSquare s : legal)
                    if (ref_.human_score(s) > ref_.human_score(best)) best = s;
                return {Action::move, best};
            }
            case Strategy::random:
                break;
        }
        // Now and then a pass at will (while the rules allow one), a Back or a Restart, so
        // that the window is also reset and the computer sometimes opens.
        const unsigned roll = choices_() % 100;
        // While the pass is free, rolls 0 to 29 end here, so a Back can be chosen only once
        // forfeit_check is no longer 0.
        if (ref_.forfeit_check == 0 && roll < 30) return {Action::pass, {}};
        // The limits of three Backs and one Restart per game keep it moving towards an end; once
        // they are spent, the same rolls fall through to an ordinary move.
        if (roll < 4 && backs_ < 3) {
            ++backs_;
            return {Action::back, {}};
        }
        if (roll == 99 && restarts_ < 1) {
            ++restarts_;
            return {Action::restart, {}};
        }
        return {Action::move, legal[choices_() % legal.size()]};
    }

    bool take(const Action& action, Totals& totals) {
        Game& game = driver_.game;
        std::string keys, what;
        bool reference_turn = false;
        switch (action.kind) {
            case Action::move:
                what = "the human's move " + square_name(action.square);
                // The arrows start from the game's real cursor, which Back and Restart also move,
                // so it is read afresh for every move.
                keys = arrows(game.ui.cursor_row, game.ui.cursor_col, action.square) + "<enter>" +
                       AFTER_REPLY;
                // The reference says whether the computer is due a turn; that is held against the
                // hand-over seen in the game below.
                reference_turn = ref_.human_move(action.square);
                break;
            case Action::pass:
                what = "a pass";
                keys = "f" + AFTER_REPLY;
                reference_turn = ref_.forfeit_allowed();
                break;
            case Action::back:
                what = "Back";
                keys = "b";
                ref_.back();
                break;
            case Action::restart:
                what = "Restart";
                keys = "r";
                // The cursor must be read before "r" is sent, since the restart puts it back on
                // 1A.
                ref_.restart({game.ui.cursor_row, game.ui.cursor_col});
                break;
        }
        ++actions_;
        what += " (action " + std::to_string(actions_) + ")";

        // Copied after the human's action and before the computer's answer, so failure messages
        // show the position the computer had to search.
        const Board before = ref_.board;
        RefTurn turn;
        // With no turn due, the result keeps its defaults, and the checks below then expect no
        // draws and no announcement.
        if (reference_turn) turn = ref_.computer_turn(reference_random_);
        totals.coin_draws += turn.coin_draws;

        const int draws_before = game_random_.draws;
        driver_.sc.keyboard.keys(keys);
        bool handed_over = false;
        for (int steps = 0; steps < 10; ++steps) {
            // Looked at before each step, because step() replaces next. A normal move takes two
            // rounds: the prompt hands over, then the computer's turn returns to the prompt. The
            // limit of 10 stops a game that never gets back there.
            handed_over |= driver_.next == Next::hand_over_to_computer;
            driver_.step();
            if (driver_.next == Next::main_prompt || !driver_.fault.empty()) break;
        }
        if (!driver_.fault.empty()) return report(what, "the game's own check: " + driver_.fault);
        if (handed_over != reference_turn)
            return report(what, handed_over ? "the game gave the computer a turn, the rules not"
                                            : "the rules give the computer a turn, the game not");
        // A different count would leave the generators at different places, and every later tie
        // could then differ for a reason far from its cause.
        if (game_random_.draws - draws_before != turn.coin_draws)
            return report(what, "coin draws: game " +
                                    std::to_string(game_random_.draws - draws_before) + ", rules " +
                                    std::to_string(turn.coin_draws) + " on the position" +
                                    board_text(before));
        // On a full board there is a verdict but no search, and row 22 keeps its older text, so it
        // is compared only after a search.
        if (turn.searched) {
            const std::string said = turn.moved ? "I Move To " + square_name(turn.square)
                                                : std::string("I Cannot Move!");
            if (driver_.sc.row(22) != row_with({{1, said}}))
                return report(what, "row 22 reads \"" + driver_.sc.row(22) +
                                        "\", the rules say \"" + said + "\" on the position" +
                                        board_text(before));
        }
        if (!turn.verdict.empty() && driver_.sc.row(21) != verdict_row(turn.verdict))
            return report(what, "row 21 reads \"" + driver_.sc.row(21) + "\", the verdict is " +
                                    turn.verdict);
        return agree(what, before);
    }

    // The whole state the rules define, compared at the prompt.
    bool agree(const std::string& what, const Board& before) {
        const Game& game = driver_.game;
        const Position& p = game.position;
        // The board is compared first and the tuning values before the weights: the weights are
        // derived from both, so the report names the cause and not its effects.
        if (p.board != ref_.board)
            return report(what, "the game's board" + board_text(p.board) + "\nthe rules'" +
                                    board_text(ref_.board) + "\nfrom" + board_text(before));
        const SearchWindow& w = p.search_window;
        if (w.top != ref_.window.top || w.bottom != ref_.window.bottom ||
            w.left != ref_.window.left || w.right != ref_.window.right)
            return report(what, "search window");
        if (game.engine.forfeit_check != ref_.forfeit_check) return report(what, "forfeit_check");
        const EngineState& e = game.engine;
        if (e.computer_c_weight != ref_.tuning.computer_c ||
            e.human_c_weight != ref_.tuning.human_c ||
            e.computer_x_penalty != ref_.tuning.computer_x ||
            e.human_x_penalty != ref_.tuning.human_x)
            return report(what, "tuning values");
        const RefTable computer = ref_.weights(COMPUTER), human = ref_.weights(HUMAN);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                if (p.computer_weights[r][c] != computer[r][c])
                    return report(what, "computer weight of " + square_name({r, c}) + ": game " +
                                            std::to_string(p.computer_weights[r][c]) + ", rules " +
                                            std::to_string(computer[r][c]));
                if (p.human_weights[r][c] != human[r][c])
                    return report(what, "human weight of " + square_name({r, c}) + ": game " +
                                            std::to_string(p.human_weights[r][c]) + ", rules " +
                                            std::to_string(human[r][c]));
            }
        return true;
    }

    // ADD_FAILURE records the failure without leaving the function; the constant false lets
    // callers report and stop in one return statement.
    bool report(const std::string& what, const std::string& fault) {
        ADD_FAILURE() << label_ << ", after " << what << ": " << fault;
        return false;
    }

    Strategy strategy_;
    std::minstd_rand choices_;
    // Members are initialised in declaration order and driver_ keeps a pointer to this generator,
    // so it must stay declared above driver_. A copied object would still point at the generator
    // of the original.
    CountingRandom game_random_;
    SeededRandom reference_random_;
    ScriptedGame driver_;
    ReferenceGame ref_;
    std::string label_;
    int actions_ = 0, backs_ = 0, restarts_ = 0;
};

int games_per_strategy() {
    const char* text = std::getenv("REVERSI_DIFFERENTIAL_GAMES");
    // An unset variable, text that is not a number, zero and negative values all end up as 25
    // games.
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 25;
}

TEST(DifferentialGames, TheGameAnswersAsTheRulesDo) {
    Totals totals;
    const int games = games_per_strategy();
    // With the default of 25 this makes 100 games.
    for (Strategy s : {Strategy::first_legal, Strategy::last_legal, Strategy::random,
                       Strategy::best_for_human}) {
        // Seed 1 gives the coins the program's own seed 0; the fixed strategies differ from
        // game to game only by the coins.
        for (int seed = 1; seed <= games; ++seed) {
            DifferentialGame g(s, static_cast<unsigned>(seed));
            // The failure is already recorded, so the remaining games, the coverage checks and the
            // summary are skipped.
            if (!g.play(totals)) return;
        }
    }
    // The games reached what they are meant to try.
    EXPECT_GT(totals.full_boards, 0);
    // Without these a run that never met a tie, pass, Back or Restart would pass while comparing
    // little.
    EXPECT_GT(totals.coin_draws, 0);
    EXPECT_GT(totals.passes, 0);
    EXPECT_GT(totals.backs, 0);
    EXPECT_GT(totals.restarts, 0);
    EXPECT_GT(totals.wins[0], 0) << "no game won by the human";
    EXPECT_GT(totals.wins[1], 0) << "no game won by the computer";
    std::ostringstream summary;
    summary << totals.games << " games, " << totals.full_boards << " full boards, "
            << totals.coin_draws << " coin draws, " << totals.passes << " passes, " << totals.backs
            << " backs, " << totals.restarts << " restarts; won by the human " << totals.wins[0]
            << ", by the computer " << totals.wins[1] << ", equal " << totals.wins[2];
    // The property goes into the test report and the same line to the console, so a longer run
    // shows what it covered.
    RecordProperty("summary", summary.str());
    std::cout << summary.str() << "\n";
}

}  // namespace
