// What the game sends a terminal, under every terminal type installed here, read from a
// pseudo-terminal of its own: the keypad is never switched to application mode (where
// some terminals send digits whatever NumLock says), pastes are asked to come bracketed,
// and every mode it sets is reset on the way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Every terminal type in the system's terminal database.
std::vector<std::string> installed_terminal_types() {
    std::set<std::string> names;
    for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file() && it->path().parent_path().filename().string().size() <= 2)
                names.insert(it->path().filename().string());
    }
    return {names.begin(), names.end()};
}

struct GameRun {
    std::string before_quit;  // everything up to the first prompt
    std::string after_quit;   // everything after the q
    int status = -1;
};

// Reads what the game writes until `marker` has come (or, with none, until the end), for
// at most `timeout`.
bool read_until(int master, std::string& out, std::string_view marker,
                std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (!marker.empty() && out.find(marker) != std::string::npos) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) return false;
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return marker.empty();  // EIO: the game's side is closed
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// The game on a fresh 80x25 pseudo-terminal under `term`, until its first prompt, then q.
GameRun run_game(const std::string& term) {
    GameRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    const std::string slave = ptsname(master);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int fd = open(slave.c_str(), O_RDWR);
        if (fd < 0) _exit(127);
        ioctl(fd, TIOCSCTTY, 0);
        ioctl(fd, TIOCSWINSZ, &size);
        dup2(fd, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        if (fd > 2) close(fd);
        setenv("TERM", term.c_str(), 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(REVERSI_BINARY, REVERSI_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (read_until(master, run.before_quit, "Command Letter", 10s)) {
        if (write(master, "q", 1) != 1) ADD_FAILURE() << "cannot type q";
        read_until(master, run.after_quit, {}, 10s);
    } else {
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(master);
    return run;
}

TEST(StartupBytes, NoTerminalTypeGetsTheKeypadInApplicationModeAndPastesComeBracketed) {
    const std::vector<std::string> terms = installed_terminal_types();
    ASSERT_FALSE(terms.empty());
    int started = 0;
    for (const std::string& term : terms) {
        SCOPED_TRACE(term);
        const GameRun run = run_game(term);
        // Terminal types that cannot show the game are refused with one line, and send
        // nothing at all.
        if (run.before_quit.find("Command Letter") == std::string::npos) {
            EXPECT_EQ(run.status, 1) << run.before_quit;
            EXPECT_EQ(run.before_quit.find('\x1B'), std::string::npos);
            continue;
        }
        ++started;
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.before_quit.find("\x1B="), std::string::npos) << "keypad application mode";
        EXPECT_EQ(run.after_quit.find("\x1B="), std::string::npos) << "keypad application mode";
        EXPECT_NE(run.before_quit.find("\x1B[?2004h"), std::string::npos) << "bracketed paste";
        EXPECT_NE(run.after_quit.find("\x1B[?2004l"), std::string::npos) << "bracketed paste off";
        // A cursor-key mode set at the start is reset at the end.
        if (run.before_quit.find("\x1B[?1h") != std::string::npos) {
            EXPECT_NE(run.after_quit.find("\x1B[?1l"), std::string::npos) << "cursor keys reset";
        }
    }
    // xterm, screen, tmux, linux and vt100 among them.
    EXPECT_GE(started, 5);
}

}  // namespace
