/*
 * Checks the reply to the program's arguments without starting the program. A table pairs argument
 * lists with the exit status and the exact error text, and a second test looks at what --version
 * and --help print.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string_view> args;
    // No value means that the game is to start; 0 is an answered option and 2 a refused argument.
    std::optional<int> status;
    std::string err;  // empty: nothing on stderr
};

TEST(CommandLine, AnswersHelpAndVersionAndRefusesTheRest) {
    // The refusals quote the first argument that is not accepted, with each control byte, delete
    // included, shown as one question mark: "a\nb\x1b" becomes a?b?. UTF-8 bytes such as \xc3\xa9
    // pass unchanged. The backslash in ?\? keeps two question marks from being read as the start
    // of a trigraph.
    const Case cases[] = {
        {"no argument starts the game", {}, std::nullopt, ""},
        {"help", {"--help"}, 0, ""},
        {"version", {"--version"}, 0, ""},
        {"first argument decides", {"--version", "--bogus"}, 0, ""},
        {"unknown option",
         {"--bogus"},
         2,
         "reversi: unknown argument '--bogus' (see 'reversi --help')\n"},
        {"operand",
         {"foo", "--help"},
         2,
         "reversi: unknown argument 'foo' (see 'reversi --help')\n"},
        {"short option is not --help",
         {"-h"},
         2,
         "reversi: unknown argument '-h' (see 'reversi --help')\n"},
        {"end of options alone starts the game", {"--"}, std::nullopt, ""},
        {"an operand after the end of options",
         {"--", "x"},
         2,
         "reversi: unknown argument 'x' (see 'reversi --help')\n"},
        {"an option after the end of options is an operand",
         {"--", "--help"},
         2,
         "reversi: unknown argument '--help' (see 'reversi --help')\n"},
        {"empty argument", {""}, 2, "reversi: unknown argument '' (see 'reversi --help')\n"},
        {"control characters stay on one line",
         {"a\nb\x1b"},
         2,
         "reversi: unknown argument 'a?b?' (see 'reversi --help')\n"},
        {"delete, tab and the lowest control byte too",
         {"\x7f\x01x\t\x1f"},
         2,
         "reversi: unknown argument '?\?x?\?' (see 'reversi --help')\n"},
        {"bytes above the control range stay as they are",
         {" ~\xc3\xa9"},
         2,
         "reversi: unknown argument ' ~\xc3\xa9' (see 'reversi --help')\n"},
    };
    for (const Case& c : cases) {
        const CommandLineReply reply = command_line_reply(c.args);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.err, c.err) << c.name;
        // Standard output has text exactly when the status is 0. An empty optional also compares
        // unequal to 0, so starting the game must print nothing here.
        EXPECT_EQ(reply.out.empty(), c.status != 0) << c.name;
    }
}

// The manual both as installed and as it stands in the source tree.
TEST(CommandLine, VersionIsOneLineAndHelpNamesBothOptionsAndTheManual) {
    const std::vector<std::string_view> version{"--version"}, help{"--help"};
    // The version is compared whole, newline included, while the help is only searched for the
    // parts that matter, so its other wording can change freely.
    EXPECT_EQ(command_line_reply(version).out, "reversi 3.0\n");
    const std::string text = command_line_reply(help).out;
    for (const char* part :
         {"Usage: reversi", "--help", "--version", "man 6 reversi", "man -l doc/reversi.6"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

}  // namespace
