/*
 * Runs a child on a new pseudo-terminal and plays the person at the other end, typing bytes and
 * collecting what comes back. Output only ever grows in one buffer, so a position taken earlier
 * stays valid as the start of a later search. The descriptor is non-blocking, and the waiting
 * calls share one pattern: poll briefly, take in what came, check a steady-clock deadline. Reading
 * goes on even while typing or waiting for the exit, because a child whose output nobody takes can
 * block on a full terminal.
 */
#include "e2e/pty_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace e2e {

using SteadyClock = std::chrono::steady_clock;

namespace {

// The result borrows the strings' own storage and ends with the null that exec-style calls need,
// so `strings` must outlive it unchanged.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

PtyDriver::PtyDriver(const PtyChild& child, const termios* modes, unsigned short rows,
                     unsigned short cols) {
    winsize size{rows, cols, 0, 0};
    // forkpty takes a non-const pointer, hence the copy; a null pointer leaves the new terminal
    // its default modes.
    termios copy{};
    if (modes != nullptr) copy = *modes;
    child_ = forkpty(&master_, nullptr, modes != nullptr ? &copy : nullptr, &size);
    if (child_ == 0) {
        child();
        // Reached only if `child` returns. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    if (child_ < 0) {
        master_ = -1;
        return;
    }
    // Programs started later must not inherit the master: while one held it, closing it here would
    // not hang up the terminal.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyDriver::PtyDriver(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[64];
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        if (master_ >= 0) close(master_);
        master_ = -1;
        return;
    }
    // Sized before the spawn, so the program's first look at the window already finds 25 rows by
    // 80 columns.
    winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    // A session of its own, where the terminal opened first becomes the controlling one.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened without O_NOCTTY after the new session is made, which is what gives the child its
    // controlling terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, name, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    std::vector<char*> args = pointers(argv), envp = pointers(env);
    if (posix_spawn(&child_, args[0], &actions, &attr, args.data(), envp.data()) != 0) child_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyDriver::~PtyDriver() {
    // A reaped pid may already belong to another process, so it is signalled only while still
    // unreaped.
    if (child_ > 0 && !waited_) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

// True means the terminal has not ended, not that bytes came: a quiet wait also returns true.
bool PtyDriver::read_some(int wait_ms) {
    if (ended_ || master_ < 0) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, wait_ms) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    // EIO: the far side is closed by everyone who held it.
    ended_ = true;
    return false;
}

testing::AssertionResult PtyDriver::read_until(std::size_t from,
                                               std::initializer_list<std::string_view> texts,
                                               std::chrono::milliseconds timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    for (;;) {
        // The texts are looked for before the deadline, so output read in the last round still
        // counts.
        bool all = true;
        for (std::string_view text : texts)
            all = all && output(from).find(text) != std::string_view::npos;
        if (all) return testing::AssertionSuccess();
        if (SteadyClock::now() > deadline || !read_some(50))
            return testing::AssertionFailure()
                   << (ended_ ? "the terminal ended" : "the time ran out")
                   << " before all of the texts came; after the mark:\n"
                   << testing::PrintToString(std::string(output(from)));
    }
}

testing::AssertionResult PtyDriver::read_to_end(std::chrono::milliseconds timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    while (read_some(50))
        if (SteadyClock::now() > deadline)
            return testing::AssertionFailure() << "the terminal is still open";
    return testing::AssertionSuccess();
}

int PtyDriver::wait_status(std::chrono::milliseconds timeout) {
    if (child_ <= 0) return -1;
    const auto deadline = SteadyClock::now() + timeout;
    int status = -1;
    while (!waited_) {
        const pid_t done = waitpid(child_, &status, WNOHANG);
        if (done == child_) {
            waited_ = true;
            break;
        }
        if (SteadyClock::now() > deadline) return -1;
        // Reading paces the loop until the terminal ends; from then on it returns at once, and the
        // sleep prevents a busy loop.
        if (!read_some(10)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    // Even a child that ended just before the deadline leaves a full second for reading its last
    // output.
    if (!read_to_end(std::max(left, std::chrono::milliseconds(1000)))) return -1;
    return status;
}

void PtyDriver::type(std::string_view keys, std::chrono::milliseconds timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    while (!keys.empty() && master_ >= 0) {
        const ssize_t n = write(master_, keys.data(), keys.size());
        if (n > 0) {
            keys.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || SteadyClock::now() > deadline) break;
        // Waiting for room alone could deadlock: the child may be stuck writing output and so
        // never read the keys.
        pollfd fd{master_, POLLOUT | POLLIN, 0};
        if (poll(&fd, 1, 50) > 0 && (fd.revents & POLLIN) != 0 && !read_some(0)) break;
    }
    if (!keys.empty()) ADD_FAILURE() << "cannot type: " << keys.size() << " bytes not taken";
}

termios PtyDriver::modes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
}

void PtyDriver::set_modes(const termios& modes) {
    tcsetattr(master_, TCSANOW, &modes);
}

void PtyDriver::resize(unsigned short rows, unsigned short cols) {
    winsize size{rows, cols, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
}

pid_t PtyDriver::foreground() const {
    return tcgetpgrp(master_);
}

// Asked of the child's side: the master's own count is of what the child wrote.
int PtyDriver::unread_input() const {
    char name[64];
    if (master_ < 0 || ptsname_r(master_, name, sizeof name) != 0) return -1;
    const int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int queued = -1;
    if (ioctl(fd, TIOCINQ, &queued) != 0) queued = -1;
    close(fd);
    return queued;
}

void PtyDriver::hang_up() {
    if (master_ >= 0) close(master_);
    master_ = -1;
    // From here read_some returns false at once, so the waiting calls stop instead of running to
    // their timeouts.
    ended_ = true;
}

void exec_game(bool hangup_ignored) {
    for (int signo = 1; signo < NSIG; ++signo) signal(signo, SIG_DFL);
    if (hangup_ignored) signal(SIGHUP, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Pointers into what is already there: nothing is allocated after a fork.
    char binary[] = REVERSI_BINARY;
    char* const argv[] = {binary, nullptr};
    // The zeroed slots supply the closing null, so GAME_ENV may hold at most seven entries.
    char* env[8] = {};
    std::size_t n = 0;
    for (const std::string& entry : GAME_ENV) env[n++] = const_cast<char*>(entry.c_str());
    execve(binary, argv, env);
    _exit(127);
}

int shell_status(int wait_status) {
    if (wait_status < 0) return -1;
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    // SIGHUP is 1 and gives 129; SIGINT is 2 and gives 130.
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return -1;
}

}  // namespace e2e
