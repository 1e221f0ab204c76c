// The game on a pseudo-terminal of the test's own, under a small job-control shell: the
// test plays the shell's part (stopping the game, taking the terminal and setting it
// cooked, continuing the game in the background or the foreground) and can hold back the
// terminal's output, so that the game blocks writing to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/pty_driver.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What the terminal type below sends to clear the screen, and to leave the screen the
// game drew on.
constexpr std::string_view CLEAR = "\x1b[H\x1b[2J";
constexpr std::string_view LEAVE_SCREEN = "\x1b[?1049l";
constexpr std::string_view PASTES_BRACKETED = "\x1b[?2004h";
constexpr std::string_view PASTES_PLAIN = "\x1b[?2004l";

// A new pseudo-terminal's modes: cooked, as a shell leaves them for the programs it runs.
termios cooked_modes() {
    termios modes{};
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd >= 0 && grantpt(fd) == 0 && unlockpt(fd) == 0) {
        const int slave = open(ptsname(fd), O_RDWR | O_NOCTTY);
        if (slave >= 0) {
            tcgetattr(slave, &modes);
            close(slave);
        }
    }
    if (fd >= 0) close(fd);
    return modes;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

std::string proc_file(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A field of /proc/<pid>/stat after the command's name: 0 is the state.
std::string stat_field(pid_t pid, int field) {
    const std::string stat = proc_file(pid, "stat");
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return {};
    at += 2;
    for (int i = 0; i < field && at != std::string::npos; ++i) at = stat.find(' ', at) + 1;
    return stat.substr(at, stat.find(' ', at) - at);
}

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

// The game, run by a shell of the test's making: it leads the terminal's session, starts
// the game in a process group of its own in the foreground, and then takes the terminal
// ('S') or gives it to the game ('G') when told. It ends with the game's status, 128 and
// the signal's number when a signal ended it. Started in the background, the game begins
// behind the shell, as `reversi &` does.
class PtyGame {
  public:
    explicit PtyGame(bool in_background = false)
        : in_background_(in_background),
          pipes_ok_(make_pipes()),
          pty_([this] { run_shell(); }, &COOKED) {
        close(pid_pipe_[1]);
        close(command_pipe_[0]);
        commands_ = command_pipe_[1];
        if (pty_.child() > 0 && read(pid_pipe_[0], &game_, sizeof game_) != sizeof game_)
            game_ = -1;
        close(pid_pipe_[0]);
    }
    ~PtyGame() {
        if (game_ > 0 && !ended_) kill(game_, SIGKILL);
        if (commands_ >= 0) close(commands_);
    }
    PtyGame(const PtyGame&) = delete;
    PtyGame& operator=(const PtyGame&) = delete;

    static inline const termios COOKED = cooked_modes();

    pid_t game() const { return pipes_ok_ ? game_ : -1; }
    std::string_view output(std::size_t from = 0) const { return pty_.output(from); }
    std::size_t mark() const { return pty_.mark(); }
    testing::AssertionResult read_until(std::size_t from,
                                        std::initializer_list<std::string_view> texts) {
        return pty_.read_until(from, texts);
    }
    bool read_some(int wait_ms) { return pty_.read_some(wait_ms); }
    void type(std::string_view keys) { pty_.type(keys); }
    termios modes() const { return pty_.modes(); }
    void set_modes(const termios& modes) { pty_.set_modes(modes); }
    void resize(unsigned short cols) { pty_.resize(25, cols); }
    // Has the shell take the terminal ('S') or give it to the game ('G'), and waits until
    // it has: a signal sent before then would find the terminal still with the other.
    void tell_shell(char command) {
        if (write(commands_, &command, 1) != 1) ADD_FAILURE() << "the shell is gone";
        const pid_t owner = command == 'S' ? pty_.child() : game_;
        EXPECT_TRUE(eventually("the terminal with its new owner",
                               [&] { return pty_.foreground() == owner; }));
    }
    // The shell's status once the game has ended, with the terminal read to its end.
    int status() {
        close(commands_);
        commands_ = -1;
        const int status = shell_status(pty_.wait_status());
        ended_ = status >= 0;
        return status;
    }
    // The game's state letter: T stopped, S sleeping, R running.
    char state() const {
        const std::string s = stat_field(game_, 0);
        return s.empty() ? '?' : s[0];
    }
    // The processor time the game has used, in clock ticks.
    long cpu_ticks() const {
        return std::stol(stat_field(game_, 11)) + std::stol(stat_field(game_, 12));
    }

  private:
    bool make_pipes() {
        return pipe2(pid_pipe_, O_CLOEXEC) == 0 && pipe2(command_pipe_, O_CLOEXEC) == 0;
    }

    [[noreturn]] void run_shell() {
        close(pid_pipe_[0]);
        close(command_pipe_[1]);
        // As a shell: the terminal changes hands without the shell being stopped for it.
        signal(SIGTTOU, SIG_IGN);
        const pid_t game = fork();
        if (game == 0) {
            setpgid(0, 0);
            if (!in_background_) tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            char binary[] = REVERSI_BINARY, term[] = "TERM=xterm", lang[] = "LANG=C.UTF-8",
                 path[] = "PATH=/usr/bin:/bin";
            char* const argv[] = {binary, nullptr};
            char* const env[] = {term, lang, path, nullptr};
            execve(binary, argv, env);
            _exit(127);
        }
        setpgid(game, game);
        if (write(pid_pipe_[1], &game, sizeof game) != sizeof game) _exit(126);
        char command = 0;
        while (read(command_pipe_[0], &command, 1) == 1)
            tcsetpgrp(STDIN_FILENO, command == 'S' ? getpgrp() : game);
        int status = 0;
        while (waitpid(game, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }

    bool in_background_;
    int pid_pipe_[2] = {-1, -1}, command_pipe_[2] = {-1, -1};
    bool pipes_ok_;
    PtyDriver pty_;
    int commands_ = -1;
    pid_t game_ = -1;
    bool ended_ = false;
};

const std::string_view TITLE = "R E V E R S I";
const std::string_view PROMPT = "Select Move or Command Letter";
const std::string_view COMMAND_BAR = "<S>ave";

testing::AssertionResult state_becomes(const PtyGame& game, char state) {
    return eventually(std::string("state ") + state, [&] { return game.state() == state; });
}

// The game's raw modes back on the terminal (the tcsetattr follows the repaint).
testing::AssertionResult modes_become(const PtyGame& game, const termios& want) {
    return eventually("the game's modes", [&] { return same_modes(game.modes(), want); });
}

TEST(JobControl, StoppedAndContinuedTheGameTakesBackItsModesAndRepaintsWhole) {
    for (const int stop : {SIGSTOP, SIGTSTP}) {
        SCOPED_TRACE(strsignal(stop));
        PtyGame pty;
        ASSERT_GT(pty.game(), 0);
        ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
        const termios game_modes = pty.modes();
        ASSERT_FALSE(same_modes(game_modes, PtyGame::COOKED));
        std::size_t mark = pty.mark();
        ASSERT_EQ(kill(pty.game(), stop), 0);
        ASSERT_TRUE(state_becomes(pty, 'T'));
        if (stop == SIGTSTP) {
            // A stop it can catch: the game gives the terminal back before it stops.
            EXPECT_TRUE(pty.read_until(mark, {LEAVE_SCREEN, PASTES_PLAIN}));
            EXPECT_TRUE(same_modes(pty.modes(), PtyGame::COOKED));
        }
        // The shell sets its cooked modes while the game is stopped.
        pty.set_modes(PtyGame::COOKED);
        mark = pty.mark();
        ASSERT_EQ(kill(pty.game(), SIGCONT), 0);
        EXPECT_TRUE(pty.read_until(mark, {CLEAR, TITLE, PROMPT, COMMAND_BAR, PASTES_BRACKETED}));
        EXPECT_TRUE(modes_become(pty, game_modes));
        // Keys act as keys again: Down moves the cursor rather than echoing.
        mark = pty.mark();
        pty.type("\x1b[B");
        pty.type("q");
        EXPECT_EQ(pty.status(), 0);
        EXPECT_EQ(pty.output(mark).find("^["), std::string_view::npos);
        EXPECT_TRUE(same_modes(pty.modes(), PtyGame::COOKED));
    }
}

TEST(JobControl, InTheBackgroundTheGameWritesNothingAndComesBackWholeInTheForeground) {
    PtyGame pty;
    ASSERT_GT(pty.game(), 0);
    ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
    const termios game_modes = pty.modes();
    ASSERT_EQ(kill(pty.game(), SIGSTOP), 0);
    ASSERT_TRUE(state_becomes(pty, 'T'));
    // The shell takes the terminal, sets it cooked and continues the game behind it.
    pty.tell_shell('S');
    pty.set_modes(PtyGame::COOKED);
    std::size_t mark = pty.mark();
    const long ticks = pty.cpu_ticks();
    ASSERT_EQ(kill(pty.game(), SIGCONT), 0);
    // Long enough for several blinks of the cursor, which would each be drawn.
    const auto until = SteadyClock::now() + std::chrono::milliseconds(1500);
    while (SteadyClock::now() < until) pty.read_some(50);
    EXPECT_EQ(pty.output(mark), "");
    EXPECT_NE(pty.state(), 'T') << "stopped by the terminal";
    EXPECT_LT(pty.cpu_ticks() - ticks, 20) << "busy in the background";
    EXPECT_TRUE(same_modes(pty.modes(), PtyGame::COOKED));
    // Back in the foreground, as fg does it.
    pty.tell_shell('G');
    mark = pty.mark();
    ASSERT_EQ(kill(pty.game(), SIGCONT), 0);
    EXPECT_TRUE(pty.read_until(mark, {CLEAR, TITLE, PROMPT, COMMAND_BAR}));
    EXPECT_TRUE(modes_become(pty, game_modes));
    pty.type("q");
    EXPECT_EQ(pty.status(), 0);
}

// Puts the game in the background as a shell does after Ctrl-Z and bg: stopped, the
// terminal taken and set cooked, then continued behind the shell.
void send_to_background(PtyGame& pty) {
    ASSERT_EQ(kill(pty.game(), SIGSTOP), 0);
    ASSERT_TRUE(state_becomes(pty, 'T'));
    pty.tell_shell('S');
    pty.set_modes(PtyGame::COOKED);
    ASSERT_EQ(kill(pty.game(), SIGCONT), 0);
    ASSERT_TRUE(eventually("the game continued", [&] { return pty.state() != 'T'; }));
}

// The terminal is the shell's: an ending signal there ends the game by that signal. The
// game's screen was still up (a stop by SIGSTOP leaves it), so the terminal gets its modes
// and normal screen back, but nothing is written on the shell's screen: no cursor move,
// no clearing.
TEST(JobControl, AnEndingSignalInTheBackgroundGivesTheTerminalBackWithoutWritingOnIt) {
    for (const int signo : {SIGTERM, SIGUSR1, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signo));
        PtyGame pty;
        ASSERT_GT(pty.game(), 0);
        ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
        send_to_background(pty);
        const std::size_t mark = pty.mark();
        ASSERT_EQ(kill(pty.game(), signo), 0);
        EXPECT_EQ(pty.status(), 128 + signo);
        const std::string_view out = pty.output(mark);
        EXPECT_NE(out.find(LEAVE_SCREEN), std::string_view::npos) << testing::PrintToString(out);
        EXPECT_EQ(out.find('H'), std::string_view::npos) << testing::PrintToString(out);
        EXPECT_EQ(out.find("\x1b[K"), std::string_view::npos) << testing::PrintToString(out);
        EXPECT_TRUE(same_modes(pty.modes(), PtyGame::COOKED));
    }
}

// Has the game block writing to a terminal that takes nothing more: each resize redraws
// the whole screen and nothing is read meanwhile.
testing::AssertionResult fill_terminal(PtyGame& pty) {
    const auto deadline = SteadyClock::now() + DEFAULT_TIMEOUT;
    for (unsigned short cols = 80; SteadyClock::now() < deadline; cols ^= 1) {
        pty.resize(cols);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string wchan = proc_file(pty.game(), "wchan");
        if (wchan == "wait_woken" || wchan.find("tty_write") != std::string::npos)
            return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the game never blocked on the full terminal";
}

// Quits sent again and again while the game is blocked writing to a terminal that takes
// nothing more: the first one's restore blocks too, and the later ones must wait for it.
TEST(JobControl, QuitsWhileTheTerminalIsFullRestoreItWholeAndEndByTheFirst) {
    PtyGame pty;
    ASSERT_GT(pty.game(), 0);
    ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
    ASSERT_TRUE(fill_terminal(pty));
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(kill(pty.game(), SIGQUIT), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(pty.status(), 128 + SIGQUIT);
    EXPECT_TRUE(same_modes(pty.modes(), PtyGame::COOKED));
    EXPECT_NE(pty.output().rfind(LEAVE_SCREEN), std::string_view::npos);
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
        PtyGame pty;
        ASSERT_GT(pty.game(), 0);
        ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
        ASSERT_TRUE(fill_terminal(pty));
        ASSERT_EQ(kill(pty.game(), c.first), 0);
        // Pending signals are taken lowest number first, whatever order they came in.
        ASSERT_TRUE(eventually("the first signal taken",
                               [&] { return !signal_pending(pty.game(), c.first); }));
        ASSERT_EQ(kill(pty.game(), c.second), 0);
        EXPECT_EQ(pty.status(), 128 + c.first);
        EXPECT_TRUE(same_modes(pty.modes(), PtyGame::COOKED));
        EXPECT_NE(pty.output().rfind(LEAVE_SCREEN), std::string_view::npos);
    }
}

// A stop that came in the middle of a drawing waits for the drawing's end; a continue
// before then drops it, as the system drops a stop signal still pending at a continue
// (under a launcher, fg comes while the game is still drawing): the game is not stopped
// after the continue, and keys act.
TEST(JobControl, AContinueDropsAStopThatWaitsForTheDrawingsEnd) {
    PtyGame pty;
    ASSERT_GT(pty.game(), 0);
    ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
    ASSERT_TRUE(fill_terminal(pty));
    ASSERT_EQ(kill(pty.game(), SIGTSTP), 0);
    ASSERT_TRUE(eventually("the stop taken", [&] { return !signal_pending(pty.game(), SIGTSTP); }));
    ASSERT_EQ(kill(pty.game(), SIGCONT), 0);
    ASSERT_TRUE(
        eventually("the continue taken", [&] { return !signal_pending(pty.game(), SIGCONT); }));
    // The terminal takes the rest of the drawing, and the game's next screen.
    const auto until = SteadyClock::now() + std::chrono::milliseconds(1000);
    while (SteadyClock::now() < until) pty.read_some(50);
    EXPECT_NE(pty.state(), 'T');
    pty.type("q");
    EXPECT_EQ(pty.status(), 0);
}

// Started behind the shell, the game draws nothing and is not stopped for touching the
// terminal (its modes, its screen); brought to the foreground it draws the whole board
// and takes keys.
TEST(JobControl, StartedInTheBackgroundItDrawsNothingUntilFg) {
    PtyGame pty(true);
    ASSERT_GT(pty.game(), 0);
    ASSERT_TRUE(eventually("the game started", [&] {
        return proc_file(pty.game(), "cmdline").starts_with(REVERSI_BINARY);
    }));
    // Long enough for its start and several blinks of the cursor, which would be drawn.
    const auto until = SteadyClock::now() + std::chrono::milliseconds(1500);
    while (SteadyClock::now() < until) pty.read_some(50);
    EXPECT_EQ(pty.output(), "");
    EXPECT_NE(pty.state(), 'T') << "stopped by the terminal in the call "
                                << proc_file(pty.game(), "syscall");
    EXPECT_TRUE(same_modes(pty.modes(), PtyGame::COOKED));
    pty.tell_shell('G');
    ASSERT_EQ(kill(pty.game(), SIGCONT), 0);
    EXPECT_TRUE(pty.read_until(0, {TITLE, PROMPT, COMMAND_BAR}));
    const std::size_t mark = pty.mark();
    pty.type("m");
    EXPECT_TRUE(pty.read_until(mark, {"Possible Moves"}));
    pty.type("q");
    EXPECT_EQ(pty.status(), 0);
}

// Ended while it waits behind the shell, the game ends by the signal and has written
// nothing on the shell's terminal nor changed its modes.
TEST(JobControl, StartedInTheBackgroundAnEndingSignalEndsItUntouched) {
    for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signo));
        PtyGame pty(true);
        ASSERT_GT(pty.game(), 0);
        ASSERT_TRUE(eventually("the game waiting", [&] {
            return proc_file(pty.game(), "cmdline").starts_with(REVERSI_BINARY) &&
                   pty.state() == 'S';
        }));
        ASSERT_EQ(kill(pty.game(), signo), 0);
        EXPECT_EQ(pty.status(), 128 + signo);
        EXPECT_EQ(pty.output(), "");
        EXPECT_TRUE(same_modes(pty.modes(), PtyGame::COOKED));
    }
}

