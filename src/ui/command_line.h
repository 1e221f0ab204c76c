// The command line, answered before the terminal opens: --help, --version, and any
// argument the game does not take.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the command line asks for, decided before the terminal is opened: no status means
// start the game; otherwise print `out` and `err` and end with the status.
struct CommandLineReply {
    std::optional<int> status;
    std::string out, err;
};

// The game reads no options; only --help and --version are answered, and the first argument
// decides, as getopt would stop at it. A leading "--" is skipped, and nothing may follow it.
CommandLineReply command_line_reply(std::span<const std::string_view> args);

// Writes the reply for main's arguments; returns the status when the game must not start.
std::optional<int> answer_command_line(int argc, char** argv);
