// The C library's own wrappers for these calls may be inline ones under _FORTIFY_SOURCE,
// which would clash with the definitions below.
#undef _FORTIFY_SOURCE
#include "platform/files/injected_calls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace injected {

int unnamed_open_error = 0;
int rename_error = 0;
int link_error = 0;
void (*after_rename)() = nullptr;
std::vector<std::string> exclusive_creates;

// The settings are globals that outlast the test that made them, so one left in place would reach
// into the next test's saves.
void reset() {
    unnamed_open_error = 0;
    rename_error = 0;
    link_error = 0;
    after_rename = nullptr;
    exclusive_creates.clear();
}

}  // namespace injected

extern "C" int openat(int dir_fd, const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode argument is passed only when a file may be created; reading it otherwise is
    // undefined. O_TMPFILE contains the O_DIRECTORY bit on Linux, so the whole mask is compared,
    // or a plain directory open would match.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && injected::unnamed_open_error != 0) {
        errno = injected::unnamed_open_error;
        return -1;
    }
    // Noted before the call, so a create that the kernel refuses is listed too.
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
        injected::exclusive_creates.emplace_back(path);
    // A raw system call, since calling openat here would come back to this function; on failure it
    // sets errno itself.
    return static_cast<int>(::syscall(SYS_openat, dir_fd, path, flags, mode));
}

extern "C" int renameat(int old_dir, const char* old_path, int new_dir,
                        const char* new_path) noexcept {
    if (injected::rename_error != 0) {
        errno = injected::rename_error;
        return -1;
    }
    // With flags 0, renameat2 does what renameat does.
    const int renamed =
        static_cast<int>(::syscall(SYS_renameat2, old_dir, old_path, new_dir, new_path, 0));
    if (renamed == 0 && injected::after_rename != nullptr) injected::after_rename();
    return renamed;
}

extern "C" int linkat(int old_dir, const char* old_path, int new_dir, const char* new_path,
                      int flags) noexcept {
    if (injected::link_error != 0) {
        errno = injected::link_error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, old_dir, old_path, new_dir, new_path, flags));
}
