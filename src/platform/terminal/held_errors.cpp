#include "platform/terminal/held_errors.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

#include "platform/signal_safe/write_all.h"

namespace held_errors {
namespace {

// While the game's screen is up, what is written to standard error (a failed assertion's
// message) would be drawn on it and lost with it; it is kept in a file in memory instead,
// and written to the real standard error once the terminal is given back.
volatile std::sig_atomic_t held_errors_fd = -1;
volatile std::sig_atomic_t real_errors_fd = -1;

}  // namespace

void hold() {
    if (held_errors_fd >= 0 || !isatty(STDERR_FILENO)) return;
    const int held = memfd_create("reversi-errors", MFD_CLOEXEC);
    if (held < 0) return;
    const int real = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (real < 0 || dup2(held, STDERR_FILENO) < 0) {
        if (real >= 0) close(real);
        close(held);
        return;
    }
    real_errors_fd = real;
    held_errors_fd = held;
}

// Async-signal-safe: puts standard error back and writes there what it held, from the
// start whatever the offset of the writes.
void release() {
    const int held = held_errors_fd;
    const int real = real_errors_fd;
    if (held < 0) return;
    held_errors_fd = -1;
    real_errors_fd = -1;
    dup2(real, STDERR_FILENO);
    close(real);
    char buffer[512];
    off_t at = 0;
    for (ssize_t n; (n = pread(held, buffer, sizeof buffer, at)) > 0; at += n) {
        write_all(STDERR_FILENO, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    close(held);
}

}  // namespace held_errors
