// Stepping away from the game and back as a shell user does: an interactive bash with job
// control in the pane, its output piped out by tmux so that the bytes the game writes can be
// read as well as the screen they leave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/shell_pane.h"
#include "e2e/tmux_harness.h"
#include "platform/services/printer.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The game named `reversi` on PATH, so the shell's job lines are short and known.
const std::string JOB = "reversi";
const std::string STOPPED = stopped_line(JOB);

std::string_view after(std::string_view text, std::size_t from) {
    return text.substr(std::min(from, text.size()));
}

// No leave of the alternate screen and no cursor move (a CSI sequence ending in H).
bool moves_nothing(std::string_view bytes) {
    if (bytes.find(LEAVE_SCREEN) != std::string_view::npos) return false;
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) ++end;
        if (end < bytes.size() && bytes[end] == 'H') return false;
    }
    return true;
}

// Ctrl-Z, fg, Ctrl-Z again, a command, fg, and an end: the game leaves the shell's screen
// once for each time it enters its own, writes nothing on the shell's screen before it
// enters (curses' own leave would move the shell's cursor, which the next leave puts
// back to where it was saved), and every line the shell wrote stays where it was.
TEST(SteppingAway, StopsAndContinuesLeaveTheShellsLinesWhereTheyWere) {
    E2E_NEEDS_TMUX();
    for (const std::string_view end : {"C-c", "C-\\", "C-z"}) {
        SCOPED_TRACE(end);
        ShellPane shell;
        TmuxSession& tmux = shell.tmux();
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run("echo one; echo two; " + JOB);
        ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
        tmux.send_keys({"C-z"});
        ASSERT_TRUE(shell.wait_for_prompt("the prompt after the stop"));
        const std::size_t before_fg = shell.output().size();
        shell.run("fg");
        ASSERT_TRUE(tmux.wait_for("the game again", at_prompt));
        ASSERT_TRUE(eventually("the screen entered", [&] {
            return after(shell.output(), before_fg).find(ENTER_SCREEN) != std::string::npos;
        }));
        const std::string continued(after(shell.output(), before_fg));
        const std::size_t entered = continued.find(ENTER_SCREEN);
        // Only the shell's words come before it: no leave, no cursor move.
        EXPECT_TRUE(moves_nothing(continued.substr(0, entered)))
            << testing::PrintToString(continued);
        tmux.send_keys({"C-z"});
        ASSERT_TRUE(shell.wait_for_prompt("the prompt after the second stop"));
        shell.run("echo AFTER");
        ASSERT_TRUE(tmux.wait_for("AFTER", [](const PaneText& p) { return p.find("AFTER") > 0; }));
        shell.run("fg");
        ASSERT_TRUE(tmux.wait_for("the game a third time", at_prompt));
        tmux.send_keys({end});
        ASSERT_TRUE(shell.wait_for_prompt("the prompt after the end"));
        shell.run("echo END");
        ASSERT_TRUE(tmux.wait_for("END", [](const PaneText& p) { return p.find("END") > 0; }));
        const std::vector<std::string> lines = {"$ echo one; echo two; " + JOB,
                                                "one",
                                                "two",
                                                "",
                                                STOPPED,
                                                "$ fg",
                                                JOB,
                                                "",
                                                STOPPED,
                                                "$ echo AFTER",
                                                "AFTER",
                                                "$ fg",
                                                JOB};
        const PaneText& pane = tmux.last();
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(pane.row(static_cast<int>(i) + 1), lines[i]) << "row " << i + 1 << "\n"
                                                                   << pane.dump();
        const std::string all = shell.output();
        EXPECT_EQ(count(all, ENTER_SCREEN), count(all, LEAVE_SCREEN))
            << testing::PrintToString(all);
        if (end == "C-z") shell.run("kill -9 %1");
    }
}

