#include "platform/terminal/signals.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "platform/signal_safe/ending_cleanup.h"
#include "platform/signal_safe/ignored_signal.h"
#include "platform/signal_safe/pipe.h"
#include "platform/signal_safe/signal_sets.h"
#include "platform/signal_safe/write_all.h"
#include "platform/terminal/held_errors.h"

// A sanitizer's report ends the program without a signal; it is told to give the
// terminal back first, so that the report shows.
#if defined(__SANITIZE_ADDRESS__)
#define REVERSI_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define REVERSI_SANITIZED 1
#endif
#endif
#ifdef REVERSI_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace terminal_signals {
namespace {

// The faults, the other restoring signals and the real-time ones, given the terminal back
// by their handler.
constexpr int MAX_RESTORING_SIGNALS = 96;
// The handlers run here, so that a stack overflow still puts the terminal back. Room for
// them and for what a sanitizer adds to their frames.
constexpr std::size_t ALTERNATE_STACK_SIZE = 128 * 1024;

volatile std::sig_atomic_t first_ending_signal = 0;
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t continued_pending = 0;
// A stop that came while the screen was being drawn, taken once the drawing is done.
volatile std::sig_atomic_t drawing = 0;
volatile std::sig_atomic_t stop_deferred = 0;
// Every signal that ends the game but the synchronous faults, blocked while the terminal
// is being put back.
sigset_t ending_set;
int wake_pipe[2] = {-1, -1};

// Bytes a handler writes, as long as the terminal's capabilities make them: grown outside
// any handler, never shrunk, and changed only with the signals that read them blocked.
struct HandlerBytes {
    char* data = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;
};
// What leaves the game's screen, and what first takes the cursor to the bottom line and
// clears it there.
HandlerBytes leave_bytes_buffer;
HandlerBytes bottom_line_buffer;
struct termios restore_modes;
volatile std::sig_atomic_t crash_restore_armed = 0;
// HELD while the game's screen and modes are on the terminal: from the start, and again
// from each entry after a stop that gave them back. GIVING_BACK while they are being put
// back, so that a fault in the middle puts them back again.
enum : int { GIVEN_BACK = 0, HELD = 1, GIVING_BACK = 2 };
volatile std::sig_atomic_t terminal_held = GIVEN_BACK;
alignas(16) char alternate_stack[ALTERNATE_STACK_SIZE];
stack_t previous_stack{};
bool stack_installed = false;
// A continue came while a stop was giving the terminal back: the stop is over already.
volatile std::sig_atomic_t continued_while_stopping = 0;

struct sigaction previous_job_control[signal_sets::job_control.size()];
struct sigaction stop_action;

struct sigaction previous_ending[signal_sets::ending.size()];
struct sigaction previous_resize;
struct sigaction previous_ignored[signal_sets::ignored.size()];
int restoring_signals[MAX_RESTORING_SIGNALS];
int restoring_count = 0;
struct sigaction previous_restoring[MAX_RESTORING_SIGNALS];
bool restoring_installed = false;

void wake() {
    write_wake_up(wake_pipe[1]);
}

void record_ending(int signo) {
    const int saved_errno = errno;
    if (first_ending_signal == 0) first_ending_signal = signo;
    wake();
    errno = saved_errno;
}

void record_resize(int) {
    const int saved_errno = errno;
    resize_pending = 1;
    wake();
    errno = saved_errno;
}

// Also on a terminal that is not the game's controlling one, which has no job control.
bool in_foreground() {
    const Foreground holder = foreground();
    return holder == Foreground::game || holder == Foreground::none;
}

// Only async-signal-safe calls here and below: write, tcsetattr, tcgetpgrp, sigaction,
// sigprocmask, raise. SIGTTOU is blocked wherever this runs, so that a shell that has
// taken the terminal back already (a launcher in the game's process group stopped on the
// same Ctrl-Z) cannot stop the game in the middle: the terminal gets its modes and its
// normal screen back all the same, but the cursor is moved only while the terminal is
// still the game's.
std::string_view view(const HandlerBytes& bytes) {
    return {bytes.data == nullptr ? "" : bytes.data, bytes.length};
}

}  // namespace

// A fault while it runs (the only signal not held off) comes back here from its own
// handler, which writes what leaves the screen and sets the modes again.
bool give_terminal_back(bool to_bottom) {
    const int state = terminal_held;
    if (state == GIVEN_BACK) return false;
    terminal_held = GIVING_BACK;
    // A terminal that takes no more bytes (gone, or a full pipe) still gets its modes
    // back below: nothing else could be done with a failed write here.
    if (state == HELD && to_bottom && in_foreground())
        write_all(STDOUT_FILENO, view(bottom_line_buffer));
    write_all(STDOUT_FILENO, view(leave_bytes_buffer));
    tcsetattr(STDIN_FILENO, TCSANOW, &restore_modes);
    terminal_held = GIVEN_BACK;
    return true;
}

