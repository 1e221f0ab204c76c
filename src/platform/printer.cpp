#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace {

long long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int remaining_ms(long long deadline) {
    const long long left = deadline - now_ms();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A spooler that closes its input early makes write fail with EPIPE instead of raising
// SIGPIPE, which would end the game. The old action comes back when printing is over.
class SigpipeIgnored {
  public:
    SigpipeIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &old_);
    }
    ~SigpipeIgnored() { sigaction(SIGPIPE, &old_, nullptr); }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

  private:
    struct sigaction old_ {};
};

// Starts lp with its standard input on `input_fd` and its output on the null device; the
// pipe's own descriptors are close-on-exec. The child gets SIGPIPE back at its default
// and no blocked signals.
int spawn_lp(int input_fd, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char lp[] = "lp";
    char* const argv[] = {lp, nullptr};
    const int rc = posix_spawnp(&pid, lp, &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// Sends the whole text before the deadline; false when the pipe closed or time ran out.
bool send_all(int fd, std::string_view text, long long deadline) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd p{fd, POLLOUT, 0};
        const int wait_ms = remaining_ms(deadline);
        if (wait_ms == 0) return false;
        if (::poll(&p, 1, wait_ms) < 0 && errno != EINTR) return false;
    }
    return true;
}

// The exit status of the child, or nothing when it was still running at the deadline
// (it is then killed and reaped, so no zombie stays behind).
bool wait_for_exit(pid_t pid, long long deadline, int& status) {
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return false;
        if (remaining_ms(deadline) == 0) break;
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

}  // namespace

IoResult LpPrinter::print(std::string_view text) {
    const long long deadline = now_ms() + timeout_ms_;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
    SigpipeIgnored sigpipe_ignored;
    pid_t pid = 0;
    const int rc = spawn_lp(fds[0], pid);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return {false, std::string("lp: ") + std::strerror(rc)};
    }
    // Non-blocking, so a spooler that stops reading cannot hold the game past the deadline.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    const bool sent = send_all(fds[1], text, deadline);
    ::close(fds[1]);
    int status = 0;
    if (!wait_for_exit(pid, deadline, status)) return {false, "lp did not finish in time"};
    if (!sent) return {false, "lp did not take the whole printout"};
    if (!WIFEXITED(status)) return {false, "lp ended by a signal"};
    if (WEXITSTATUS(status) != 0)
        return {false, "lp exited with status " + std::to_string(WEXITSTATUS(status))};
    return {true, {}};
}
