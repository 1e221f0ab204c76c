// Printing from the real game in a real terminal: what the spooler starts with, and the
// keys typed while it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A stand-in lp in the pane's bin/, first on the game's PATH.
void write_lp(const TmuxSession& tmux, const std::string& script) {
    const fs::path bin = fs::path(tmux.directory()) / "bin";
    fs::create_directory(bin);
    std::ofstream(bin / "lp") << "#!/bin/sh\nd=\"${0%/*}\"\n" << script;
    fs::permissions(bin / "lp",
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

const std::string ON_PATH = "PATH=\"$PWD/bin:$PATH\"";

// lp becomes `ls`, which lists the descriptors lp has (and the one it opens itself to
// read them).
const char LISTING_LP[] =
    "cat >/dev/null\n"
    "exec ls -l /proc/self/fd >\"$d/fds\"\n";

// An lp that is no shell (a shell would clear its signal mask as it starts, whatever it
// was given): awk notes its own blocked signals, then takes the printout. It runs in the
// game's directory, so bin/ is where it lies.
const char MASK_LP[] =
    "#!/usr/bin/awk -f\n"
    "BEGIN {\n"
    "  while ((getline line < \"/proc/self/status\") > 0)\n"
    "    if (line ~ /^SigBlk:/) { split(line, field); print field[2] > \"bin/mask\" }\n"
    "  while ((getline line) > 0) {}\n"
    "}\n";

// None of the game's descriptors reach lp, the held standard error and the terminal
// among them: only its standard input (the printout), output and error. And lp starts
// with no signal blocked, whatever the game was holding off when it started lp.
TEST(Printing, LpStartsWithOnlyTheStandardDescriptorsAndNoSignalBlocked) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command(ON_PATH));
    write_lp(tmux, LISTING_LP);
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    tmux.send_keys({"p"});
    const fs::path bin = fs::path(tmux.directory()) / "bin";
    // ls writes its listing once, as it ends.
    ASSERT_TRUE(eventually("lp's listing", [&] {
        return read_file(bin / "fds").find("/fd\n") != std::string::npos;
    })) << read_file(bin / "fds");
    std::set<int> open;
    std::istringstream lines(read_file(bin / "fds"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        // The directory ls itself reads the list from.
        if (line.ends_with("/fd")) continue;
        const std::size_t number = line.rfind(' ', arrow - 1) + 1;
        open.insert(std::stoi(line.substr(number, arrow - number)));
    }
    EXPECT_EQ(open, (std::set<int>{0, 1, 2})) << read_file(bin / "fds");
    ASSERT_TRUE(tmux.wait_for("the prompt after the print", at_prompt));
    // The game holds its ending signals off while it starts lp.
    std::ofstream(bin / "lp", std::ios::trunc) << MASK_LP;
    tmux.send_keys({"p"});
    ASSERT_TRUE(eventually("lp's mask", [&] { return read_file(bin / "mask").ends_with("\n"); }));
    EXPECT_EQ(read_file(bin / "mask"), "0000000000000000\n");
    ASSERT_TRUE(tmux.wait_for("the prompt after the print", at_prompt));
    tmux.send_keys({"q"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    EXPECT_EQ(game_exit(tmux.last())->status, 0);
}

// An lp that takes the printout and then waits for the file `go`.
const char SLOW_LP[] =
    "cat >/dev/null\n"
    "echo $$ >\"$d/running\"\n"
    "while [ ! -e \"$d/go\" ]; do sleep 0.02; done\n";

// Keys typed while lp runs are not lost and not taken out of turn: once the print is
// over, Moves marks the moves (3E among them), and then a save under the name typed after it lands.
TEST(Printing, KeysTypedDuringAPrintActAfterItInOrder) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command(ON_PATH));
    write_lp(tmux, SLOW_LP);
    const fs::path bin = fs::path(tmux.directory()) / "bin";
    const fs::path saved = fs::path(tmux.directory()) / "AB.BRD";
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    tmux.send_keys({"p"});
    ASSERT_TRUE(eventually("lp running", [&] { return fs::exists(bin / "running"); }));
    tmux.send_keys({"m", "s"});
    tmux.send_text("AB");
    tmux.send_keys({"Enter"});
    // Nothing acted yet: the game is still waiting for lp.
    const PaneText during = tmux.capture();
    EXPECT_NE(square(during, 2, 4), "::") << during.dump();
    EXPECT_FALSE(save_prompt_shows(during)) << during.dump();
    EXPECT_FALSE(fs::exists(saved));
    std::ofstream(bin / "go") << "";
    ASSERT_TRUE(eventually("the game saved", [&] { return fs::exists(saved); }))
        << tmux.capture().dump();
    ASSERT_TRUE(tmux.wait_for("the marks and the prompt", [](const PaneText& p) {
        return square(p, 2, 4) == "::" && at_prompt(p);
    }));
    tmux.send_keys({"q"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    EXPECT_EQ(game_exit(tmux.last())->status, 0);
}

}  // namespace
}  // namespace e2e
