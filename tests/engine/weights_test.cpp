/*
 * Checks the two weight tables of a Position, one for the computer and one for the human, after
 * the engine's functions have filled them. Weighed does the usual preparation: it sets a board,
 * loads the start tuning, applies a disc count to choose the phase and builds the tables. The
 * phase lives in the EngineState and carries over from call to call, so the order of these steps
 * decides the numbers. The last test uses a marker value to see which squares each function
 * writes.
 */
#include "engine/weights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/boards.h"

namespace {

using Table = std::vector<std::vector<int>>;

// Copies the rows into vectors of int, so that a whole table can be compared with a literal one.
Table as_table(const WeightTable& w) {
    Table t;
    for (const auto& row : w) t.emplace_back(row.begin(), row.end());
    return t;
}

struct Weighed {
    Position position;
    EngineState engine;
    Weighed(const std::vector<std::string>& picture, int phase_discs = 0) {
        position.board = board_from(picture);
        // The tuning has to be in place before the phase update, which overwrites parts of it; the
        // other way round the start values would undo the phase.
        set_start_tuning(engine);
        update_weight_phase(engine, phase_discs);
        build_weights(position, engine);
    }
    int computer(int r, int c) const { return position.computer_weights[r][c]; }
    int human(int r, int c) const { return position.human_weights[r][c]; }
};

const std::vector<std::string> kEmpty(8, "........");

TEST(Weights, TablesAsFirstBuiltOnTheStartingPosition) {
    // The two tables differ only at the C-squares (-1100 and 900) and the X-squares (-1500 and
    // -2500).
    const Table computer = {
        {8000, -1100, 1000, 1000, 1000, 1000, -1100, 8000},
        {-1100, -1500, -60, -60, -60, -60, -1500, -1100},
        {1000, -60, 19, 0, 0, 19, -60, 1000},
        {1000, -60, 0, 0, 0, 0, -60, 1000},
        {1000, -60, 0, 0, 0, 0, -60, 1000},
        {1000, -60, 19, 0, 0, 19, -60, 1000},
        {-1100, -1500, -60, -60, -60, -60, -1500, -1100},
        {8000, -1100, 1000, 1000, 1000, 1000, -1100, 8000},
    };
    const Table human = {
        {8000, 900, 1000, 1000, 1000, 1000, 900, 8000},
        {900, -2500, -60, -60, -60, -60, -2500, 900},
        {1000, -60, 19, 0, 0, 19, -60, 1000},
        {1000, -60, 0, 0, 0, 0, -60, 1000},
        {1000, -60, 0, 0, 0, 0, -60, 1000},
        {1000, -60, 19, 0, 0, 19, -60, 1000},
        {900, -2500, -60, -60, -60, -60, -2500, 900},
        {8000, 900, 1000, 1000, 1000, 1000, 900, 8000},
    };
    Weighed w(start_picture());
    EXPECT_EQ(as_table(w.position.computer_weights), computer);
    EXPECT_EQ(as_table(w.position.human_weights), human);
}

TEST(Weights, PhaseSwitchesAtTurnStartCountsAndNeverGoBack) {
    struct Case {
        const char* name;
        std::vector<int> turns;  // disc counts at the start of successive computer turns
        // The penalties are kept positive here and negated in the tables, so 1500 shows up as
        // -1500 on an X-square beside an empty corner.
        int computer_c, human_c, computer_x, human_x;
    };
    // A count from 36 to 43 writes only the computer's C weight, 44 or more writes all four
    // values, and anything below 36 writes none. For {44, 40}, 44 gives 800, 35, 500 and 1000,
    // then 40 sets the first to 950 and the other three stay late.
    const Case cases[] = {
        {"opening", {4, 20, 35}, -1100, 900, 1500, 2500},
        {"middle from 36", {36}, 950, 900, 1500, 2500},
        {"middle up to 43", {43}, 950, 900, 1500, 2500},
        {"late from 44", {44}, 800, 35, 500, 1000},
        {"back below 36 keeps middle", {36, 10}, 950, 900, 1500, 2500},
        {"back below 36 keeps late", {50, 4, 30}, 800, 35, 500, 1000},
        {"late, then 36-43 again", {44, 40}, 950, 35, 500, 1000},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, since the values depend on the whole sequence of counts
        // and not on the last one alone.
        EngineState e;
        set_start_tuning(e);
        for (int n : c.turns) update_weight_phase(e, n);
        EXPECT_EQ(e.computer_c_weight, c.computer_c) << c.name;
        EXPECT_EQ(e.human_c_weight, c.human_c) << c.name;
        EXPECT_EQ(e.computer_x_penalty, c.computer_x) << c.name;
        EXPECT_EQ(e.human_x_penalty, c.human_x) << c.name;
    }
}

TEST(Weights, LateValuesAroundEmptyCornersAndZeroCentre) {
    for (int phase : {0, 36, 44}) {
        Weighed w(start_picture(), phase);
        // Only this weight changes at 36, from -1100 to 950, a change of sign; the other three
        // wait for 44.
        const int computer_c = phase >= 44 ? 800 : phase >= 36 ? 950 : -1100;
        const int human_c = phase >= 44 ? 35 : 900;
        const int computer_x = phase >= 44 ? -500 : -1500;
        const int human_x = phase >= 44 ? -1000 : -2500;
        for (const CornerGroup& g : corner_groups) {
            for (Square s : {g.c_square1, g.c_square2}) {
                EXPECT_EQ(w.computer(s.row, s.col), computer_c) << "phase " << phase;
                EXPECT_EQ(w.human(s.row, s.col), human_c) << "phase " << phase;
            }
            EXPECT_EQ(w.computer(g.x_square.row, g.x_square.col), computer_x) << "phase " << phase;
            EXPECT_EQ(w.human(g.x_square.row, g.x_square.col), human_x) << "phase " << phase;
        }
        for (int r = 2; r <= 5; ++r)
            for (int c = 2; c <= 5; ++c) {
                // The corners of the central 4x4 block, 3C, 3F, 6C and 6F, weigh 19 in all three
                // phases; the other twelve squares stay 0, occupied or not.
                const bool inner = (r == 2 || r == 5) && (c == 2 || c == 5);
                EXPECT_EQ(w.computer(r, c), inner ? 19 : 0) << r << c << " phase " << phase;
                EXPECT_EQ(w.human(r, c), inner ? 19 : 0) << r << c << " phase " << phase;
            }
    }
}

TEST(Weights, TakenCornerAndTheRingRule) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        // Zero-based, while the case names give the row number and then the column letter: 1B is
        // row 0, column 1.
        int row, col;
        int value;  // in both tables
    };
    // The ring rule gives -20 for each empty one of the three edge squares beside the square. For
    // 2B these are 1A, 2A and 3A: with only 1A taken two are empty, which gives -40; with 2A taken
    // as well, -20; with all three, 0. Which side holds a square makes no difference.
    const Case cases[] = {
        // A taken corner, by either side, makes its C-squares 2000 ...
        {"1B by a human 1A",
         {"O.......", "........", "........", "........", "........", "........", "........",
          "........"},
         0,
         1,
         2000},
        {"2A by a human 1A",
         {"O.......", "........", "........", "........", "........", "........", "........",
          "........"},
         1,
         0,
         2000},
        {"8G by a computer 8H",
         {"........", "........", "........", "........", "........", "........", "........",
          ".......X"},
         7,
         6,
         2000},
        {"7H by a computer 8H",
         {"........", "........", "........", "........", "........", "........", "........",
          ".......X"},
         6,
         7,
         2000},
        // ... and leaves its X-square to the ring rule over the edge column beside it.
        {"2B, 2A and 3A empty",
         {"O.......", "........", "........", "........", "........", "........", "........",
          "........"},
         1,
         1,
         -40},
        {"2B, 2A taken",
         {"O.......", "X.......", "........", "........", "........", "........", "........",
          "........"},
         1,
         1,
         -20},
        {"2B, 2A and 3A taken",
         {"O.......", "X.......", "O.......", "........", "........", "........", "........",
          "........"},
         1,
         1,
         0},
        {"7G, 8H taken, 6H taken",
         {"........", "........", "........", "........", "........", ".......O", "........",
          ".......X"},
         6,
         6,
         -20},
        // Ring squares on rows 2 and 7 look at the edge row.
        {"2C with 1B and 1D taken",
         {".X.O....", "........", "........", "........", "........", "........", "........",
          "........"},
         1,
         2,
         -20},
        {"7F with 8E 8F 8G taken",
         {"........", "........", "........", "........", "........", "........", "........",
          "....OXO."},
         6,
         5,
         0},
        {"7F with only 8G taken",
         {"........", "........", "........", "........", "........", "........", "........",
          "......O."},
         6,
         5,
         -40},
        {"4B with 3A 4A 5A taken",
         {"........", "........", "O.......", "X.......", "O.......", "........", "........",
          "........"},
         3,
         1,
         0},
        {"5G with 5H taken",
         {"........", "........", "........", "........", ".......X", "........", "........",
          "........"},
         4,
         6,
         -40},
    };
    for (const Case& c : cases) {
        Weighed w(c.board);
        EXPECT_EQ(w.computer(c.row, c.col), c.value) << c.name;
        EXPECT_EQ(w.human(c.row, c.col), c.value) << c.name;
    }
}

