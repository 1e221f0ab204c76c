// The save against what the system says rarely: each error an unnamed file can meet, a
// file system without them, a final rename or link that fails, and a file carrying an
// access list or another attribute that a new file would lack.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files/injected_calls.h"
#include "platform/files/posix_files.h"
#include "support/temp_dir.h"

namespace {

const std::string EARLIER = "1,2,0,earlier game\r\n\x1A";
const std::string NEW_GAME = std::string(129, '0') + "\r\n" + std::string(51, 'n') + "\r\n\x1A";

// Every call goes through to the kernel again when the test is over.
struct Injecting {
    Injecting() { injected::reset(); }
    ~Injecting() { injected::reset(); }
    Injecting(const Injecting&) = delete;
    Injecting& operator=(const Injecting&) = delete;
};

// `.brd-`, 12 lower-case hexadecimal digits, `.tmp`.
bool is_temporary_name(const std::string& name) {
    if (name.size() != 21 || !name.starts_with(".brd-") || !name.ends_with(".tmp")) return false;
    return name.substr(5, 12).find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The POSIX-only build makes no unnamed files and sees no extended attributes.
#ifdef REVERSI_POSIX_ONLY
constexpr bool POSIX_ONLY = true;
#else
constexpr bool POSIX_ONLY = false;
#endif

// The errors open(2) gives for O_TMPFILE where the file system or the kernel has no
// unnamed files; the save then writes a named temporary instead.
const int NO_UNNAMED_FILES[] = {EOPNOTSUPP, EISDIR, EINVAL};

TEST(SaveOnTheSystem, EachErrorForUnnamedFilesFallsBackToANamedTemporary) {
    for (const int error : NO_UNNAMED_FILES) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(strerrorname_np(error)) + (existing ? ", over a file" : ""));
            const Injecting injecting;
            injected::unnamed_open_error = error;
            TempDir dir;
            if (existing) dir.write("GAME.BRD", EARLIER);
            PosixFiles files(dir.path().string());
            EXPECT_TRUE(files.replace_file("GAME.BRD", NEW_GAME).ok);
            EXPECT_EQ(dir.read("GAME.BRD"), NEW_GAME);
            EXPECT_EQ(dir.names(), std::vector<std::string>{"GAME.BRD"}) << "nothing else left";
            ASSERT_EQ(injected::exclusive_creates.size(), 1u) << "one named temporary";
            EXPECT_TRUE(is_temporary_name(injected::exclusive_creates[0]))
                << injected::exclusive_creates[0];
        }
    }
}

// Any other error is the save's failure: nothing is made under another name.
TEST(SaveOnTheSystem, OtherErrorsForTheUnnamedFileFailTheSave) {
    if (POSIX_ONLY) GTEST_SKIP() << "no unnamed files in the POSIX-only build";
    for (const int error : {ENOSPC, EMFILE, EIO, EDQUOT}) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(strerrorname_np(error)) + (existing ? ", over a file" : ""));
            const Injecting injecting;
            injected::unnamed_open_error = error;
            TempDir dir;
            if (existing) dir.write("GAME.BRD", EARLIER);
            PosixFiles files(dir.path().string());
            EXPECT_FALSE(files.replace_file("GAME.BRD", NEW_GAME).ok);
            EXPECT_EQ(dir.names(),
                      existing ? std::vector<std::string>{"GAME.BRD"} : std::vector<std::string>{});
            if (existing) {
                EXPECT_EQ(dir.read("GAME.BRD"), EARLIER);
            }
            EXPECT_TRUE(injected::exclusive_creates.empty());
        }
    }
}

// The last step fails: the earlier file is left byte for byte, or no file where there
// was none, and no temporary name stays behind.
TEST(SaveOnTheSystem, AFailingFinalRenameOrLinkLeavesWhatWasThere) {
    const struct {
        const char* name;
        bool existing;
        bool unnamed;
        int rename_error;
        int link_error;
    } cases[] = {
        {"unnamed file renamed over the earlier one", true, true, EIO, 0},
        {"named temporary renamed over the earlier one", true, false, EIO, 0},
        {"named temporary renamed to a new name", false, false, ENOSPC, 0},
        {"unnamed file renamed, no room", true, true, EDQUOT, 0},
        {"unnamed file linked to a new name", false, true, 0, EIO},
        {"unnamed file linked to its temporary name", true, true, 0, ENOSPC},
    };
    for (const auto& c : cases) {
        if (c.unnamed && POSIX_ONLY) continue;
        SCOPED_TRACE(c.name);
        const Injecting injecting;
        if (!c.unnamed) injected::unnamed_open_error = EOPNOTSUPP;
        injected::rename_error = c.rename_error;
        injected::link_error = c.link_error;
        TempDir dir;
        if (c.existing) dir.write("GAME.BRD", EARLIER);
        PosixFiles files(dir.path().string());
        EXPECT_FALSE(files.replace_file("GAME.BRD", NEW_GAME).ok);
        injected::reset();
        EXPECT_EQ(dir.names(),
                  c.existing ? std::vector<std::string>{"GAME.BRD"} : std::vector<std::string>{});
        if (c.existing) {
            EXPECT_EQ(dir.read("GAME.BRD"), EARLIER);
        }
    }
}

