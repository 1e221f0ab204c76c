#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace terminal_signals {
namespace {

constexpr std::array recorded_signals{SIGINT, SIGTERM, SIGHUP, SIGWINCH};
// Every other signal whose default action ends the program, crashes first; the real-time
// signals follow them (their numbers are known only at run time).
constexpr std::array fixed_restoring_signals{
    SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT, SIGQUIT, SIGTRAP, SIGSYS,    SIGXCPU,
    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT,
};
// Writes that would raise these fail with an error instead (EPIPE, EFBIG), which the
// printer and the files report like any other failure.
constexpr std::array ignored_signals{SIGPIPE, SIGXFSZ};
constexpr int MAX_RESTORING_SIGNALS = 96;

volatile std::sig_atomic_t first_ending_signal = 0;
volatile std::sig_atomic_t resize_pending = 0;
int wake_pipe[2] = {-1, -1};

// Filled before the crash handlers are armed, read only by them.
char restore_bytes_buffer[1024];
std::size_t restore_bytes_length = 0;
struct termios restore_modes;
volatile std::sig_atomic_t crash_restore_armed = 0;

struct sigaction previous_recorded[recorded_signals.size()];
struct sigaction previous_ignored[ignored_signals.size()];
int restoring_signals[MAX_RESTORING_SIGNALS];
int restoring_count = 0;
struct sigaction previous_restoring[MAX_RESTORING_SIGNALS];
bool restoring_installed = false;

void wake() {
    const char byte = 0;
    // A full pipe already holds a wake-up; nothing is lost when this write fails.
    if (wake_pipe[1] >= 0 && write(wake_pipe[1], &byte, 1) < 0) {
    }
}

void record(int signo) {
    const int saved_errno = errno;
    if (signo == SIGWINCH)
        resize_pending = 1;
    else if (first_ending_signal == 0)
        first_ending_signal = signo;
    wake();
    errno = saved_errno;
}

// Only async-signal-safe calls: write, tcsetattr, raise.
void restore_and_raise(int signo) {
    if (crash_restore_armed) {
        crash_restore_armed = 0;
        std::size_t done = 0;
        while (done < restore_bytes_length) {
            const ssize_t n =
                write(STDOUT_FILENO, restore_bytes_buffer + done, restore_bytes_length - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        tcsetattr(STDIN_FILENO, TCSANOW, &restore_modes);
    }
    // SA_RESETHAND has put the default action back, and SA_NODEFER lets it act at once.
    raise(signo);
}

}  // namespace

bool install() {
    if (pipe(wake_pipe) != 0) return false;
    for (int fd : wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    first_ending_signal = 0;
    resize_pending = 0;
    struct sigaction action {};
    action.sa_handler = record;
    sigemptyset(&action.sa_mask);
    // Restarting keeps other slow calls (files, the printer) free of EINTR; the keyboard's
    // poll is woken by the pipe either way.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < recorded_signals.size(); ++i) {
        const int signo = recorded_signals[i];
        sigaction(signo, nullptr, &previous_recorded[i]);
        if (signo != SIGWINCH && previous_recorded[i].sa_handler == SIG_IGN) continue;
        sigaction(signo, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < ignored_signals.size(); ++i)
        sigaction(ignored_signals[i], &ignore, &previous_ignored[i]);
    return true;
}

void arm_crash_restore(const std::string& restore_bytes, const termios& modes) {
    restore_bytes_length = std::min(restore_bytes.size(), sizeof restore_bytes_buffer);
    std::memcpy(restore_bytes_buffer, restore_bytes.data(), restore_bytes_length);
    restore_modes = modes;
    restoring_count = 0;
    for (const int signo : fixed_restoring_signals) restoring_signals[restoring_count++] = signo;
    for (int signo = SIGRTMIN; signo <= SIGRTMAX && restoring_count < MAX_RESTORING_SIGNALS;
         ++signo)
        restoring_signals[restoring_count++] = signo;
    struct sigaction action {};
    action.sa_handler = restore_and_raise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int i = 0; i < restoring_count; ++i) {
        const int signo = restoring_signals[i];
        sigaction(signo, nullptr, &previous_restoring[i]);
        // One that was ignored when the game started stays ignored (nohup and the like).
        if (previous_restoring[i].sa_handler == SIG_IGN) continue;
        sigaction(signo, &action, nullptr);
    }
    restoring_installed = true;
    crash_restore_armed = 1;
}

void uninstall() {
    crash_restore_armed = 0;
    if (restoring_installed) {
        for (int i = 0; i < restoring_count; ++i)
            sigaction(restoring_signals[i], &previous_restoring[i], nullptr);
        restoring_installed = false;
    }
    for (std::size_t i = 0; i < recorded_signals.size(); ++i)
        sigaction(recorded_signals[i], &previous_recorded[i], nullptr);
    for (std::size_t i = 0; i < ignored_signals.size(); ++i)
        sigaction(ignored_signals[i], &previous_ignored[i], nullptr);
    for (int& fd : wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int wake_fd() {
    return wake_pipe[0];
}

void drain_wake() {
    char buffer[64];
    while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

int ending_signal() {
    return first_ending_signal;
}

bool take_resize() {
    if (resize_pending == 0) return false;
    resize_pending = 0;
    return true;
}

}  // namespace terminal_signals
