// The game under a stand-in job-control shell, on a pseudo-terminal of the test's own: the
// test plays the shell's part (stopping the game, taking the terminal and setting it
// cooked, continuing the game in the background or the foreground) and can hold back the
// terminal's output, so that the game blocks writing to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/stand_in_shell.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What the terminal type below sends to clear the screen, and to leave the screen the
// game drew on.
constexpr std::string_view CLEAR = "\x1b[H\x1b[2J";
constexpr std::string_view PASTES_BRACKETED = "\x1b[?2004h";
constexpr std::string_view PASTES_PLAIN = "\x1b[?2004l";

// Whether `signo` waits to be taken by the process, as /proc shows it.
bool signal_pending(pid_t pid, int signo) {
    const std::string status = proc_file(pid, "status");
    for (const char* field : {"\nSigPnd:", "\nShdPnd:"}) {
        const std::size_t at = status.find(field);
        if (at == std::string::npos) continue;
        const unsigned long long mask = std::stoull(status.substr(at + 8), nullptr, 16);
        if (mask & (1ULL << (signo - 1))) return true;
    }
    return false;
}

testing::AssertionResult state_becomes(const StandInShell& game, char state) {
    return eventually(std::string("state ") + state, [&] { return game.state() == state; });
}

// The game's raw modes back on the terminal (the tcsetattr follows the repaint).
testing::AssertionResult modes_become(const StandInShell& game, const termios& want) {
    return eventually("the game's modes", [&] { return same_modes(game.modes(), want); });
}

TEST(JobControl, StoppedAndContinuedTheGameTakesBackItsModesAndRepaintsWhole) {
    for (const int stop : {SIGSTOP, SIGTSTP}) {
        SCOPED_TRACE(strsignal(stop));
        StandInShell shell;
        ASSERT_GT(shell.game(), 0);
        ASSERT_TRUE(shell.read_until(0, {PROMPT, COMMAND_BAR_START}));
        const termios game_modes = shell.modes();
        ASSERT_FALSE(same_modes(game_modes, StandInShell::COOKED));
        std::size_t mark = shell.mark();
        ASSERT_EQ(kill(shell.game(), stop), 0);
        ASSERT_TRUE(state_becomes(shell, 'T'));
        if (stop == SIGTSTP) {
            // A stop it can catch: the game gives the terminal back before it stops.
            EXPECT_TRUE(shell.read_until(mark, {LEAVE_SCREEN, PASTES_PLAIN}));
            EXPECT_TRUE(same_modes(shell.modes(), StandInShell::COOKED));
        }
        // The shell sets its cooked modes while the game is stopped.
        shell.set_modes(StandInShell::COOKED);
        mark = shell.mark();
        ASSERT_EQ(kill(shell.game(), SIGCONT), 0);
        EXPECT_TRUE(
            shell.read_until(mark, {CLEAR, TITLE, PROMPT, COMMAND_BAR_START, PASTES_BRACKETED}));
        EXPECT_TRUE(modes_become(shell, game_modes));
        // Keys act as keys again: Down moves the cursor rather than echoing.
        mark = shell.mark();
        shell.type("\x1b[B");
        shell.type("q");
        EXPECT_EQ(shell.status(), 0);
        EXPECT_EQ(shell.output(mark).find("^["), std::string_view::npos);
        EXPECT_TRUE(same_modes(shell.modes(), StandInShell::COOKED));
    }
}

