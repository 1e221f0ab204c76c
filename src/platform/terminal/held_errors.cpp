#include "platform/terminal/held_errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string_view>

#include "platform/signal_safe/memory_file.h"
#include "platform/signal_safe/write_all.h"

namespace held_errors {
namespace {

// Held standard error past this is shown by its first and last parts and a line that
// says how many bytes between them were left out.
constexpr off_t HELD_ERRORS_HEAD = 32 * 1024;
constexpr off_t HELD_ERRORS_TAIL = 32 * 1024;

// While the game's screen is up, what is written to standard error (a failed assertion's
// message) would be drawn on it and lost with it; it is kept in a file in memory instead,
// and written to the real standard error once the terminal is given back.
volatile std::sig_atomic_t held_errors_fd = -1;
volatile std::sig_atomic_t real_errors_fd = -1;

// Writes the held bytes from `from` up to `to` to standard error. Here and below a failed
// write is dropped: standard error is the only place the text could go.
void copy_held(int held, off_t from, off_t to) {
    char buffer[512];
    for (off_t at = from; at < to;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(to - at, sizeof buffer));
        const ssize_t n = pread(held, buffer, want, at);
        if (n <= 0) return;
        write_all(STDERR_FILENO, std::string_view(buffer, static_cast<std::size_t>(n)));
        at += n;
    }
}

// The count of bytes left out, on a line of its own; no formatting call is safe here.
void write_left_out(off_t count, bool line_open) {
    char digits[24];
    std::size_t start = sizeof digits;
    do {
        digits[--start] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count > 0 && start > 0);
    if (line_open) write_all(STDERR_FILENO, "\n");
    write_all(STDERR_FILENO, "[");
    write_all(STDERR_FILENO, std::string_view(digits + start, sizeof digits - start));
    write_all(STDERR_FILENO, " bytes of standard error left out]\n");
}

}  // namespace

void hold() {
    if (held_errors_fd >= 0 || !isatty(STDERR_FILENO)) return;
    const int held = open_memory_file("reversi-errors");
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
// start whatever the offset of the writes; past the bound, its first and last parts.
void release() {
    const int held = held_errors_fd;
    const int real = real_errors_fd;
    if (held < 0) return;
    held_errors_fd = -1;
    real_errors_fd = -1;
    dup2(real, STDERR_FILENO);
    close(real);
    struct stat status {};
    const off_t size = fstat(held, &status) == 0 ? status.st_size : 0;
    if (size <= HELD_ERRORS_HEAD + HELD_ERRORS_TAIL) {
        copy_held(held, 0, size);
    } else {
        copy_held(held, 0, HELD_ERRORS_HEAD);
        char last = '\n';
        const bool line_open = pread(held, &last, 1, HELD_ERRORS_HEAD - 1) == 1 && last != '\n';
        write_left_out(size - HELD_ERRORS_HEAD - HELD_ERRORS_TAIL, line_open);
        copy_held(held, size - HELD_ERRORS_TAIL, size);
    }
    close(held);
}

// The held bytes between the first and the last part are never shown: their memory is
// given back (a sparse file reads them as zeros), while the size still counts them.
void trim() {
#if defined(FALLOC_FL_PUNCH_HOLE) && !defined(REVERSI_POSIX_ONLY)
    const int held = held_errors_fd;
    struct stat status {};
    if (held < 0 || fstat(held, &status) != 0) return;
    const off_t middle = status.st_size - HELD_ERRORS_HEAD - HELD_ERRORS_TAIL;
    if (middle > 0)
        fallocate(held, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, HELD_ERRORS_HEAD, middle);
#endif
}

}  // namespace held_errors