namespace {

// The flag is cleared only once the terminal is back, so that a fault while it is being
// put back finds it still to do.
void give_back_before_death() {
    if (crash_restore_armed) {
        give_terminal_back(true);
        crash_restore_armed = 0;
    }
    held_errors::release();
}

// Takes the default action of `signo` now, as if it had not been caught: raised while
// blocked (as it is in every handler here, and wherever the terminal is given back), it
// acts when it alone is let go. Comes back only from a signal that does not end the
// program: a stop, once continued.
void take_default_action(int signo) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signo, &default_action, nullptr);
    raise(signo);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// The program's own faults, abort's too: each ends it by itself.
bool is_own_fault(int signo) {
    return signo == SIGABRT || signal_sets::contains(signal_sets::faults, signo);
}

// Runs with every ending signal but the faults blocked, so that a burst of them (`Ctrl-\`
// again and again) cannot cut the restore short; the first to arrive ends the game. A
// fault ends it by itself, as it would have.
void restore_and_raise(int signo) {
    ending_cleanup::clean_up();
    give_back_before_death();
    const int first = first_ending_signal;
    take_default_action(first != 0 && !is_own_fault(signo) ? first : signo);
}

// Stops the game the way SIGTSTP would, with the terminal given back first; the rest of
// the game learns of the continue through continued_pending. A continue that came while
// the terminal was being given back (fg typed at once, the game slow) has ended the stop
// already, as the system drops a stop that is pending when a continue comes.
void stop_now() {
    const int saved_errno = errno;
    continued_while_stopping = 0;
    if (crash_restore_armed) give_terminal_back(true);
    if (continued_while_stopping == 0) take_default_action(SIGTSTP);
    // Continued: the handler comes back for the next stop.
    sigaction(SIGTSTP, &stop_action, nullptr);
    continued_pending = 1;
    wake();
    errno = saved_errno;
}

void stop(int) {
    if (drawing) {
        stop_deferred = 1;
        return;
    }
    stop_now();
}

// The ending signals and a stop, which would put the terminal back in the middle too, and
// SIGTTOU, which would stop the game there once the shell has the terminal.
sigset_t giving_back_set() {
    sigset_t set = ending_set;
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGTTOU);
    return set;
}

// Copies `bytes` whole into a buffer the handlers read, with those handlers held off
// meanwhile; a longer one is made first, and the old one freed once none can read it.
void set_buffer(HandlerBytes& buffer, std::string_view bytes) {
    char* grown = bytes.size() > buffer.capacity ? new char[bytes.size()] : nullptr;
    const sigset_t held = giving_back_set();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &held, &previous);
    char* old = nullptr;
    if (grown != nullptr) {
        buffer.length = 0;
        old = buffer.data;
        buffer.data = grown;
        buffer.capacity = bytes.size();
    }
    std::memcpy(buffer.data, bytes.data(), bytes.size());
    buffer.length = bytes.size();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    delete[] old;
}

// A continue also drops a stop deferred until a drawing's end: the system does the same
// with a stop signal still pending.
void continued(int) {
    const int saved_errno = errno;
    continued_pending = 1;
    continued_while_stopping = 1;
    stop_deferred = 0;
    wake();
    errno = saved_errno;
}

}  // namespace

bool install() {
    if (!open_pipe(wake_pipe, true)) {
        wake_pipe[0] = wake_pipe[1] = -1;
        return false;
    }
    first_ending_signal = 0;
    resize_pending = 0;
    continued_pending = 0;
    terminal_held = GIVEN_BACK;
    stop_deferred = 0;
    sigemptyset(&ending_set);
    for (const int signo : signal_sets::ending) sigaddset(&ending_set, signo);
    for (const int signo : signal_sets::restoring) sigaddset(&ending_set, signo);
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) sigaddset(&ending_set, signo);
    struct sigaction action {};
    action.sa_handler = record_ending;
    action.sa_mask = ending_set;
    // Restarting keeps other slow calls (files, the printer) free of EINTR; the keyboard's
    // poll is woken by the pipe either way.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < signal_sets::ending.size(); ++i) {
        const int signo = signal_sets::ending[i];
        sigaction(signo, nullptr, &previous_ending[i]);
        if (previous_ending[i].sa_handler == SIG_IGN) continue;
        sigaction(signo, &action, nullptr);
    }
    action.sa_handler = record_resize;
    sigaction(SIGWINCH, &action, &previous_resize);
    for (std::size_t i = 0; i < signal_sets::ignored.size(); ++i)
        ignore_signal(signal_sets::ignored[i], previous_ignored[i]);
    // Caught before the terminal library starts, which then leaves the stops to us.
    stop_action = {};
    stop_action.sa_handler = stop;
    stop_action.sa_mask = giving_back_set();
    stop_action.sa_flags = SA_RESTART;
    struct sigaction continue_action {};
    continue_action.sa_handler = continued;
    sigemptyset(&continue_action.sa_mask);
    continue_action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < signal_sets::job_control.size(); ++i)
        sigaction(signal_sets::job_control[i], nullptr, &previous_job_control[i]);
    // Without job control (an ignored SIGTSTP) nothing stops the game from the keyboard.
    static_assert(signal_sets::job_control[0] == SIGTSTP);
    if (previous_job_control[0].sa_handler != SIG_IGN) sigaction(SIGTSTP, &stop_action, nullptr);
    sigaction(SIGCONT, &continue_action, nullptr);
    return true;
}