TEST(JobControl, InTheBackgroundTheGameWritesNothingAndComesBackWholeInTheForeground) {
    StandInShell shell;
    ASSERT_GT(shell.game(), 0);
    ASSERT_TRUE(shell.read_until(0, {PROMPT, COMMAND_BAR_START}));
    const termios game_modes = shell.modes();
    ASSERT_EQ(kill(shell.game(), SIGSTOP), 0);
    ASSERT_TRUE(state_becomes(shell, 'T'));
    // The shell takes the terminal, sets it cooked and continues the game behind it.
    EXPECT_TRUE(shell.take_terminal());
    shell.set_modes(StandInShell::COOKED);
    std::size_t mark = shell.mark();
    const long ticks = shell.cpu_ticks();
    ASSERT_EQ(kill(shell.game(), SIGCONT), 0);
    // Long enough for several blinks of the cursor, which would each be drawn.
    const auto until = SteadyClock::now() + std::chrono::milliseconds(1500);
    while (SteadyClock::now() < until) shell.read_some(50);
    EXPECT_EQ(shell.output(mark), "");
    EXPECT_NE(shell.state(), 'T') << "stopped by the terminal";
    EXPECT_LT(shell.cpu_ticks() - ticks, 20) << "busy in the background";
    EXPECT_TRUE(same_modes(shell.modes(), StandInShell::COOKED));
    // Back in the foreground, as fg does it.
    EXPECT_TRUE(shell.give_terminal());
    mark = shell.mark();
    ASSERT_EQ(kill(shell.game(), SIGCONT), 0);
    EXPECT_TRUE(shell.read_until(mark, {CLEAR, TITLE, PROMPT, COMMAND_BAR_START}));
    EXPECT_TRUE(modes_become(shell, game_modes));
    shell.type("q");
    EXPECT_EQ(shell.status(), 0);
}

// Puts the game in the background as a shell does after Ctrl-Z and bg: stopped, the
// terminal taken and set cooked, then continued behind the shell.
void send_to_background(StandInShell& shell) {
    ASSERT_EQ(kill(shell.game(), SIGSTOP), 0);
    ASSERT_TRUE(state_becomes(shell, 'T'));
    EXPECT_TRUE(shell.take_terminal());
    shell.set_modes(StandInShell::COOKED);
    ASSERT_EQ(kill(shell.game(), SIGCONT), 0);
    ASSERT_TRUE(eventually("the game continued", [&] { return shell.state() != 'T'; }));
}

// The terminal is the shell's: an ending signal there ends the game by that signal. The
// game's screen was still up (a stop by SIGSTOP leaves it), so the terminal gets its modes
// and normal screen back, but nothing is written on the shell's screen: no cursor move,
// no clearing.
TEST(JobControl, AnEndingSignalInTheBackgroundGivesTheTerminalBackWithoutWritingOnIt) {
    for (const int signo : {SIGTERM, SIGUSR1, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signo));
        StandInShell shell;
        ASSERT_GT(shell.game(), 0);
        ASSERT_TRUE(shell.read_until(0, {PROMPT, COMMAND_BAR_START}));
        send_to_background(shell);
        const std::size_t mark = shell.mark();
        ASSERT_EQ(kill(shell.game(), signo), 0);
        EXPECT_EQ(shell.status(), 128 + signo);
        const std::string_view out = shell.output(mark);
        EXPECT_NE(out.find(LEAVE_SCREEN), std::string_view::npos) << testing::PrintToString(out);
        EXPECT_EQ(out.find('H'), std::string_view::npos) << testing::PrintToString(out);
        EXPECT_EQ(out.find("\x1b[K"), std::string_view::npos) << testing::PrintToString(out);
        EXPECT_TRUE(same_modes(shell.modes(), StandInShell::COOKED));
    }
}

