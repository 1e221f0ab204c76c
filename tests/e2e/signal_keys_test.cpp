// The keys the terminal's driver turns into signals (Ctrl-C, Ctrl-\, Ctrl-Z, or whatever
// stty made them) are read by the game while it holds the terminal: it gives the terminal
// back first and then sends the signal, so that a launcher stopped or ended by it finds
// the terminal as its shell left it, however slow the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "e2e/shell_pane.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// An lp that takes the printout, says so (the file `lp-started` in the game's directory),
// and hangs.
constexpr std::string_view HANGING_LP = "#!/bin/sh\ncat >/dev/null\n: >lp-started\nexec sleep 30\n";

void write_hanging_lp(const fs::path& directory) {
    std::ofstream(directory / "lp") << HANGING_LP;
    fs::permissions(directory / "lp", fs::perms::owner_all);
}

// Each place the game waits, reached from the first prompt.
struct Place {
    const char* name;
    std::function<testing::AssertionResult(TmuxSession&)> reach;
};

const Place PLACES[] = {
    {"the prompt", [](TmuxSession& tmux) { return tmux.wait_for("the prompt", at_prompt); }},
    {"the name prompt",
     [](TmuxSession& tmux) {
         tmux.send_keys({"s"});
         tmux.send_text("half");
         return tmux.wait_for("the name typed",
                              [](const PaneText& p) { return save_prompt_shows(p, "half"); });
     }},
    {"the editor",
     [](TmuxSession& tmux) {
         tmux.send_keys({"e"});
         return tmux.wait_for("the editor", [](const PaneText& p) {
             return p.text(15, 1, 16) == "f5 = Exit       ";
         });
     }},
    {"the computer's flash",
     [](TmuxSession& tmux) {
         tmux.send_keys({"Down", "Down", "Right", "Right", "Right", "Right", "Enter"});
         return tmux.wait_for(
             "the flash", [](const PaneText& p) { return p.row(22).starts_with("I Move To "); });
     }},
    {"the wait for lp",
     [](TmuxSession& tmux) {
         tmux.send_keys({"p"});
         return eventually("lp started",
                           [&] { return fs::exists(fs::path(tmux.directory()) / "lp-started"); });
     }},
    {"the notice of a small terminal",
     [](TmuxSession& tmux) {
         tmux.resize(70, 20);
         return tmux.wait_for("the notice", [](const PaneText& p) {
             return p.row(1) == "Terminal too small: 70x20";
         });
     }},
};

// Ctrl-C and Ctrl-\ end the game by their signals wherever it waits, with the terminal
// given back, as the driver's signals did.
TEST(SignalKeys, InterruptAndQuitEndTheGameWhereverItWaits) {
    E2E_NEEDS_TMUX();
    for (const Place& place : PLACES) {
        for (const auto& [key, signo] : {std::pair{"C-c", SIGINT}, std::pair{"C-\\", SIGQUIT}}) {
            SCOPED_TRACE(std::string(place.name) + ", " + key);
            TmuxSession tmux(game_command("PATH=\"$PWD:$PATH\""));
            ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
            write_hanging_lp(tmux.directory());
            ASSERT_TRUE(place.reach(tmux));
            tmux.send_keys({key});
            ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
            const GameExit exit = *game_exit(tmux.last());
            EXPECT_EQ(exit.status, 128 + signo);
            expect_terminal_restored(tmux, exit);
        }
    }
}

// Ctrl-Z stops the game wherever it waits, the shell's job line and prompt on the normal
// screen, and fg brings it back where it was.
TEST(SignalKeys, SuspendStopsTheGameWhereverItWaits) {
    E2E_NEEDS_TMUX();
    for (const Place& place : PLACES) {
        SCOPED_TRACE(place.name);
        ShellPane shell;
        TmuxSession& tmux = shell.tmux();
        write_hanging_lp(shell.bin());
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run("reversi");
        ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
        ASSERT_TRUE(place.reach(tmux));
        const PaneText before = tmux.last();
        tmux.send_keys({"C-z"});
        ASSERT_TRUE(shell.wait_for_prompt("the prompt after the stop"));
        EXPECT_GT(tmux.last().find(stopped_line("reversi")), 0) << tmux.last().dump();
        EXPECT_TRUE(given_back(tmux));
        shell.run("fg");
        ASSERT_TRUE(tmux.wait_for("the game where it was", [&](const PaneText& p) {
            return p.row(1) == before.row(1) && p.row(25) == before.row(25);
        }));
        tmux.send_keys({"C-c"});
        ASSERT_TRUE(shell.wait_for_prompt("the prompt after the end"));
    }
}

