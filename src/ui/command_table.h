// The commands of the prompt, one entry each: its letter, its word in the command bar and
// the function that runs it. The key reader, the loop and the bar are all drawn from here.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "ui/game.h"
#include "ui/next.h"

struct Command {
    // The bar shows it as "<S>ave": the command's letter is the word's first.
    std::string_view word;
    Next (*run)(Game&, Console&);
    char letter() const { return word[0]; }
};

// In the order of the command bar.
std::span<const Command> command_table();
// The command bar's text: each word with its letter in angle brackets, two blanks apart
// ("<S>ave  <L>oad"). That it fits its row is checked at compile time, beside the table.
std::string command_bar();
// The command of an upper-case letter; nullptr for any other character.
const Command* find_command(char letter);