// The size is read again on the continue: SIGWINCH went to the shell while the game was
// stopped. Shrunk meanwhile, the notice shows; grown back, the whole board.
TEST(SteppingAway, AResizeWhileStoppedIsSeenOnTheContinue) {
    E2E_NEEDS_TMUX();
    ShellPane shell;
    TmuxSession& tmux = shell.tmux();
    ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
    shell.run(JOB);
    ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
    tmux.send_keys({"C-z"});
    ASSERT_TRUE(shell.wait_for_prompt("the prompt after the stop"));
    tmux.resize(70, 20);
    shell.run("fg");
    ASSERT_TRUE(tmux.wait_for(
        "the notice", [](const PaneText& p) { return p.row(1) == "Terminal too small: 70x20"; }));
    tmux.send_keys({"C-z"});
    ASSERT_TRUE(shell.wait_for_prompt("the prompt after the second stop"));
    tmux.resize(80, 25);
    shell.run("fg");
    ASSERT_TRUE(tmux.wait_for("the board", at_prompt));
    // Keys act again.
    tmux.send_keys({"q"});
    ASSERT_TRUE(shell.wait_for_prompt("the prompt after the end"));
}

// In the background the game outlives neither its shell nor its terminal.
TEST(SteppingAway, AGameInTheBackgroundEndsWhenItsTerminalCloses) {
    E2E_NEEDS_TMUX();
    for (const bool exit_first : {true, false}) {
        SCOPED_TRACE(exit_first ? "the shell exits" : "the window closes");
        ShellPane shell;
        TmuxSession& tmux = shell.tmux();
        ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
        shell.run(JOB);
        ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
        const pid_t game = tmux.wait_for_process(REVERSI_BINARY);
        ASSERT_GT(game, 0);
        tmux.send_keys({"C-z"});
        ASSERT_TRUE(shell.wait_for_prompt("the prompt after the stop"));
        shell.run("bg");
        ASSERT_TRUE(shell.wait_for_prompt("the prompt after bg"));
        if (exit_first)
            shell.run("exit");
        else
            tmux.hang_up();
        EXPECT_TRUE(eventually(
            "the game's end", [&] { return process_ended(game); }, 5s));
        if (!process_ended(game)) kill(game, SIGKILL);
    }
}

// An lp that takes its time, with the shell's own commands only and its number written
// before anything else, as the game's limit for lp runs from its start: it reads the
// printout and then waits, opening the FIFO `go`, until the test lets it go. It has no
// limit of its own; the game's ends it when the test does not let it go in time.
constexpr std::string_view SLOW_LP =
    "#!/bin/sh\n"
    "d=\"${0%/*}\"\n"
    "echo $$ >\"$d/pid\"\n"
    "while read -r line; do :; done\n"
    "read -r go <\"$d/go\"\n";

class SlowLp {
  public:
    explicit SlowLp(const fs::path& bin) : bin_(bin) {
        std::ofstream(bin_ / "lp") << SLOW_LP;
        fs::permissions(bin_ / "lp", fs::perms::owner_all);
        made_ = mkfifo((bin_ / "go").c_str(), 0600) == 0;
    }
    // One still waiting is let go, and ends by itself.
    ~SlowLp() { let_go(); }
    SlowLp(const SlowLp&) = delete;
    SlowLp& operator=(const SlowLp&) = delete;

    bool made() const { return made_; }
    // Once lp has written its number whole; the time runs from then on.
    bool started() {
        if (pid_ > 0) return true;
        const std::string text = read_file(bin_ / "pid");
        if (text.empty() || text.back() != '\n') return false;
        pid_ = std::stoi(text);
        start_ = SteadyClock::now();
        return true;
    }
    bool running() const { return pid_ > 0 && !process_ended(pid_); }
    // Lets lp finish; false when it no longer waits.
    bool let_go() const {
        const int fd = open((bin_ / "go").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        const bool written = write(fd, "\n", 1) == 1;
        close(fd);
        return written;
    }
    // What the test can say of lp when it looks: how long it has run, and whether it
    // still does.
    std::string seen() const {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start_);
        return std::to_string(ms.count()) + " ms after lp started (the game waits " +
               std::to_string(LP_TIMEOUT_MS) + " ms for it), lp " +
               (running() ? "still waiting" : "ended");
    }

