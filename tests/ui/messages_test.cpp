// Every message as the player sees it through the next keys: a key the prompt does not
// accept leaves it, and the next accepted key erases it or not, as each message is meant to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/key_scripts.h"
#include "support/screen_rows.h"
#include "support/scripted_game.h"
#include "ui/screen_map.h"

namespace {

// Neither side can move: the only discs are the human's.
const std::vector<std::string> ONLY_HUMAN_DISCS = {
    "OOOOOOOO", "OOOOOOOO", "OO....OO", "OO....OO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO",
};
// 8H, the last empty square, turns 7H and 7G for the human.
const std::vector<std::string> ONE_SQUARE_LEFT = {
    "OOOOOOOO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO", "OOOOOOOO", "XXXXXXXX", "XXXXXXX.",
};
const std::string TO_8H =
    "<down><down><down><down><down><down><down>"
    "<right><right><right><right><right><right><right><enter>";

// Rows 21 and 22 as the player sees them, whole: a message must also cover what a longer
// earlier one left on its row.
struct Rows {
    std::string message = row_with({});
    std::string status = row_with({});
};

TEST(Messages, WhatTheNextKeysDoToThem) {
    const std::string blank = row_with({});
    const struct {
        const char* name;
        std::vector<std::string> position;  // empty: the starting position
        std::string keys;
        Rows shown;
        // Which of the two rows the next accepted key blanks.
        bool message_erased, status_erased;
    } cases[] = {
        // Erased by the next accepted key.
        {"Possible Moves", {}, "m", {row_with({{32, "Possible Moves"}}), blank}, true, false},
        {"No Moves Possibe",
         ONLY_HUMAN_DISCS,
         "m",
         {row_with({{31, "No Moves Possibe"}}), blank},
         true,
         false},
        {"Previous Position at the first prompt",
         {},
         "b",
         {row_with({{31, "Previous Position"}}), blank},
         true,
         false},
        {"Previous Position after a move and its answer",
         {},
         PLAY_3E + "b",
         {row_with({{31, "Previous Position"}}), row_with({{1, "I Move To 3F"}})},
         true,
         false},
        {"Bad File Name after a failed Load",
         {},
         "lMISSING<enter>",
         {blank, row_with({{1, "Bad File Name"}})},
         false,
         true},
        // Kept until something else is written over them.
        {"Illegal Move!", {}, "<enter>", {blank, row_with({{1, "Illegal Move!"}})}, false, false},
        {"You Must Move!",
         {},
         PLAY_3E + "f",
         {blank, row_with({{1, "You Must Move!"}})},
         false,
         false},
        {"I Move To", {}, PLAY_3E, {blank, row_with({{1, "I Move To 3F"}})}, false, false},
        {"I Cannot Move!",
         ONLY_HUMAN_DISCS,
         "f" + AFTER_REPLY,
         {blank, row_with({{1, "I Cannot Move!"}})},
         false,
         false},
        {"the verdict",
         ONE_SQUARE_LEFT,
         TO_8H,
         {row_with({{34, "I Am Beaten"}}), blank},
         false,
         false},
        // A shorter message over a longer one on the same row.
        {"Illegal Move! over You Must Move!",
         {},
         PLAY_3E + "f<enter>",
         {blank, row_with({{1, "Illegal Move!"}})},
         false,
         false},
        {"I Move To over Illegal Move! and Scanning Row:",
         {},
         "<enter>" + PLAY_3E,
         {blank, row_with({{1, "I Move To 3F"}})},
         false,
         false},
        {"I Cannot Move! over Scanning Row:",
         ONLY_HUMAN_DISCS,
         "f" + AFTER_REPLY,
         {blank, row_with({{1, "I Cannot Move!"}})},
         false,
         false},
        {"Illegal Move! over I Cannot Move!",
         ONLY_HUMAN_DISCS,
         "f" + AFTER_REPLY + "<enter>",
         {blank, row_with({{1, "Illegal Move!"}})},
         false,
         false},
        {"Bad File Name over You Must Move!",
         {},
         PLAY_3E + "flMISSING<enter>",
         {blank, row_with({{1, "Bad File Name"}})},
         false,
         true},
        {"No Moves Possibe over the verdict",
         ONE_SQUARE_LEFT,
         TO_8H + "m",
         {row_with({{31, "No Moves Possibe"}}), blank},
         true,
         false},
    };
    for (const auto& c : cases) {
        ScriptedGame g;
        if (!c.position.empty()) g.put_position(c.position, 1);
        const auto seen = g.run_then_next_keys(c.keys);
        const Rows after{c.message_erased ? blank : c.shown.message,
                         c.status_erased ? blank : c.shown.status};
        const auto expect_rows = [&](const ScriptedGame::MessageRows& seen_rows,
                                     const Rows& expected, const char* when) {
            EXPECT_EQ(seen_rows.message, expected.message) << c.name << ": row 21 " << when;
            EXPECT_EQ(seen_rows.status, expected.status) << c.name << ": row 22 " << when;
        };
        expect_rows(seen.before_arrow, c.shown, "when the keys have run");
        expect_rows(seen.before_command, c.shown, "after an arrow key");
        expect_rows(seen.after_command, after, "after the next accepted key");
        EXPECT_EQ(g.sc.printer.printouts.size(), 1u) << c.name << ": the keys did not all run";
        EXPECT_EQ(g.fault, "") << c.name;
    }
}

}  // namespace
