/*
 * Keeps one process group and one temporary file name in static slots a handler can read: the
 * watch calls fill them, the forget calls empty them, and clean_up acts on what is still set.
 */
#include "platform/signal_safe/ending_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/signal_safe/signal_sets.h"

namespace ending_cleanup {
namespace {

volatile std::sig_atomic_t group_to_kill = 0;
// The name is written while every signal is held, and read only by a handler.
volatile std::sig_atomic_t temporary_dir = -1;
char temporary_name[64];

}  // namespace

SignalsHeld::SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    for (const int fault : signal_sets::faults) sigdelset(&all, fault);
    sigprocmask(SIG_BLOCK, &all, &previous_);
}

SignalsHeld::~SignalsHeld() {
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void watch_group(pid_t group) {
    group_to_kill = group;
}

void forget_group() {
    group_to_kill = 0;
}

void watch_temporary(int dir_fd, const char* name) {
    if (std::strlen(name) >= sizeof temporary_name) return;
    // Copied before the descriptor is set, since a descriptor of 0 or more tells clean_up that the
    // name is ready.
    std::strcpy(temporary_name, name);
    temporary_dir = dir_fd;
}

void forget_temporary() {
    temporary_dir = -1;
}

void clean_up() {
    const int saved_errno = errno;
    // A negative pid addresses the whole group; 0 would signal the game's own.
    if (const pid_t group = group_to_kill; group > 0) ::kill(-group, SIGKILL);
    if (const int dir = temporary_dir; dir >= 0) ::unlinkat(dir, temporary_name, 0);
    group_to_kill = 0;
    temporary_dir = -1;
    errno = saved_errno;
}

}  // namespace ending_cleanup