  private:
    using SteadyClock = std::chrono::steady_clock;
    fs::path bin_;
    bool made_ = false;
    pid_t pid_ = -1;
    SteadyClock::time_point start_{};
};

bool board_shows(const PaneText& p) {
    return p.row(1).find(TITLE) != std::string::npos && p.row(25).starts_with(COMMAND_BAR_START);
}

// Stopped while lp runs and continued, in a pane of its own: `overtaken` says what the
// test saw when the game's limit for lp came before a step could be seen while lp still
// waited (on a busy machine), and is empty when every step was.
void continue_during_lp(std::string& overtaken) {
    ShellPane shell;
    TmuxSession& tmux = shell.tmux();
    SlowLp lp(shell.bin());
    ASSERT_TRUE(lp.made()) << "cannot make the FIFO: " << std::strerror(errno);
    ASSERT_TRUE(shell.wait_for_prompt("the shell's prompt"));
    shell.run(JOB);
    ASSERT_TRUE(tmux.wait_for("the game", at_prompt));
    tmux.send_keys({"p"});
    ASSERT_TRUE(eventually("lp started", [&] { return lp.started(); }));
    // Each step is seen while lp still waits; seen only after it ended, it says nothing.
    const auto while_lp_waits = [&](std::string_view step) {
        if (lp.running()) return true;
        overtaken = std::string(step) + ": seen " + lp.seen();
        return false;
    };
    tmux.send_keys({"C-z"});
    ASSERT_TRUE(shell.wait_for_prompt("the prompt after the stop")) << lp.seen();
    if (!while_lp_waits("the stop's prompt")) return;
    shell.run("fg");
    ASSERT_TRUE(tmux.wait_for("the board again", board_shows)) << lp.seen();
    if (!while_lp_waits("the board again")) return;
    EXPECT_EQ(tmux.query("#{alternate_on}"), "1");
    tmux.send_text("xyz");
    tmux.resize(70, 20);
    ASSERT_TRUE(tmux.wait_for("the notice", [](const PaneText& p) {
        return p.row(1) == "Terminal too small: 70x20";
    })) << lp.seen();
    if (!while_lp_waits("the notice")) return;
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.wait_for("the board at its size again", board_shows)) << lp.seen();
    if (!while_lp_waits("the board at its size again")) return;
    tmux.send_keys({"C-l"});
    if (!lp.let_go()) {
        overtaken = "lp let go: " + lp.seen();
        return;
    }
    ASSERT_TRUE(tmux.wait_for("the prompt after lp", at_prompt));
    EXPECT_EQ(tmux.last().find("xyz"), 0) << tmux.last().dump();
    tmux.send_keys({"q"});
    ASSERT_TRUE(shell.wait_for_prompt("the prompt after the end"));
}

// Stopped while lp runs and continued: the game takes its modes and screen back at once,
// not when lp ends; keys typed meanwhile are not echoed, and a resize and Ctrl-L are
// answered there too. A try that the game's limit for lp overtook is made again.
TEST(SteppingAway, AContinueDuringTheWaitForLpIsTakenAtOnce) {
    E2E_NEEDS_TMUX();
    constexpr int TRIES = 3;
    std::string seen;
    for (int tried = 1; tried <= TRIES; ++tried) {
        std::string overtaken;
        continue_during_lp(overtaken);
        if (HasFatalFailure() || overtaken.empty()) return;
        seen += "try " + std::to_string(tried) + ", " + overtaken + "\n";
    }
    ADD_FAILURE() << "no try saw every step before lp had ended:\n" << seen;
}