// An access list in the form the kernel keeps it: the owner, the user nobody and the
// mask may read and write, the group and others read.
std::string access_list() {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    constexpr std::uint32_t NO_ID = 0xFFFFFFFF;
    put(2, 4);  // the format's version
    const struct {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    } entries[] = {
        {0x01, 6, NO_ID}, {0x02, 6, 65534}, {0x04, 4, NO_ID}, {0x10, 6, NO_ID}, {0x20, 4, NO_ID}};
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.permissions, 2);
        put(e.id, 4);
    }
    return bytes;
}

// A file carrying what a new file would not have is written in place: the same file,
// with its attribute, holds the new game.
TEST(SaveOnTheSystem, AFileWithAnAccessListOrAttributeIsWrittenInPlace) {
    if (POSIX_ONLY) GTEST_SKIP() << "the POSIX-only build sees no extended attributes";
    const struct {
        const char* name;
        const char* attribute;
        std::string value;
    } cases[] = {
        {"an access list", "system.posix_acl_access", access_list()},
        {"a user's attribute", "user.reversi.note", "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("GAME.BRD", EARLIER);
        const std::string path = dir.file("GAME.BRD");
        if (::setxattr(path.c_str(), c.attribute, c.value.data(), c.value.size(), 0) != 0) {
            std::cout << "[ SKIPPED CASE ] " << c.name << ": the file system here takes none ("
                      << std::strerror(errno) << ")\n";
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        PosixFiles files(dir.path().string());
        ASSERT_TRUE(files.replace_file("GAME.BRD", NEW_GAME).ok);
        EXPECT_EQ(dir.read("GAME.BRD"), NEW_GAME);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"GAME.BRD"});
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
        std::string kept(c.value.size() + 16, '\0');
        const ssize_t n = ::getxattr(path.c_str(), c.attribute, kept.data(), kept.size());
        ASSERT_GE(n, 0) << "the attribute is gone: " << std::strerror(errno);
        kept.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(kept, c.value);
    }
}

// The process that renames the new game over the old one and what reports on it, for
// the rename's hook: it runs in the child that makes the rename.
pid_t saving_test = 0;
int rename_report = -1;

// The child says which process and group it is, and is killed at once after its rename,
// before it can tell the game how the rename went.
void report_and_die() {
    if (getpid() == saving_test) return;
    const pid_t ids[2] = {getpid(), getpgid(0)};
    if (write(rename_report, ids, sizeof ids) != sizeof ids) {
    }
    raise(SIGKILL);
}

// The rename over the earlier game is made by a child in a process group of its own (a
// signal to the game's group cannot cut it short), and a child killed after the rename
// has still saved the game: the save is reported as the success it is, and the file is
// the new game.
TEST(SaveOnTheSystem, TheRenameRunsInAGroupOfItsOwnAndAKillAfterItIsNoFailure) {
    if (POSIX_ONLY) GTEST_SKIP() << "the POSIX-only build renames a named temporary itself";
    const Injecting injecting;
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC | O_NONBLOCK), 0);
    saving_test = getpid();
    rename_report = report[1];
    injected::after_rename = report_and_die;
    TempDir dir;
    dir.write("GAME.BRD", EARLIER);
    PosixFiles files(dir.path().string());
    const IoResult saved = files.replace_file("GAME.BRD", NEW_GAME);
    injected::reset();
    pid_t ids[2] = {0, 0};
    const bool reported = read(report[0], ids, sizeof ids) == sizeof ids;
    close(report[0]);
    close(report[1]);
    ASSERT_TRUE(reported) << "no child renamed the file";
    EXPECT_NE(ids[0], getpid());
    EXPECT_EQ(ids[1], ids[0]) << "the child leads a group of its own";
    EXPECT_NE(ids[1], getpgid(0));
    EXPECT_TRUE(saved.ok) << saved.reason;
    EXPECT_EQ(dir.read("GAME.BRD"), NEW_GAME);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"GAME.BRD"});
}

}  // namespace
