/*
 * Opens /dev/null to test for a free descriptor, then checks the given errno for ENOMEM.
 */
#include "platform/terminal/system_shortage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int system_shortage(int error_after) {
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0) return errno;
    ::close(probe);
    return error_after == ENOMEM ? ENOMEM : 0;
}
