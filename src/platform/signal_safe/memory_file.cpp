#include "platform/signal_safe/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int open_memory_file(const char* name) {
#if defined(MFD_CLOEXEC) && !defined(REVERSI_POSIX_ONLY)
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd >= 0 || errno != ENOSYS) return fd;
#else
    (void)name;
#endif
    return open_unlinked_file();
}

// The folder is P_tmpdir, not TMPDIR: the game reads no other environment than it says.
// Only a kill that cannot be caught, between the two calls, leaves the name behind.
int open_unlinked_file() {
    char name[] = P_tmpdir "/reversi-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return -1;
    ::unlink(name);
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}