TEST(Weights, CornerEmptiedAgainGetsTheEmptyCornerValuesOfThePhase) {
    Weighed w({"O.......", "X.......", "........", "........", "........", "........", "........",
               "........"},
              44);
    // Makes sure the corner counted as taken first; otherwise the checks below could pass without
    // adjust_weights having changed anything.
    ASSERT_EQ(w.computer(0, 1), 2000);
    w.position.board[0][0] = EMPTY;
    // Runs alone, without a new build. The tuning for 44 discs is still in the engine, so the
    // C-squares go from 2000 to 800 and 35, and the X-square from -20 (2A taken, 3A empty) to -500
    // and -1000.
    adjust_weights(w.position, w.engine);
    EXPECT_EQ(w.computer(0, 1), 800);
    EXPECT_EQ(w.human(0, 1), 35);
    EXPECT_EQ(w.computer(1, 0), 800);
    EXPECT_EQ(w.computer(1, 1), -500);
    EXPECT_EQ(w.human(1, 1), -1000);
}

// adjust_weights owns only the ring, C- and X-squares; build_weights adds the corners, the
// middle edge squares and the inner corners; nothing ever writes the other central cells.
TEST(Weights, EachOperationWritesOnlyItsOwnSquares) {
    // None of the weights expected in these tests has this value, so a square that still holds it
    // was not written.
    constexpr std::int16_t kPoison = 7777;
    // The border of the 6x6 box inside the edge: 20 squares, with the four X-squares as its
    // corners.
    auto is_ring = [](int r, int c) {
        const bool in_ring_box = r >= 1 && r <= 6 && c >= 1 && c <= 6;
        return in_ring_box && (r == 1 || r == 6 || c == 1 || c == 6);
    };
    auto is_c_square = [](int r, int c) {
        for (const CornerGroup& g : corner_groups)
            for (Square s : {g.c_square1, g.c_square2})
                if (s.row == r && s.col == c) return true;
        return false;
    };
    auto is_inner = [](int r, int c) { return (r == 2 || r == 5) && (c == 2 || c == 5); };
    Position p;
    p.board = board_from(start_picture());
    EngineState e;
    set_start_tuning(e);
    for (auto* table : {&p.computer_weights, &p.human_weights})
        for (auto& row : *table) row.fill(kPoison);

    adjust_weights(p, e);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool owned = is_ring(r, c) || is_c_square(r, c);
            EXPECT_EQ(p.computer_weights[r][c] != kPoison, owned) << "adjust " << r << c;
            EXPECT_EQ(p.human_weights[r][c] != kPoison, owned) << "adjust " << r << c;
        }

    // The tables are not poisoned again, so this pass checks the two operations together: what
    // still holds the marker was written by neither. adjust_weights has to go first, because
    // build_weights also fills corners and edges and would hide what adjust_weights leaves out.
    build_weights(p, e);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool central = r >= 2 && r <= 5 && c >= 2 && c <= 5 && !is_inner(r, c);
            EXPECT_EQ(p.computer_weights[r][c] == kPoison, central) << "build " << r << c;
            EXPECT_EQ(p.human_weights[r][c] == kPoison, central) << "build " << r << c;
        }
}

}  // namespace
