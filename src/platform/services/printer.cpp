#include "platform/services/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/failure.h"
#include "platform/signal_safe/ending_cleanup.h"
#include "platform/signal_safe/ignored_signal.h"
#include "platform/signal_safe/pipe.h"

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

int remaining_ms(SteadyClock::time_point deadline) {
    const auto left = deadline - SteadyClock::now();
    if (left <= SteadyClock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// A spooler that closes its input early makes write fail with EPIPE instead of raising
// SIGPIPE, which would end the game. The old action comes back when printing is over.
class SigpipeIgnored {
  public:
    SigpipeIgnored() { ignore_signal(SIGPIPE, old_); }
    ~SigpipeIgnored() { sigaction(SIGPIPE, &old_, nullptr); }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

  private:
    struct sigaction old_ {};
};

// Starts lp with its standard input on `input_fd` and its output on the null device; the
// pipe's own descriptors are close-on-exec. The child leads a session of its own, without
// a controlling terminal: a spooler that opens /dev/tty (to ask for a password) can then
// neither scramble the game's screen nor take its keys, and it stays out of the
// terminal's signals. Its process group is its own number, so that it and whatever it
// starts can be killed together. It gets every signal back at its default (the game
// ignores SIGPIPE and SIGXFSZ, and a launcher may have ignored more) and none blocked.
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
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    char lp[] = "lp";
    char* const argv[] = {lp, nullptr};
    const int rc = posix_spawnp(&pid, lp, &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// Written to by SIGCHLD while a wait without process descriptors lasts.
volatile sig_atomic_t child_pipe_write = -1;

void child_ended(int) {
    const int saved_errno = errno;
    write_wake_up(child_pipe_write);
    errno = saved_errno;
}

int open_process_fd(pid_t pid) {
#if defined(SYS_pidfd_open) && !defined(REVERSI_POSIX_ONLY)
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// lp's end as a descriptor that becomes readable, for as long as the print lasts: lp's
// own where the system has them, else a pipe that SIGCHLD writes to. The child may have
// ended before the watch began: the wait looks with waitpid before each sleep.
class ExitWatch {
  public:
    ExitWatch(pid_t pid, ChildWatch watch) {
        if (watch == ChildWatch::process_fd) fd_ = open_process_fd(pid);
        if (fd_ >= 0) return;
        int fds[2];
        if (!open_pipe(fds, true)) return;
        fd_ = fds[0];
        child_pipe_write = fds[1];
        struct sigaction action {};
        action.sa_handler = child_ended;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        sigaction(SIGCHLD, &action, &old_);
        piped_ = true;
    }
    ~ExitWatch() {
        if (piped_) {
            sigaction(SIGCHLD, &old_, nullptr);
            const int write_end = child_pipe_write;
            child_pipe_write = -1;
            ::close(write_end);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;

    // -1 when neither could be made: the wait then sleeps until its deadline, or a wake.
    int fd() const { return fd_; }
    void drain() const {
        if (piped_) drain_pipe(fd_);
    }

  private:
    int fd_ = -1;
    bool piped_ = false;
    struct sigaction old_ {};
};

enum class Waited { done, timed_out, stopped, lost };

// How the sending and the wait for lp went.
struct PrintRun {
    Waited waited = Waited::done;
    // Whether lp took the whole printout.
    bool sent = false;
    // lp's status once it is reaped.
    int status = 0;
    // The errno of a write or a wait that failed.
    int error = 0;
};

// One wait of at most `wait_ms` for `fd` (when not -1) and the stop's descriptor. A wake
// is consumed as it is seen, so a signal that does not end the game (a resize) cannot
// make the next wait return at once again.
Waited wait_once(const PrintStop& stop, int fd, short events, int wait_ms) {
    pollfd fds[3] = {{fd, events, 0}, {stop.wake_fd, POLLIN, 0}, {stop.input_fd, POLLIN, 0}};
    if (::poll(fds, 3, wait_ms) > 0 && (fds[1].revents & POLLIN) != 0) drain_pipe(stop.wake_fd);
    // A signal may be a continue or a resize, which the terminal answers at once too.
    if ((fds[1].revents != 0 || fds[2].revents != 0) && stop.read_input && !stop.read_input())
        return Waited::stopped;
    return stop.requested != nullptr && stop.requested() ? Waited::stopped : Waited::done;
}

// Sends the whole text before the deadline; `run.sent` is false when the pipe closed, with
// the write's errno.
Waited send_all(int fd, std::string_view text, SteadyClock::time_point deadline,
                const PrintStop& stop, PrintRun& run) {
    run.sent = false;
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            run.error = errno;
            return Waited::done;
        }
        const int wait_ms = remaining_ms(deadline);
        if (wait_ms == 0) return Waited::timed_out;
        if (wait_once(stop, fd, POLLOUT, wait_ms) == Waited::stopped) return Waited::stopped;
    }
    run.sent = true;
    return Waited::done;
}

// The child has ended: the group is forgotten while the child is still a zombie, so that
// no signal handler can kill a group that has its number after it is reaped.
void reap(pid_t pid, int& status) {
    ending_cleanup::forget_group();
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the child to exit before the deadline, asleep until it ends, the deadline
// passes, a signal comes or the terminal has something. A child that exited is reaped
// into `run.status`; a wait that failed leaves its errno in `run.error`.
Waited wait_for_exit(pid_t pid, SteadyClock::time_point deadline, const PrintStop& stop,
                     const ExitWatch& watch, PrintRun& run) {
    for (;;) {
        siginfo_t info{};
        const int r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == 0 && info.si_pid == pid) {
            reap(pid, run.status);
            return Waited::done;
        }
        if (r < 0 && errno != EINTR) {
            run.error = errno;
            return Waited::lost;
        }
        const int wait_ms = remaining_ms(deadline);
        if (wait_ms == 0) return Waited::timed_out;
        if (wait_once(stop, watch.fd(), POLLIN, wait_ms) == Waited::stopped) return Waited::stopped;
        watch.drain();
    }
}

// Kills lp's whole group while lp is not yet reaped (so the group's number is still
// its own), then reaps lp, so no zombie stays behind.
void kill_group(pid_t pid) {
    ::kill(-pid, SIGKILL);
    int status = 0;
    reap(pid, status);
}

// What a print that started lp came to, once lp is reaped or killed.
IoResult print_result(const PrintRun& run) {
    switch (run.waited) {
        case Waited::stopped:
            return refusal("printing stopped: the game is ending");
        case Waited::timed_out:
            return refusal("lp did not finish in time");
        case Waited::lost:
            return system_failure("lp could not be waited for", run.error);
        case Waited::done:
            break;
    }
    if (!run.sent) return system_failure("lp did not take the whole printout", run.error);
    if (!WIFEXITED(run.status)) return refusal("lp ended by a signal");
    if (WEXITSTATUS(run.status) != 0)
        return refusal("lp exited with status " + std::to_string(WEXITSTATUS(run.status)));
    return SUCCESS;
}

}  // namespace

IoResult LpPrinter::print(std::string_view text) {
    if (stop_.requested != nullptr && stop_.requested()) return refusal("stopped before lp");
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms_);
    int fds[2];
    if (!open_pipe(fds)) return system_failure("pipe");
    SigpipeIgnored sigpipe_ignored;
    pid_t pid = 0;
    int rc = 0;
    {
        ending_cleanup::SignalsHeld held;
        rc = spawn_lp(fds[0], pid);
        if (rc == 0) ending_cleanup::watch_group(pid);
    }
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return system_failure("lp", rc);
    }
    // Non-blocking, so a spooler that stops reading cannot hold the game past the deadline.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    const ExitWatch watch(pid, watch_);
    PrintRun run;
    run.waited = send_all(fds[1], text, deadline, stop_, run);
    ::close(fds[1]);
    if (run.waited != Waited::stopped) run.waited = wait_for_exit(pid, deadline, stop_, watch, run);
    if (run.waited == Waited::stopped || run.waited == Waited::timed_out) kill_group(pid);
    ending_cleanup::forget_group();
    return print_result(run);
}