// Has the game block writing to a terminal that takes nothing more: each resize redraws
// the whole screen and nothing is read meanwhile.
testing::AssertionResult fill_terminal(StandInShell& shell) {
    const auto deadline = SteadyClock::now() + DEFAULT_TIMEOUT;
    for (unsigned short cols = 80; SteadyClock::now() < deadline; cols ^= 1) {
        shell.resize(cols);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string wchan = proc_file(shell.game(), "wchan");
        if (wchan == "wait_woken" || wchan.find("tty_write") != std::string::npos)
            return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the game never blocked on the full terminal";
}

// Quits sent again and again while the game is blocked writing to a terminal that takes
// nothing more: the first one's restore blocks too, and the later ones must wait for it.
TEST(JobControl, QuitsWhileTheTerminalIsFullRestoreItWholeAndEndByTheFirst) {
    StandInShell shell;
    ASSERT_GT(shell.game(), 0);
    ASSERT_TRUE(shell.read_until(0, {PROMPT, COMMAND_BAR_START}));
    ASSERT_TRUE(fill_terminal(shell));
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(kill(shell.game(), SIGQUIT), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(shell.status(), 128 + SIGQUIT);
    EXPECT_TRUE(same_modes(shell.modes(), StandInShell::COOKED));
    EXPECT_NE(shell.output().rfind(LEAVE_SCREEN), std::string_view::npos);
}

// Two different ending signals, the second while the first is still being dealt with
// (the terminal takes nothing, so the game cannot finish): the first decides the status.
TEST(JobControl, OfTwoEndingSignalsTheFirstDecidesTheExitStatus) {
    const struct {
        int first, second;
    } cases[] = {
        {SIGTERM, SIGHUP},  {SIGHUP, SIGTERM},  {SIGINT, SIGTERM},
        {SIGTERM, SIGQUIT}, {SIGQUIT, SIGTERM}, {SIGUSR1, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
        StandInShell shell;
        ASSERT_GT(shell.game(), 0);
        ASSERT_TRUE(shell.read_until(0, {PROMPT, COMMAND_BAR_START}));
        ASSERT_TRUE(fill_terminal(shell));
        ASSERT_EQ(kill(shell.game(), c.first), 0);
        // Pending signals are taken lowest number first, whatever order they came in.
        ASSERT_TRUE(eventually("the first signal taken",
                               [&] { return !signal_pending(shell.game(), c.first); }));
        ASSERT_EQ(kill(shell.game(), c.second), 0);
        EXPECT_EQ(shell.status(), 128 + c.first);
        EXPECT_TRUE(same_modes(shell.modes(), StandInShell::COOKED));
        EXPECT_NE(shell.output().rfind(LEAVE_SCREEN), std::string_view::npos);
    }
}

// A stop that came in the middle of a drawing waits for the drawing's end; a continue
// before then drops it, as the system drops a stop signal still pending at a continue
// (under a launcher, fg comes while the game is still drawing): the game is not stopped
// after the continue, and keys act.
TEST(JobControl, AContinueDropsAStopThatWaitsForTheDrawingsEnd) {
    StandInShell shell;
    ASSERT_GT(shell.game(), 0);
    ASSERT_TRUE(shell.read_until(0, {PROMPT, COMMAND_BAR_START}));
    ASSERT_TRUE(fill_terminal(shell));
    ASSERT_EQ(kill(shell.game(), SIGTSTP), 0);
    ASSERT_TRUE(
        eventually("the stop taken", [&] { return !signal_pending(shell.game(), SIGTSTP); }));
    ASSERT_EQ(kill(shell.game(), SIGCONT), 0);
    ASSERT_TRUE(
        eventually("the continue taken", [&] { return !signal_pending(shell.game(), SIGCONT); }));
    // The terminal takes the rest of the drawing, and the game's next screen.
    const auto until = SteadyClock::now() + std::chrono::milliseconds(1000);
    while (SteadyClock::now() < until) shell.read_some(50);
    EXPECT_NE(shell.state(), 'T');
    shell.type("q");
    EXPECT_EQ(shell.status(), 0);
}

// Started behind the shell, the game draws nothing and is not stopped for touching the
// terminal (its modes, its screen); brought to the foreground it draws the whole board
// and takes keys.
TEST(JobControl, StartedInTheBackgroundItDrawsNothingUntilFg) {
    StandInShell shell({.in_background = true});
    ASSERT_GT(shell.game(), 0);
    ASSERT_TRUE(eventually("the game started", [&] {
        return proc_file(shell.game(), "cmdline").starts_with(REVERSI_BINARY);
    }));
    // Long enough for its start and several blinks of the cursor, which would be drawn.
    const auto until = SteadyClock::now() + std::chrono::milliseconds(1500);
    while (SteadyClock::now() < until) shell.read_some(50);
    EXPECT_EQ(shell.output(), "");
    EXPECT_NE(shell.state(), 'T') << "stopped by the terminal in the call "
                                  << proc_file(shell.game(), "syscall");
    EXPECT_TRUE(same_modes(shell.modes(), StandInShell::COOKED));
    EXPECT_TRUE(shell.give_terminal());
    ASSERT_EQ(kill(shell.game(), SIGCONT), 0);
    EXPECT_TRUE(shell.read_until(0, {TITLE, PROMPT, COMMAND_BAR_START}));
    const std::size_t mark = shell.mark();
    shell.type("m");
    EXPECT_TRUE(shell.read_until(mark, {POSSIBLE_MOVES}));
    shell.type("q");
    EXPECT_EQ(shell.status(), 0);
}

// Ended while it waits behind the shell, the game ends by the signal and has written
// nothing on the shell's terminal nor changed its modes.
TEST(JobControl, StartedInTheBackgroundAnEndingSignalEndsItUntouched) {
    for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signo));
        StandInShell shell({.in_background = true});
        ASSERT_GT(shell.game(), 0);
        ASSERT_TRUE(eventually("the game waiting", [&] {
            return proc_file(shell.game(), "cmdline").starts_with(REVERSI_BINARY) &&
                   shell.state() == 'S';
        }));
        ASSERT_EQ(kill(shell.game(), signo), 0);
        EXPECT_EQ(shell.status(), 128 + signo);
        EXPECT_EQ(shell.output(), "");
        EXPECT_TRUE(same_modes(shell.modes(), StandInShell::COOKED));
    }
}