// Bytes typed on the pane's terminal that nobody has read yet.
int unread_input(TmuxSession& tmux) {
    const int fd = open(tmux.query("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    int waiting = -1;
    if (fd >= 0 && ioctl(fd, FIONREAD, &waiting) != 0) waiting = -1;
    if (fd >= 0) close(fd);
    return waiting;
}

// The game held back (stopped from outside) while Ctrl-Z is typed, as a slow game on a
// busy machine would be: the launcher does not stop before the game has read the key and
// given the terminal back, so the shell's job line and prompt come after the game's
// screen has gone, on the normal screen. With the driver sending the signal, the
// launcher stopped at once and its shell wrote on the game's screen.
TEST(SignalKeys, ALauncherStopsOnlyOnceTheGameHasGivenTheTerminalBack) {
    E2E_NEEDS_TMUX();
    for (const Launcher& launcher : LAUNCHERS) {
        SCOPED_TRACE(launcher.name);
        ShellPane shell;
        TmuxSession& tmux = shell.tmux();
        shell.write_launchers();
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run(std::string("echo one; ") + launcher.command);
        ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
        const pid_t launcher_pid = children_of(tmux.pane_pid()).at(0);
        const pid_t game = descendant_running(tmux.pane_pid(), REVERSI_BINARY);
        ASSERT_GT(game, 0);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(kill(game, SIGSTOP), 0);
            ASSERT_TRUE(eventually("the game held", [&] { return process_state(game) == 'T'; }));
            const std::size_t mark = shell.output().size();
            tmux.send_keys({"C-z"});
            // Either the key waits for the game, or the driver has stopped the launcher.
            ASSERT_TRUE(eventually("the key typed", [&] {
                return unread_input(tmux) > 0 || process_state(launcher_pid) == 'T';
            }));
            EXPECT_FALSE(process_state(launcher_pid) == 'T')
                << "the launcher stopped before the game";
            ASSERT_EQ(kill(game, SIGCONT), 0);
            ASSERT_TRUE(shell.wait_for_prompt("the prompt after the stop"));
            const std::string written = shell.output().substr(mark);
            const std::size_t left = written.find(LEAVE_SCREEN);
            const std::size_t job_line = written.find("Stopped");
            ASSERT_NE(job_line, std::string::npos) << testing::PrintToString(written);
            EXPECT_LT(left, job_line) << testing::PrintToString(written);
            EXPECT_TRUE(given_back(tmux));
            const PaneText& pane = tmux.last();
            EXPECT_EQ(pane.row(pane.find("Stopped")), stopped_line(launcher.command))
                << pane.dump();
            shell.run("fg");
            ASSERT_TRUE(tmux.wait_for("the game again", at_prompt));
        }
        tmux.send_keys({"q"});
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt after the game"));
    }
}

// The keys are those the terminal had before the game: stty's changes are honoured, and
// where signals were off no key sends one.
TEST(SignalKeys, TheKeysAreTheTerminalsOwnAsSttySetThem) {
    E2E_NEEDS_TMUX();
    const struct {
        const char* stty;
        const char* key;   // ends the game
        int signo;         // by this signal; 0: by Quit
        const char* idle;  // a key that does nothing there
    } cases[] = {
        {"stty intr ^X", "C-x", SIGINT, "C-c"},
        {"stty quit ^B", "C-b", SIGQUIT, "C-\\"},
        {"stty intr undef", "C-\\", SIGQUIT, "C-c"},
        {"stty -isig", "q", 0, "C-c"},
        {"stty -isig", "q", 0, "C-\\"},
        {"stty -isig", "q", 0, "C-z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stty) + ", " + c.idle);
        TmuxSession tmux(c.stty + std::string("; ") + game_command());
        ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
        tmux.send_keys({c.idle, "Right"});
        ASSERT_TRUE(tmux.wait_for("the cursor moved on", [](const PaneText& p) {
            return at_prompt(p) && square(p, 0, 1) == CURSOR;
        }));
        tmux.send_keys({c.key});
        ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
        const GameExit exit = *game_exit(tmux.last());
        EXPECT_EQ(exit.status, c.signo == 0 ? 0 : 128 + c.signo);
        EXPECT_TRUE(exit.modes_kept) << "the terminal's own modes back, " << c.stty;
    }
}

// Inside a bracketed paste the keys are text: a pasted Ctrl-C ends nothing.
TEST(SignalKeys, APastedInterruptIsText) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    tmux.send_keys({"s"});
    ASSERT_TRUE(
        tmux.wait_for("the name prompt", [](const PaneText& p) { return save_prompt_shows(p); }));
    tmux.send_bytes(
        "\x1b[200~a\x03\x1c\x1a"
        "b\x1b[201~");
    ASSERT_TRUE(tmux.wait_for("the pasted text",
                              [](const PaneText& p) { return save_prompt_shows(p, "ab"); }));
    tmux.send_keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("the prompt again", at_prompt));
    tmux.send_keys({"q"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    EXPECT_EQ(game_exit(tmux.last())->status, 0);
}

// Started by setsid -w the terminal is not the game's controlling one: Ctrl-C and Ctrl-\ end
// the game, not setsid, with the terminal given back; Ctrl-Z does nothing, since no shell
// could continue the game.
TEST(SignalKeys, WithoutJobControlInterruptAndQuitEndTheGameAndSuspendDoesNothing) {
    E2E_NEEDS_TMUX();
    for (const auto& [key, signo] : {std::pair{"C-c", SIGINT}, std::pair{"C-\\", SIGQUIT}}) {
        SCOPED_TRACE(key);
        ShellPane shell;
        TmuxSession& tmux = shell.tmux();
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run("setsid -w reversi; echo after");
        ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
        const pid_t game = descendant_running(tmux.pane_pid(), REVERSI_BINARY);
        ASSERT_GT(game, 0);
        tmux.send_keys({"C-z", "Right"});
        ASSERT_TRUE(tmux.wait_for(
            "the cursor moved on, the game not stopped",
            [](const PaneText& p) { return at_prompt(p) && square(p, 0, 1) == CURSOR; }));
        tmux.send_keys({key});
        EXPECT_TRUE(eventually("the game gone", [&] { return process_ended(game); }));
        ASSERT_TRUE(tmux.wait_for("the shell after setsid", [](const PaneText& p) {
            return p.find("after") > 0 && ShellPane::last_line(p) == "$";
        }));
        EXPECT_TRUE(given_back(tmux));
        // The game's own end, by the signal: setsid says its child did not exit.
        EXPECT_GT(tmux.last().find("did not exit normally"), 0) << tmux.last().dump();
        (void)signo;
    }
}

}  // namespace
}  // namespace e2e
