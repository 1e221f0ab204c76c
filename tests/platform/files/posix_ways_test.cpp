// The POSIX ways beside the system's own calls: each runs here directly, and a build with
// -DREVERSI_POSIX_ONLY=ON takes them everywhere, so the rest of the tests run them too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/posix_files.h"
#include "platform/signal_safe/memory_file.h"
#include "platform/signal_safe/pipe.h"
#include "support/temp_dir.h"

namespace {

bool closed_on_exec(int fd) {
    return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
}

TEST(MemoryFile, HoldsWhatIsWrittenWithNoNameAndIsClosedOnExec) {
    const struct {
        const char* name;
        int (*open)();
    } ways[] = {
        {"open_memory_file", [] { return open_memory_file("test"); }},
        {"open_unlinked_file", [] { return open_unlinked_file(); }},
    };
    for (const auto& way : ways) {
        const int fd = way.open();
        ASSERT_GE(fd, 0) << way.name << ": " << std::strerror(errno);
        EXPECT_TRUE(closed_on_exec(fd)) << way.name;
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDWR) << way.name;
        struct stat info {};
        ASSERT_EQ(::fstat(fd, &info), 0) << way.name;
        EXPECT_EQ(info.st_nlink, 0U) << way.name << ": a name is left behind";
        const std::string held = "assertion failed\n";
        ASSERT_EQ(::write(fd, held.data(), held.size()), static_cast<ssize_t>(held.size()));
        std::string back(64, '\0');
        const ssize_t n = ::pread(fd, back.data(), back.size(), 0);
        ASSERT_GE(n, 0) << way.name;
        back.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(back, held) << way.name;
        ::close(fd);
    }
}

TEST(Pipe, BothEndsAreClosedOnExecAndNonBlockingWhenAsked) {
    const struct {
        const char* name;
        bool (*open)(int*, bool);
    } ways[] = {{"open_pipe", open_pipe}, {"open_pipe_posix", open_pipe_posix}};
    for (const auto& way : ways) {
        for (const bool nonblocking : {false, true}) {
            const std::string name =
                std::string(way.name) + (nonblocking ? ", non-blocking" : ", blocking");
            int fds[2] = {-1, -1};
            ASSERT_TRUE(way.open(fds, nonblocking)) << name << ": " << std::strerror(errno);
            for (const int fd : fds) {
                EXPECT_TRUE(closed_on_exec(fd)) << name;
                EXPECT_EQ((::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0, nonblocking) << name;
            }
            char byte = 'x';
            ASSERT_EQ(::write(fds[1], &byte, 1), 1) << name;
            byte = 0;
            ASSERT_EQ(::read(fds[0], &byte, 1), 1) << name;
            EXPECT_EQ(byte, 'x') << name;
            ::close(fds[0]);
            ::close(fds[1]);
        }
    }
}

// What the directory of a save holds beside the saved file while the new game is written.
const TempDir* saving_dir = nullptr;
std::vector<std::string> seen_while_writing;

ssize_t looking_write(int fd, const void* data, std::size_t size) {
    seen_while_writing = saving_dir->names();
    return ::write(fd, data, size);
}

// `.brd-`, 12 lower-case hexadecimal digits, `.tmp`.
bool is_temporary_name(const std::string& name) {
    const std::string prefix = ".brd-", suffix = ".tmp";
    if (name.size() != prefix.size() + 12 + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return name.find_first_not_of("0123456789abcdef", prefix.size()) == name.size() - suffix.size();
}

// Whether this directory takes unnamed files, which a save without the POSIX way uses.
bool takes_unnamed_files(const TempDir& dir) {
#if defined(O_TMPFILE) && !defined(REVERSI_POSIX_ONLY)
    if (::access("/proc/self/fd", X_OK) != 0) return false;
    const int fd = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#else
    (void)dir;
    return false;
#endif
}

// Without unnamed files the new game is written under a temporary name of the documented
// form, which goes as the save ends; with them nothing else shows meanwhile.
TEST(NewFile, IsUnnamedWhereTheSystemAllowsElseATemporaryNameThatGoes) {
    for (const bool existing : {false, true}) {
        TempDir dir;
        if (existing) dir.write("GAME.BRD", "old");
        saving_dir = &dir;
        seen_while_writing.clear();
        PosixFiles files(dir.path().string(), looking_write);
        ASSERT_TRUE(files.replace_file("GAME.BRD", "new").ok);
        saving_dir = nullptr;
        std::vector<std::string> others;
        for (const std::string& name : seen_while_writing)
            if (name != "GAME.BRD") others.push_back(name);
        if (takes_unnamed_files(dir)) {
            EXPECT_TRUE(others.empty()) << others.front();
        } else {
            ASSERT_EQ(others.size(), 1U) << "existing: " << existing;
            EXPECT_TRUE(is_temporary_name(others[0])) << others[0];
        }
        EXPECT_EQ(dir.names(), std::vector<std::string>{"GAME.BRD"});
        EXPECT_EQ(dir.read("GAME.BRD"), "new");
    }
}

}  // namespace