// The terminal given back to the game with no continue (a helper's tcsetpgrp, not a
// shell's fg): the game finds itself in the foreground, draws the board again, takes its
// modes back, and keys act.
TEST(JobControl, TheForegroundHandedBackWithoutAContinueBringsTheBoardBack) {
    StandInShell shell;
    ASSERT_GT(shell.game(), 0);
    ASSERT_TRUE(shell.read_until(0, {PROMPT, COMMAND_BAR_START}));
    const termios game_modes = shell.modes();
    send_to_background(shell);
    const std::size_t mark = shell.mark();
    EXPECT_TRUE(shell.give_terminal());
    EXPECT_TRUE(shell.read_until(mark, {TITLE, PROMPT, COMMAND_BAR_START}));
    EXPECT_TRUE(modes_become(shell, game_modes));
    const std::size_t keys = shell.mark();
    shell.type("m");
    EXPECT_TRUE(shell.read_until(keys, {POSSIBLE_MOVES}));
    shell.type("q");
    EXPECT_EQ(shell.status(), 0);
}

// Whether `bytes` end inside an escape sequence: an ESC whose sequence has not reached
// its final byte (for CSI, one from @ to ~ after the parameters).
bool ends_inside_a_sequence(std::string_view bytes) {
    const std::size_t esc = bytes.rfind('\x1b');
    if (esc == std::string_view::npos) return false;
    const std::string_view sequence = bytes.substr(esc + 1);
    if (sequence.empty()) return true;
    if (sequence[0] != '[') return false;
    for (const char ch : sequence.substr(1))
        if (ch >= '@' && ch <= '~') return false;
    return true;
}

// A stop that comes while a frame is half written (the terminal takes nothing more) is
// taken once the frame is whole: the screen is left after its last row, never inside a
// cut escape sequence.
TEST(JobControl, AStopDuringADrawingLeavesTheScreenAfterAWholeFrame) {
    StandInShell shell;
    ASSERT_GT(shell.game(), 0);
    ASSERT_TRUE(shell.read_until(0, {PROMPT, COMMAND_BAR_START}));
    const std::size_t mark = shell.mark();
    ASSERT_TRUE(fill_terminal(shell));
    ASSERT_EQ(kill(shell.game(), SIGTSTP), 0);
    ASSERT_TRUE(
        eventually("the stop taken", [&] { return !signal_pending(shell.game(), SIGTSTP); }));
    ASSERT_TRUE(shell.read_until(mark, {LEAVE_SCREEN}));
    ASSERT_TRUE(state_becomes(shell, 'T'));
    const std::string_view out = shell.output(mark);
    const std::size_t left = out.find(LEAVE_SCREEN);
    const std::string_view before = out.substr(0, left);
    EXPECT_FALSE(ends_inside_a_sequence(before))
        << testing::PrintToString(before.substr(before.size() < 40 ? 0 : before.size() - 40));
    // The frame the stop came in reached its command bar, the last row drawn.
    const std::size_t frame = before.rfind(CLEAR);
    ASSERT_NE(frame, std::string_view::npos);
    EXPECT_NE(before.find(COMMAND_BAR_START, frame), std::string_view::npos)
        << testing::PrintToString(before.substr(frame));
    shell.set_modes(StandInShell::COOKED);
    ASSERT_EQ(kill(shell.game(), SIGCONT), 0);
    shell.type("q");
    EXPECT_EQ(shell.status(), 0);
}