void arm_crash_restore(const std::string& leave_bytes, const termios& modes) {
    set_leave_bytes(leave_bytes);
    restore_modes = modes;
    restoring_count = 0;
    for (const int signo : signal_sets::faults) restoring_signals[restoring_count++] = signo;
    for (const int signo : signal_sets::restoring) restoring_signals[restoring_count++] = signo;
    for (int signo = SIGRTMIN; signo <= SIGRTMAX && restoring_count < MAX_RESTORING_SIGNALS;
         ++signo)
        restoring_signals[restoring_count++] = signo;
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    stack_installed = sigaltstack(&stack, &previous_stack) == 0;
    struct sigaction action {};
    action.sa_handler = restore_and_raise;
    action.sa_mask = giving_back_set();
    action.sa_flags = SA_ONSTACK;
    for (int i = 0; i < restoring_count; ++i) {
        const int signo = restoring_signals[i];
        sigaction(signo, nullptr, &previous_restoring[i]);
        // One that was ignored when the game started stays ignored (nohup and the like).
        if (previous_restoring[i].sa_handler == SIG_IGN) continue;
        sigaction(signo, &action, nullptr);
    }
    restoring_installed = true;
    terminal_held = HELD;
    crash_restore_armed = 1;
    held_errors::hold();
#ifdef REVERSI_SANITIZED
    __sanitizer_set_death_callback(give_back_before_death);
#endif
}

bool send_from_key(int signo, bool flush, bool whole_group) {
    struct sigaction current {};
    sigset_t mask;
    if (sigaction(signo, nullptr, &current) != 0 || current.sa_handler == SIG_IGN ||
        sigprocmask(SIG_BLOCK, nullptr, &mask) != 0 || sigismember(&mask, signo) == 1)
        return false;
    // Held off until the terminal is back and the signal sent, so that one from outside
    // cannot cut the giving back short; the signal then acts as soon as they are let go.
    const sigset_t held = giving_back_set();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &held, &previous);
    give_terminal_back(true);
    if (flush) tcflush(STDIN_FILENO, TCIFLUSH);
    kill(whole_group ? 0 : getpid(), signo);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

void set_leave_bytes(const std::string& bytes) {
    set_buffer(leave_bytes_buffer, bytes);
}

void set_bottom_line(const std::string& bytes) {
    set_buffer(bottom_line_buffer, bytes);
}

void end_by_signal(int signo) {
    take_default_action(signo);
    // Only a signal whose default is not to end the program could come back here.
    _exit(128 + signo);
}

void uninstall() {
    crash_restore_armed = 0;
    if (restoring_installed) {
        for (int i = 0; i < restoring_count; ++i)
            sigaction(restoring_signals[i], &previous_restoring[i], nullptr);
        restoring_installed = false;
    }
    if (stack_installed) {
        sigaltstack(&previous_stack, nullptr);
        stack_installed = false;
    }
    for (std::size_t i = 0; i < signal_sets::ending.size(); ++i)
        sigaction(signal_sets::ending[i], &previous_ending[i], nullptr);
    sigaction(SIGWINCH, &previous_resize, nullptr);
    for (std::size_t i = 0; i < signal_sets::ignored.size(); ++i)
        sigaction(signal_sets::ignored[i], &previous_ignored[i], nullptr);
    for (std::size_t i = 0; i < signal_sets::job_control.size(); ++i)
        sigaction(signal_sets::job_control[i], &previous_job_control[i], nullptr);
    for (int& fd : wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void block_ending() {
    const sigset_t set = giving_back_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void release_ending() {
    // A signal recorded first has already decided the exit status; the rest are dropped
    // with the blocked signals when the program exits.
    if (first_ending_signal != 0) return;
    const sigset_t set = giving_back_set();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void begin_drawing() {
    drawing = 1;
}

void end_drawing() {
    drawing = 0;
    if (stop_deferred == 0) return;
    stop_deferred = 0;
    // As the handler would have, with the stop blocked meanwhile as it is there.
    const sigset_t blocked = giving_back_set();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    stop_now();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

Foreground foreground() {
    const pid_t group = tcgetpgrp(STDIN_FILENO);
    if (group >= 0) return group == getpgrp() ? Foreground::game : Foreground::other;
    return errno == ENOTTY ? Foreground::none : Foreground::lost;
}

bool consume_screen_left() {
    if (terminal_held != GIVEN_BACK) return false;
    terminal_held = HELD;
    return true;
}

bool consume_continue() {
    if (continued_pending == 0) return false;
    continued_pending = 0;
    return true;
}

int wake_fd() {
    return wake_pipe[0];
}

void drain_wake() {
    drain_pipe(wake_pipe[0]);
}

int ending_signal() {
    return first_ending_signal;
}

bool consume_resize() {
    if (resize_pending == 0) return false;
    resize_pending = 0;
    return true;
}

}  // namespace terminal_signals
