/*
 * Climbs a path looking for a directory closed to other users, and runs checks in a forked child
 * without root's rights, turning its exit status into an assertion result.
 */
#include "support/as_nobody.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace fs = std::filesystem;

// Starts at `path` itself, so the deepest closed directory wins; a relative a/b goes to a, then
// ends at the empty path.
std::optional<fs::path> closed_to_others(const fs::path& path) {
    for (fs::path dir = path;; dir = dir.parent_path()) {
        struct stat st {};
        if (stat(dir.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) == 0) return dir;
        if (dir == dir.root_path() || dir.empty()) return std::nullopt;
    }
}

testing::AssertionResult as_nobody(const std::function<void()>& checks) {
    // Text still buffered at the fork would be printed by both processes.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return testing::AssertionFailure() << "fork failed";
    if (pid == 0) {
        // A check that blocks ends the child, which fails the caller.
        alarm(30);
        // The user goes last: after setuid the child could no longer change its groups.
        if (setgroups(0, nullptr) != 0 || setgid(NOGROUP_GID) != 0 || setuid(NOBODY_UID) != 0)
            _exit(3);
        checks();
        // _exit flushes no stdio buffers.
        std::fflush(stdout);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return testing::AssertionFailure()
               << "the checks as nobody ended by signal " << WTERMSIG(status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return testing::AssertionFailure() << "cannot become nobody";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return testing::AssertionFailure() << "the checks as nobody failed (above)";
    return testing::AssertionSuccess();
}
