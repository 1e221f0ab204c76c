// The game started by something else in its process group (make, sh -c, a script), from
// an interactive shell: a Ctrl-Z stops the launcher and the game, and a stop sent from
// outside to both lets the shell take the terminal back before the game has given it
// back; a Ctrl-C ends the game and must end what ran it too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/shell_pane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Stopped, and not in the middle of a call on the terminal (its modes being set), which
// only a SIGTTOU stops.
testing::AssertionResult stopped_by_itself(pid_t pid) {
    if (!eventually("the stop", [&] { return process_state(pid) == 'T'; }))
        return testing::AssertionFailure() << "not stopped";
    const std::string call = proc_file(pid, "syscall");
    if (call.starts_with(std::to_string(SYS_ioctl) + " "))
        return testing::AssertionFailure() << "stopped in ioctl: " << call;
    return testing::AssertionSuccess();
}

// Each way of starting the game, stopped and continued again and again: the race between
// the shell and the game shows within a few tries.
TEST(Launchers, CtrlZAndFgAlwaysGiveTheTerminalBackAndBringTheGameBack) {
    E2E_NEEDS_TMUX();
    constexpr int TRIES = 6;
    for (const Launcher& launcher : LAUNCHERS) {
        SCOPED_TRACE(launcher.name);
        ShellPane shell;
        TmuxSession& tmux = shell.tmux();
        shell.write_launchers();
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run(launcher.command);
        ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
        for (int i = 0; i < TRIES; ++i) {
            SCOPED_TRACE(i);
            tmux.send_keys({"C-z"});
            ASSERT_TRUE(eventually("the terminal given back", [&] { return given_back(tmux); }))
                << tmux.capture().dump();
            // The shell's prompt on the normal screen, and Enter a new one.
            shell.run("");
            ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt after the stop"));
            shell.run("clear; fg");
            ASSERT_TRUE(tmux.wait_for("the game again", at_prompt));
            // Not stopped again: keys act.
            tmux.send_keys({"m"});
            ASSERT_TRUE(tmux.wait_for(
                "the moves marked", [](const PaneText& p) { return p.find(POSSIBLE_MOVES) > 0; }));
        }
        // The shell wins the race for certain: the launcher stops first and the shell
        // takes the terminal, and only then does the game's stop come.
        const pid_t first = children_of(tmux.pane_pid()).at(0);
        const pid_t game = descendant_running(tmux.pane_pid(), REVERSI_BINARY);
        ASSERT_GT(game, 0);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("the shell first, " + std::to_string(i));
            ASSERT_EQ(kill(first, SIGTSTP), 0);
            ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt, the game still up"));
            EXPECT_EQ(tmux.query("#{alternate_on}"), "1");
            ASSERT_EQ(kill(game, SIGTSTP), 0);
            EXPECT_TRUE(stopped_by_itself(game));
            ASSERT_TRUE(eventually("the terminal given back", [&] { return given_back(tmux); }));
            shell.run("clear; fg");
            ASSERT_TRUE(tmux.wait_for("the game again", at_prompt));
            tmux.send_keys({"m"});
            ASSERT_TRUE(tmux.wait_for(
                "the moves marked", [](const PaneText& p) { return p.find(POSSIBLE_MOVES) > 0; }));
        }
        tmux.send_keys({"q"});
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt after the game"));
        EXPECT_TRUE(given_back(tmux));
    }
}

// A script that runs the game and then something else: Ctrl-C in the game ends the
// script as well, as it would end any program of the script, and the shell's $? is 130.
// The other signals that end the game, sent from outside, end it by that signal too, as
// the script's shell reports; it then goes on, as it would after any program killed so.
TEST(Launchers, AnEndingSignalEndsTheScriptThatRanTheGame) {
    E2E_NEEDS_TMUX();
    const struct {
        const char* name;
        int signo;           // 0: Ctrl-C typed
        const char* report;  // what bash says of a program the signal killed
    } cases[] = {
        {"Ctrl-C", 0, ""}, {"SIGTERM", SIGTERM, "Terminated"}, {"SIGHUP", SIGHUP, "Hangup"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellPane shell;
        TmuxSession& tmux = shell.tmux();
        // bash waits for the game and then looks how it ended; dash would end at the
        // Ctrl-C itself, so it shows nothing.
        shell.write_program("menu", "#!/bin/bash\nreversi\necho next\n");
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run("menu");
        ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
        if (c.signo == 0) {
            tmux.send_keys({"C-c"});
        } else {
            const pid_t script = tmux.wait_for_process("/bin/bash");
            ASSERT_GT(script, 0);
            const pid_t game = descendant_running(script, REVERSI_BINARY);
            ASSERT_GT(game, 0);
            ASSERT_EQ(kill(game, c.signo), 0);
        }
        ASSERT_TRUE(shell.wait_for_prompt("the script's end"));
        shell.run("echo \"status=$?\"");
        ASSERT_TRUE(tmux.wait_for("its status", [](const PaneText& p) {
            return p.find("status=") > 0 && ShellPane::last_line(p) == "$";
        }));
        const PaneText& pane = tmux.last();
        if (c.signo == 0) {
            EXPECT_EQ(pane.row(pane.find("status=") + 1), "status=130") << pane.dump();
            EXPECT_EQ(pane.find("next"), 0) << pane.dump();
        } else {
            // The report names the script by its path, so it may wrap at any point.
            const PaneText lines = tmux.capture_lines();
            EXPECT_GT(lines.find(c.report), 0) << lines.dump();
        }
        EXPECT_TRUE(given_back(tmux));
    }
}

// A terminal found gone without the signal (the hang-up ignored, as under nohup) ends the
// game by SIGHUP all the same, as the script's shell reports.
TEST(Launchers, AGoneTerminalEndsTheGameAsAHangUp) {
    E2E_NEEDS_TMUX();
    ShellPane shell;
    TmuxSession& tmux = shell.tmux();
    const std::string report = tmux.directory() + "/report";
    shell.write_program("nohup-play", "#!/bin/bash\nexec 2>" + shell_quote(report) +
                                          "\ntrap '' HUP\nreversi\necho \"status $?\" >&2\n");
    ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
    shell.run("nohup-play");
    ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
    const pid_t game = descendant_running(tmux.pane_pid(), REVERSI_BINARY);
    ASSERT_GT(game, 0);
    tmux.hang_up();
    EXPECT_TRUE(eventually("the script's end", [&] {
        return read_file(report).find("status 129") != std::string::npos;
    })) << read_file(report);
    EXPECT_NE(read_file(report).find("Hangup"), std::string::npos) << read_file(report);
    if (!process_ended(game)) kill(game, SIGKILL);
}

}  // namespace
}  // namespace e2e
