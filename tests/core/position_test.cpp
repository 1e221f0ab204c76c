// The debug check that the in-process tests run after every step: it must find each kind
// of fault, and only where the checks asked for hold.
#include "core/position.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "support/position_checks.h"

namespace {

// The starting position, whole: counted, inside its window, its trial backup taken.
void set_start(Position& p) {
    set_starting_position(p.board);
    p.disc_count = 4;
    p.search_window = START_WINDOW;
    p.trial_backup = p.board;
}

TEST(PositionFault, FindsEachFaultOnlyWhereItsCheckHolds) {
    const ConsistencyChecks all{.trial_backup = true};
    struct Case {
        const char* name;
        std::function<void(Position&)> spoil;
        const char* fault;          // with every check on
        ConsistencyChecks passing;  // the checks that let it pass
    };
    const Case cases[] = {
        {"a whole position", [](Position&) {}, "", all},
        {"no cell code", [](Position& p) { p.board[0][0] = 3; }, "cell 1A holds code 3", {}},
        {"a negative code", [](Position& p) { p.board[7][7] = -1; }, "cell 8H holds code -1", {}},
        {"a stale count",
         [](Position& p) { p.disc_count = 5; },
         "disc_count is 5, the board holds 4",
         {.disc_count = false}},
        {"a disc outside the window",
         [](Position& p) {
             p.board[0][7] = HUMAN;
             p.trial_backup = p.board;
             p.disc_count = 5;
         },
         "disc on 1H outside the search window",
         {.search_window = false}},
        {"a window upside down",
         [](Position& p) {
             p.search_window = {5, 2, 2, 5};
         },
         "search window rows 5..2 columns 2..5 is not a window",
         {.search_window = false}},
        {"a window past the edge",
         [](Position& p) {
             p.search_window = {-2, 5, 2, 5};
         },
         "search window rows -2..5 columns 2..5 is not a window",
         {.search_window = false}},
        {"a stale trial backup",
         [](Position& p) { p.trial_backup[2][3] = HUMAN; },
         "trial_backup differs from the board on 3D",
         {}},
    };
    for (const Case& c : cases) {
        Position p;
        set_start(p);
        c.spoil(p);
        EXPECT_EQ(position_fault(p, all), c.fault) << c.name;
        const bool codes_broken = std::string_view(c.fault).starts_with("cell ");
        EXPECT_EQ(position_fault(p, c.passing) == "", !codes_broken) << c.name;
        EXPECT_EQ(position_fault(p, CELL_CODES_ONLY) == "", !codes_broken) << c.name;
    }
}

// An index off the board stops the program where it is taken, in the tests' build too.
TEST(PositionDeathTest, AnIndexOffTheBoardStops) {
#ifdef NDEBUG
    GTEST_SKIP() << "built without assert";
#endif
    Position p;
    EXPECT_DEATH(row_digit(BOARD_SIZE), "on_board");
    EXPECT_DEATH(column_letter(-1), "on_board");
    EXPECT_DEATH(square_weight(p, 0, BOARD_SIZE, HUMAN), "on_board");
}

}  // namespace