// Whether the game waits in a write to its terminal, as /proc shows the call it is in.
bool in_terminal_write(pid_t pid) {
    std::istringstream call(proc_file(pid, "syscall"));
    long number = -1;
    std::string fd;
    call >> number >> fd;
    return number == SYS_write && fd == "0x1";
}

// The terminal's output stopped (as a terminal that reads nothing more, or flow control,
// stops it) through a descriptor of the test's own: the game's writes wait, whatever
// they are, until it is started again. Closed before the terminal is read to its end.
class HeldOutput {
  public:
    explicit HeldOutput(pid_t game)
        : fd_(open(("/proc/" + std::to_string(game) + "/fd/1").c_str(),
                   O_WRONLY | O_NOCTTY | O_CLOEXEC)) {}
    ~HeldOutput() {
        if (fd_ < 0) return;
        tcflow(fd_, TCOON);
        close(fd_);
    }
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;
    bool hold() const { return fd_ >= 0 && tcflow(fd_, TCOOFF) == 0; }

  private:
    int fd_;
};

// A continue that comes while a stop is still giving the terminal back (its leave waits
// in a write: the terminal takes nothing) has ended that stop already, as the system drops
// a stop signal pending at a continue: once the terminal takes bytes again, the game is
// not left stopped, draws the board again, and keys act.
TEST(JobControl, AContinueWhileTheStopsGiveBackWaitsIsNotLost) {
    StandInShell pty;
    ASSERT_GT(pty.game(), 0);
    ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR_START}));
    const termios game_modes = pty.modes();
    // The cursor's blink draws now and then, and a stop that comes during a drawing
    // waits for its end (the test above): a try where a drawing was what waited is made
    // again.
    constexpr int TRIES = 5;
    for (int tried = 1;; ++tried) {
        ASSERT_LE(tried, TRIES) << "a blink's drawing was what waited in every try";
        const std::size_t mark = pty.mark();
        // A drawing already waiting in its write when the output stopped is let go first.
        bool drawing = false;
        {
            HeldOutput held(pty.game());
            ASSERT_TRUE(held.hold()) << "cannot stop the terminal's output: " << strerror(errno);
            drawing = in_terminal_write(pty.game());
            if (!drawing) {
                ASSERT_EQ(kill(pty.game(), SIGTSTP), 0);
                ASSERT_TRUE(eventually("the stop taken, the game waiting in a write",
                                       [&] {
                                           return !signal_pending(pty.game(), SIGTSTP) &&
                                                  in_terminal_write(pty.game());
                                       }))
                    << "state " << pty.state() << ", in the call "
                    << proc_file(pty.game(), "syscall");
                ASSERT_EQ(kill(pty.game(), SIGCONT), 0);
                ASSERT_TRUE(eventually("the continue taken",
                                       [&] { return !signal_pending(pty.game(), SIGCONT); }));
                // Its handler broke into the write, which then goes on waiting.
                ASSERT_TRUE(eventually("the game waiting in its write again",
                                       [&] { return in_terminal_write(pty.game()); }))
                    << "state " << pty.state() << ", in the call "
                    << proc_file(pty.game(), "syscall");
            }
        }
        if (drawing) {
            ASSERT_TRUE(eventually("the drawing over", [&] {
                pty.read_some(0);
                return !in_terminal_write(pty.game());
            }));
            continue;
        }
        ASSERT_TRUE(pty.read_until(mark, {CLEAR, TITLE, PROMPT, COMMAND_BAR_START}))
            << "the game's state after the terminal took bytes again: " << pty.state();
        const std::string_view out = pty.output(mark);
        const std::size_t left = out.find(LEAVE_SCREEN);
        if (left == std::string_view::npos) continue;
        EXPECT_NE(out.find(CLEAR, left), std::string_view::npos)
            << "drawn again before the screen was left: " << testing::PrintToString(out);
        break;
    }
    EXPECT_NE(pty.state(), 'T');
    EXPECT_TRUE(modes_become(pty, game_modes));
    const std::size_t keys = pty.mark();
    pty.type("m");
    EXPECT_TRUE(pty.read_until(keys, {"Possible Moves"}));
    pty.type("q");
    EXPECT_EQ(pty.status(), 0);
}

}  // namespace
}  // namespace e2e
