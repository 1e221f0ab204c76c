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

TEST(Messages, WhatTheNextKeysDoToThem) {
    const struct {
        const char* name;
        std::vector<std::string> position;  // empty: the starting position
        std::string keys;
        int row;
        std::string shown;
        bool erased_by_next_command;
    } cases[] = {
        // Erased by the next accepted key.
        {"Possible Moves", {}, "m", MESSAGE_ROW, row_with({{32, "Possible Moves"}}), true},
        {"No Moves Possibe", ONLY_HUMAN_DISCS, "m", MESSAGE_ROW,
         row_with({{31, "No Moves Possibe"}}), true},
        {"Previous Position at the first prompt",
         {},
         "b",
         MESSAGE_ROW,
         row_with({{31, "Previous Position"}}),
         true},
        {"Previous Position after a move and its answer",
         {},
         PLAY_3E + "b",
         MESSAGE_ROW,
         row_with({{31, "Previous Position"}}),
         true},
        {"Bad File Name after a failed Load",
         {},
         "lMISSING<enter>",
         STATUS_ROW,
         row_with({{1, "Bad File Name               "}}),
         true},
        // Kept until something else is written over them.
        {"Illegal Move!",
         {},
         "<enter>",
         STATUS_ROW,
         row_with({{1, "Illegal Move!          "}}),
         false},
        {"You Must Move!",
         {},
         PLAY_3E + "f",
         STATUS_ROW,
         row_with({{1, "You Must Move!          "}}),
         false},
        {"I Move To", {}, PLAY_3E, STATUS_ROW, row_with({{1, "I Move To 3F"}}), false},
        {"I Cannot Move!", ONLY_HUMAN_DISCS, "f" + AFTER_REPLY, STATUS_ROW,
         row_with({{1, "I Cannot Move!"}}), false},
        {"the verdict", ONE_SQUARE_LEFT, TO_8H, MESSAGE_ROW, row_with({{34, "I Am Beaten"}}),
         false},
    };
    for (const auto& c : cases) {
        ScriptedGame g;
        if (!c.position.empty()) g.put_position(c.position, 1);
        const auto seen = g.run_then_next_keys(c.keys, c.row);
        EXPECT_EQ(seen.before_arrow, c.shown) << c.name;
        EXPECT_EQ(seen.before_command, c.shown) << c.name << ": gone with an arrow key";
        EXPECT_EQ(seen.after_command, c.erased_by_next_command ? row_with({}) : c.shown)
            << c.name << ": after the next accepted key";
        EXPECT_EQ(g.sc.printer.printouts.size(), 1u) << c.name << ": the keys did not all run";
        EXPECT_EQ(g.fault, "") << c.name;
    }
}

}  // namespace
