/*
 * Shrinks the view by what each write took: 10 bytes less 4 leaves 6 to send.
 */
#include "platform/signal_safe/write_all.h"

#include <cerrno>

bool write_all(int fd, std::string_view bytes, WriteCall write) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A zero return sets no errno of its own.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
