// The game on a pseudo-terminal of the test's own, under a small job-control shell: the
// test plays the shell's part (stopping the game, taking the terminal and setting it
// cooked, continuing the game in the background or the foreground) and can hold back the
// terminal's output, so that the game blocks writing to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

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

// The game, run by a shell of the test's making: it leads the terminal's session, starts
// the game in a process group of its own in the foreground, and then takes the terminal
// ('S') or gives it to the game ('G') when told. It ends with the game's status, 128 and
// the signal's number when a signal ended it.
class PtyGame {
  public:
    PtyGame() {
        int pid_pipe[2], command_pipe[2];
        if (pipe2(pid_pipe, O_CLOEXEC) != 0 || pipe2(command_pipe, O_CLOEXEC) != 0) return;
        termios modes = COOKED;
        winsize size{25, 80, 0, 0};
        shell_ = forkpty(&master_, nullptr, &modes, &size);
        if (shell_ == 0) {
            close(pid_pipe[0]);
            close(command_pipe[1]);
            run_shell(pid_pipe[1], command_pipe[0]);
        }
        close(pid_pipe[1]);
        close(command_pipe[0]);
        commands_ = command_pipe[1];
        if (shell_ > 0 && read(pid_pipe[0], &game_, sizeof game_) != sizeof game_) game_ = -1;
        close(pid_pipe[0]);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyGame() {
        if (game_ > 0 && !ended_) kill(game_, SIGKILL);
        if (shell_ > 0 && !ended_) {
            kill(shell_, SIGKILL);
            waitpid(shell_, nullptr, 0);
        }
        if (commands_ >= 0) close(commands_);
        if (master_ >= 0) close(master_);
    }
    PtyGame(const PtyGame&) = delete;
    PtyGame& operator=(const PtyGame&) = delete;

    static inline const termios COOKED = cooked_modes();

    pid_t game() const { return game_; }
    // Everything the game wrote from `from` on.
    std::string_view output(std::size_t from = 0) const {
        return std::string_view(output_).substr(std::min(from, output_.size()));
    }
    std::size_t mark() const { return output_.size(); }

    // Reads the terminal until what came from `from` on holds `texts`, in any order.
    testing::AssertionResult read_until(std::size_t from,
                                        std::initializer_list<std::string_view> texts) {
        const auto deadline = SteadyClock::now() + DEFAULT_TIMEOUT;
        for (;;) {
            bool all = true;
            for (std::string_view text : texts) all = all && output(from).find(text) != npos;
            if (all) return testing::AssertionSuccess();
            if (SteadyClock::now() > deadline || !read_some(100))
                return testing::AssertionFailure() << "not all of the texts came; after the mark:\n"
                                                   << testing::PrintToString(output(from));
        }
    }
    // Reads what the terminal has, waiting at most `wait_ms`; false at its end.
    bool read_some(int wait_ms) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, wait_ms) <= 0) return true;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
        return n > 0 || (n < 0 && errno == EAGAIN);
    }
    void type(std::string_view keys) {
        if (write(master_, keys.data(), keys.size()) < 0) ADD_FAILURE() << "cannot type";
    }
    termios modes() const {
        termios modes{};
        tcgetattr(master_, &modes);
        return modes;
    }
    void set_modes(const termios& modes) { tcsetattr(master_, TCSANOW, &modes); }
    void resize(unsigned short cols) {
        winsize size{25, cols, 0, 0};
        ioctl(master_, TIOCSWINSZ, &size);
    }
    // Has the shell take the terminal ('S') or give it to the game ('G'), and waits until
    // it has: a signal sent before then would find the terminal still with the other.
    void tell_shell(char command) {
        if (write(commands_, &command, 1) != 1) ADD_FAILURE() << "the shell is gone";
        const pid_t owner = command == 'S' ? shell_ : game_;
        EXPECT_TRUE(eventually("the terminal with its new owner",
                               [&] { return tcgetpgrp(master_) == owner; }));
    }
    // The shell's status once the game has ended, reading what the game writes meanwhile.
    int status() {
        close(commands_);
        commands_ = -1;
        int status = -1;
        const auto deadline = SteadyClock::now() + DEFAULT_TIMEOUT;
        while (waitpid(shell_, &status, WNOHANG) == 0) {
            if (SteadyClock::now() > deadline) return -1;
            read_some(10);
        }
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    static constexpr std::size_t npos = std::string_view::npos;

    [[noreturn]] static void run_shell(int pid_fd, int command_fd) {
        // As a shell: the terminal changes hands without the shell being stopped for it.
        signal(SIGTTOU, SIG_IGN);
        const pid_t game = fork();
        if (game == 0) {
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            char binary[] = REVERSI_BINARY, term[] = "TERM=xterm", lang[] = "LANG=C.UTF-8",
                 path[] = "PATH=/usr/bin:/bin";
            char* const argv[] = {binary, nullptr};
            char* const env[] = {term, lang, path, nullptr};
            execve(binary, argv, env);
            _exit(127);
        }
        setpgid(game, game);
        if (write(pid_fd, &game, sizeof game) != sizeof game) _exit(126);
        char command = 0;
        while (read(command_fd, &command, 1) == 1)
            tcsetpgrp(STDIN_FILENO, command == 'S' ? getpgrp() : game);
        int status = 0;
        while (waitpid(game, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }

    int master_ = -1;
    int commands_ = -1;
    pid_t shell_ = -1;
    pid_t game_ = -1;
    bool ended_ = false;
    std::string output_;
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

// Quits sent again and again while the game is blocked writing to a terminal that takes
// nothing more: the first one's restore blocks too, and the later ones must wait for it.
TEST(JobControl, QuitsWhileTheTerminalIsFullRestoreItWholeAndEndByTheFirst) {
    PtyGame pty;
    ASSERT_GT(pty.game(), 0);
    ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR}));
    // Each resize redraws the whole screen; nothing is read meanwhile, so the terminal's
    // buffer fills and the game blocks on its write.
    const auto deadline = SteadyClock::now() + DEFAULT_TIMEOUT;
    bool blocked = false;
    for (unsigned short cols = 80; !blocked && SteadyClock::now() < deadline; cols ^= 1) {
        pty.resize(cols);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string wchan = proc_file(pty.game(), "wchan");
        blocked = wchan == "wait_woken" || wchan.find("tty_write") != std::string::npos;
    }
    ASSERT_TRUE(blocked) << "the game never blocked on the full terminal";
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(kill(pty.game(), SIGQUIT), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(pty.status(), 128 + SIGQUIT);
    EXPECT_TRUE(same_modes(pty.modes(), PtyGame::COOKED));
    EXPECT_NE(pty.output().rfind(LEAVE_SCREEN), std::string_view::npos);
}

}  // namespace
}  // namespace e2e