// The terminal given back to the game with no continue (a helper's tcsetpgrp, not a
// shell's fg): the game finds itself in the foreground, draws the board again, takes its
// modes back, and keys act.
TEST(JobControl, TheForegroundHandedBackWithoutAContinueBringsTheBoardBack) {
    PtyGame pty;
    ASSERT_GT(pty.game(), 0);
    ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
    const termios game_modes = pty.modes();
    send_to_background(pty);
    const std::size_t mark = pty.mark();
    pty.tell_shell('G');
    EXPECT_TRUE(pty.read_until(mark, {TITLE, PROMPT, COMMAND_BAR}));
    EXPECT_TRUE(modes_become(pty, game_modes));
    const std::size_t keys = pty.mark();
    pty.type("m");
    EXPECT_TRUE(pty.read_until(keys, {"Possible Moves"}));
    pty.type("q");
    EXPECT_EQ(pty.status(), 0);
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
    PtyGame pty;
    ASSERT_GT(pty.game(), 0);
    ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
    const std::size_t mark = pty.mark();
    ASSERT_TRUE(fill_terminal(pty));
    ASSERT_EQ(kill(pty.game(), SIGTSTP), 0);
    ASSERT_TRUE(eventually("the stop taken", [&] { return !signal_pending(pty.game(), SIGTSTP); }));
    ASSERT_TRUE(pty.read_until(mark, {LEAVE_SCREEN}));
    ASSERT_TRUE(state_becomes(pty, 'T'));
    const std::string_view out = pty.output(mark);
    const std::size_t left = out.find(LEAVE_SCREEN);
    const std::string_view before = out.substr(0, left);
    EXPECT_FALSE(ends_inside_a_sequence(before))
        << testing::PrintToString(before.substr(before.size() < 40 ? 0 : before.size() - 40));
    // The frame the stop came in reached its command bar, the last row drawn.
    const std::size_t frame = before.rfind(CLEAR);
    ASSERT_NE(frame, std::string_view::npos);
    EXPECT_NE(before.find(COMMAND_BAR, frame), std::string_view::npos)
        << testing::PrintToString(before.substr(frame));
    pty.set_modes(PtyGame::COOKED);
    ASSERT_EQ(kill(pty.game(), SIGCONT), 0);
    pty.type("q");
    EXPECT_EQ(pty.status(), 0);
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
    PtyGame pty;
    ASSERT_GT(pty.game(), 0);
    ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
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
        ASSERT_TRUE(pty.read_until(mark, {CLEAR, TITLE, PROMPT, COMMAND_BAR}))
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