// A paste whose end never comes stops being a paste after a while without bytes: the
// keys after it act again.
TEST(SteppingAway, APasteWithoutItsEndEndsByItself) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    tmux.send_keys({"s"});
    ASSERT_TRUE(
        tmux.wait_for("the name prompt", [](const PaneText& p) { return save_prompt_shows(p); }));
    tmux.send_bytes("\x1b[200~ab");
    ASSERT_TRUE(tmux.wait_for("the pasted text",
                              [](const PaneText& p) { return save_prompt_shows(p, "ab"); }));
    // An Escape now could begin the paste's end, and waits with it until the paste is
    // over; then it cancels the prompt.
    tmux.send_keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("the prompt again", at_prompt, 10s));
    tmux.send_keys({"q"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    EXPECT_EQ(game_exit(tmux.last())->status, 0);
}

TEST(SteppingAway, AltEscapeKeepsTheNamePromptAndEscapeCancelsIt) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    tmux.send_keys({"s"});
    ASSERT_TRUE(
        tmux.wait_for("the name prompt", [](const PaneText& p) { return save_prompt_shows(p); }));
    tmux.send_bytes("\x1b\x1b");
    tmux.send_text("ab");
    ASSERT_TRUE(tmux.wait_for("the name typed",
                              [](const PaneText& p) { return save_prompt_shows(p, "ab"); }));
    tmux.send_keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("the prompt again", at_prompt));
    tmux.send_keys({"q"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
}

// What another program left on the terminal (reverse video, the line-drawing set, a
// shown cursor) is undone by Ctrl-L before it draws, as by a stop and a continue.
TEST(SteppingAway, CtrlLUndoesWhatAnotherProgramLeft) {
    E2E_NEEDS_TMUX();
    for (const std::string_view left : {"\x1b[7m", "\x1b(0", "\x0e", "\x1b[?25h"}) {
        SCOPED_TRACE(testing::PrintToString(left));
        TmuxSession tmux(game_command());
        ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
        const std::string before = tmux.capture_with_escapes();
        EXPECT_EQ(tmux.query("#{cursor_flag}"), "0");
        std::ofstream(tmux.query("#{pane_tty}")) << left << std::flush;
        tmux.send_keys({"C-l"});
        // Drawn whole again: the board's cells as they were, in the same attributes and
        // character set.
        ASSERT_TRUE(eventually("the same screen", [&] {
            return tmux.capture_with_escapes() == before;
        })) << testing::PrintToString(tmux.capture_with_escapes());
        EXPECT_EQ(tmux.query("#{cursor_flag}"), "0");
        tmux.send_keys({"q"});
        ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    }
}

// What the game writes to standard error while its screen is up (a failed assertion's
// message, before the abort) shows on the normal screen once the terminal is given back,
// where it stays. The message goes out through the game's own standard error, as an
// assertion's does, from a build of the game that fails one on demand.
TEST(SteppingAway, AnAbortsMessageShowsOnTheNormalScreen) {
    E2E_NEEDS_TMUX();
    const fs::path fifo =
        fs::temp_directory_path() / ("reversi-assert-" + std::to_string(getpid()));
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Remove {
        fs::path path;
        ~Remove() { fs::remove(path); }
    } remove_fifo{fifo};
    TmuxSession tmux(launched_command("REVERSI_ASSERT_FIFO=" + shell_quote(fifo.string()) +
                                          " env --default-signal=INT,QUIT \"$game\"",
                                      REVERSI_FAILING_ASSERTION_BINARY));
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    const std::string message = "reversi: board.cpp:12: check: Assertion `false' failed.";
    // Opened once the game's end of the FIFO is open, so that a game without it fails
    // here rather than hanging.
    int assertion = -1;
    ASSERT_TRUE(eventually("the game reading the FIFO", [&] {
        assertion = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return assertion >= 0;
    }));
    const std::string line = message + "\n";
    EXPECT_EQ(write(assertion, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    close(assertion);
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    const GameExit exit = *game_exit(tmux.last());
    EXPECT_EQ(exit.status, 128 + SIGABRT);
    const int row = tmux.last().find(message);
    EXPECT_GT(row, 0) << "the message is on the screen\n" << tmux.last().dump();
    EXPECT_LT(row, exit.row) << "above the shell's line";
    expect_terminal_restored(tmux, exit);
}

}  // namespace
}  // namespace e2e
