#include "platform/files/new_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/failure.h"
#include "platform/signal_safe/ending_cleanup.h"
#include "platform/signal_safe/pipe.h"

#if __has_include(<sys/random.h>) && !defined(REVERSI_POSIX_ONLY)
#include <sys/random.h>
#endif

namespace {

// Fills `bytes` from the system's random source, where it has one (getrandom); else the
// caller mixes the clock and the process number, which the exclusive create makes do: a
// name that is taken is tried again.
bool system_random(unsigned char* bytes, std::size_t size) {
#if defined(GRND_NONBLOCK)
    return ::getrandom(bytes, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
#else
    (void)bytes;
    (void)size;
    return false;
#endif
}

// A fresh name for the instant between naming the new file and renaming it over the old.
std::string temporary_name() {
    unsigned char random[6] = {};
    if (!system_random(random, sizeof random)) {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        const unsigned long long mix = static_cast<unsigned long long>(t.tv_nsec) ^
                                       (static_cast<unsigned long long>(::getpid()) << 32);
        std::memcpy(random, &mix, sizeof random);
    }
    char name[32];
    std::snprintf(name, sizeof name, ".brd-%02x%02x%02x%02x%02x%02x.tmp", random[0], random[1],
                  random[2], random[3], random[4], random[5]);
    return name;
}

// The open file as a path; linking the descriptor itself would need privileges.
std::string proc_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Gives an unnamed file, by its path under /proc, a name.
int link_unnamed(const std::string& proc, int dir_fd, const std::string& name) {
    return ::linkat(AT_FDCWD, proc.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Whether `leaf` now names the file open on `fd`.
bool names_our_file(int fd, int dir_fd, const std::string& leaf) {
    struct stat mine {
    }, named{};
    return ::fstat(fd, &mine) == 0 &&
           ::fstatat(dir_fd, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_ino == mine.st_ino && named.st_dev == mine.st_dev;
}

// Every signal the game catches back at its default, in a child that is not the game;
// those it ignores stay ignored.
void drop_handlers() {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int signo = 1; signo < NSIG; ++signo) {
        struct sigaction now {};
        if (::sigaction(signo, nullptr, &now) != 0) continue;
        const bool caught = (now.sa_flags & SA_SIGINFO) != 0 ||
                            (now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN);
        if (caught) ::sigaction(signo, &plain, nullptr);
    }
}

// Names the unnamed file `temp` and renames that over `leaf`, in a child process in a
// group of its own. Killing the game, or its process group, between the two calls would
// leave the temporary name for good; the child finishes both whatever happens to the
// game, and takes the name away again when the rename fails. A signal to the game's
// group that comes before the child has a group of its own ends it before either call. The child's
// error number comes back through a pipe of the two alone, not as its exit status, which whatever
// runs the game (a memory checker, say) may change.
bool link_and_rename(int fd, int dir_fd, const std::string& temp, const std::string& leaf) {
    // Made before the fork: the child only makes system calls.
    const std::string proc = proc_path(fd);
    int result_pipe[2];
    if (!open_pipe(result_pipe)) return false;
    // Held over the fork, so that no signal reaches the child while it has the game's
    // handlers, which would give the terminal back and show the held output from it too.
    sigset_t all, previous;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) {
        drop_handlers();
        ::setpgid(0, 0);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        int error = 0;
        if (link_unnamed(proc, dir_fd, temp) != 0) {
            error = errno;
        } else if (::renameat(dir_fd, temp.c_str(), dir_fd, leaf.c_str()) != 0) {
            error = errno;
            ::unlinkat(dir_fd, temp.c_str(), 0);
        }
        // Fewer bytes than the whole number tell the parent nothing came.
        if (::write(result_pipe[1], &error, sizeof error) != sizeof error) {
        }
        ::_exit(0);
    }
    const int fork_error = errno;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        ::close(result_pipe[0]);
        ::close(result_pipe[1]);
        errno = fork_error;
        return false;
    }
    ::close(result_pipe[1]);
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(result_pipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(result_pipe[0]);
    // Reaped when it is ours to wait for; with SIGCHLD ignored the system reaps it.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof error)) {
        // Ended before it could say (killed from outside): whether the name is now our
        // file says what happened.
        errno = EAGAIN;
        return names_our_file(fd, dir_fd, leaf);
    }
    errno = error;
    return error == 0;
}

}  // namespace

IoResult open_new_file(int dir_fd, mode_t mode, NewFile& file) {
#if defined(O_TMPFILE) && !defined(REVERSI_POSIX_ONLY)
    if (::access("/proc/self/fd", X_OK) == 0) {
        file.fd.reset(::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (file.fd.get() >= 0) return SUCCESS;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return system_failure("create");
    }
#endif
    // A signal that ends the game while the name is there takes it away first.
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.temp_name = temporary_name();
        const ending_cleanup::SignalsHeld held;
        file.fd.reset(::openat(dir_fd, file.temp_name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.fd.get() >= 0) {
            ending_cleanup::watch_temporary(dir_fd, file.temp_name.c_str());
            break;
        }
        if (errno != EEXIST) break;
    }
    if (file.fd.get() >= 0) return SUCCESS;
    file.temp_name.clear();
    return system_failure("create");
}

IoResult put_in_place(NewFile& file, int dir_fd, const std::string& leaf, bool replace) {
    if (file.temp_name.empty()) {
        if (!replace) {
            if (link_unnamed(proc_path(file.fd.get()), dir_fd, leaf) == 0) return SUCCESS;
            return system_failure("link");
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (link_and_rename(file.fd.get(), dir_fd, temporary_name(), leaf)) return SUCCESS;
            if (errno != EEXIST) break;
        }
        return system_failure("rename");
    }
    if (::renameat(dir_fd, file.temp_name.c_str(), dir_fd, leaf.c_str()) == 0) {
        ending_cleanup::forget_temporary();
        return SUCCESS;
    }
    IoResult failed = system_failure("rename");
    remove_temporary(file, dir_fd);
    return failed;
}

void remove_temporary(const NewFile& file, int dir_fd) {
    if (file.temp_name.empty()) return;
    ::unlinkat(dir_fd, file.temp_name.c_str(), 0);
    ending_cleanup::forget_temporary();
}
