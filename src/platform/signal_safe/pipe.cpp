/*
 * Makes close-on-exec pipes and uses non-blocking ones as a wake-up flag: write_wake_up puts a
 * byte in, drain_pipe empties them.
 */
#include "platform/signal_safe/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool open_pipe(int fds[2], bool nonblocking) {
#if defined(REVERSI_HAVE_PIPE2) && !defined(REVERSI_POSIX_ONLY)
    return ::pipe2(fds, O_CLOEXEC | (nonblocking ? O_NONBLOCK : 0)) == 0;
#else
    return open_pipe_posix(fds, nonblocking);
#endif
}

bool open_pipe_posix(int fds[2], bool nonblocking) {
    if (::pipe(fds) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        if (::fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0 ||
            (nonblocking && ::fcntl(fds[i], F_SETFL, ::fcntl(fds[i], F_GETFL) | O_NONBLOCK) != 0)) {
            // close may overwrite errno, so the fcntl failure is kept for the caller.
            const int saved = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            errno = saved;
            return false;
        }
    }
    return true;
}

void drain_pipe(int fd) {
    char buffer[64];
    // Ends on -1 (EAGAIN when empty) or on 0 once every write end is closed.
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

void write_wake_up(int fd) {
    const char byte = 0;
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
    }
}
