// A signal that ends the game in the middle of a save. Where the file system has no
// unnamed files, the save's named temporary is taken away before the game ends: the save
// runs in a child process whose /proc is hidden (in a mount namespace of its own), so the
// new file can only be a named one. A file written in place is never left half written.
// The child's handler does what the game's do.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/replace_file.h"
#include "platform/signal_safe/ending_cleanup.h"
#include "support/temp_dir.h"

// Every fork of this program, with SIGUSR1 raised in a child the moment it exists while
// armed: as a signal sent to the game's process group could come just then.
namespace {
bool signal_at_birth = false;
int births = 0;
}  // namespace

extern "C" pid_t fork() {
    using Fork = pid_t (*)();
    static const auto real_fork = reinterpret_cast<Fork>(dlsym(RTLD_NEXT, "fork"));
    const pid_t pid = real_fork();
    if (pid > 0 && signal_at_birth) ++births;
    if (pid == 0 && signal_at_birth) raise(SIGUSR1);
    return pid;
}

namespace {

const std::string OLD_GAME = "1,2,0,earlier game\r\n\x1A";

void end_now(int signo) {
    ending_cleanup::clean_up();
    signal(signo, SIG_DFL);
    raise(signo);
}

// The first write of the save is where the signal comes.
ssize_t write_then_quit(int fd, const void* data, std::size_t size) {
    raise(SIGQUIT);
    return write(fd, data, size);
}

int no_sync(int) {
    return 0;
}

// Hides /proc from this process alone: as root, or in a user namespace where that is
// allowed.
bool hide_proc() {
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

constexpr int CANNOT_HIDE_PROC = 77;

TEST(SignalDuringSave, TheNamedTemporaryIsTakenAwayFirst) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing game" : "a new name");
        TempDir dir;
        if (existing) dir.write("game.brd", OLD_GAME);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!hide_proc()) _exit(CANNOT_HIDE_PROC);
            signal(SIGQUIT, end_now);
            const int base = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            replace_file_at(base, "game.brd", "new game", {write_then_quit, no_sync});
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == CANNOT_HIDE_PROC)
            GTEST_SKIP() << "no mount namespace here to hide /proc in";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
        const std::vector<std::string> expected =
            existing ? std::vector<std::string>{"game.brd"} : std::vector<std::string>{};
        EXPECT_EQ(dir.names(), expected);
        if (existing) {
            EXPECT_EQ(dir.read("game.brd"), OLD_GAME);
        }
    }
}

// Where in an in-place save the signal comes: in the middle of the write (half of the
// bytes written, the rest to follow), or once every byte is written, before the cut to
// the new length. A save slowed down anywhere in between is one of these.
ssize_t write_half_then_quit(int fd, const void* data, std::size_t size) {
    const ssize_t n = write(fd, data, (size + 1) / 2);
    raise(SIGQUIT);
    return n;
}
ssize_t write_all_then_quit(int fd, const void* data, std::size_t size) {
    const ssize_t n = write(fd, data, size);
    raise(SIGQUIT);
    return n;
}

// A file with another hard link is written in place. A signal that ends the game during
// that leaves the old game whole or the new one, never the new one's start over the rest
// of the old.
TEST(SignalDuringSave, AFileWrittenInPlaceIsTheOldOrTheNewGameWhole) {
    const std::string new_game = "0,0,NEW\r\n\x1A";
    const struct {
        const char* name;
        WriteCall write;
    } cases[] = {
        {"during the write", write_half_then_quit},
        {"between the write and the cut", write_all_then_quit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("game.brd", OLD_GAME);
        ASSERT_EQ(link(dir.file("game.brd").c_str(), dir.file("other.brd").c_str()), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            signal(SIGQUIT, end_now);
            const int base = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            replace_file_at(base, "game.brd", new_game, {c.write, no_sync});
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
        const std::string saved = dir.read("game.brd");
        EXPECT_TRUE(saved == OLD_GAME || saved == new_game) << testing::PrintToString(saved);
        EXPECT_EQ(dir.read("other.brd"), saved) << "still one file under two names";
    }
}

// Which processes ran the handler.
int handler_pipe = -1;
void note_process(int) {
    const pid_t self = getpid();
    if (write(handler_pipe, &self, sizeof self) != sizeof self) {
    }
}

// The child a save forks (to name the new file and rename it over the old) puts the
// game's handlers away before any signal can reach it: there they would give the
// terminal back and show the held standard error a second time. A signal that comes the
// moment the child exists ends it before it has done anything, and the old game stays.
TEST(SignalDuringSave, TheSavesChildNeverRunsTheGamesHandlers) {
    TempDir dir;
    dir.write("game.brd", OLD_GAME);
    int pids[2];
    ASSERT_EQ(pipe(pids), 0);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        close(pids[0]);
        handler_pipe = pids[1];
        signal(SIGUSR1, note_process);
        signal_at_birth = true;
        const int base = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        replace_file_at(base, "game.brd", "new game", {::write, no_sync});
        _exit(births);
    }
    close(pids[1]);
    std::vector<pid_t> ran;
    pid_t pid = 0;
    while (read(pids[0], &pid, sizeof pid) == sizeof pid) ran.push_back(pid);
    close(pids[0]);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 0) GTEST_SKIP() << "no unnamed files here: the save forks nothing";
    for (const pid_t p : ran) EXPECT_EQ(p, game) << "the handler ran in the save's child";
    EXPECT_EQ(dir.names(), std::vector<std::string>{"game.brd"});
    const std::string saved = dir.read("game.brd");
    EXPECT_TRUE(saved == OLD_GAME || saved == "new game") << testing::PrintToString(saved);
}

}  // namespace
