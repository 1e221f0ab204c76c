// Files on the real file system: whole replacement, and reading regular files only.
#include "platform/files/posix_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace {

TEST(PosixFiles, ReplaceWritesTheBytesAndLeavesNothingElse) {
    TempDir dir;
    PosixFiles files(dir.path().string());
    // The length is given because the literal contains a NUL, at which a plain conversion to
    // std::string would stop.
    const std::string bytes("a,b\r\n\0\x1A", 7);
    ASSERT_TRUE(files.replace_file("GAME.BRD", bytes).ok);
    EXPECT_EQ(dir.read("GAME.BRD"), bytes);
    ASSERT_TRUE(files.replace_file("GAME.BRD", "second").ok);
    EXPECT_EQ(dir.read("GAME.BRD"), "second");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"GAME.BRD"});
    // Names with blanks, quotes and UTF-8 are used as they are; so are subdirectories.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_TRUE(files.replace_file("sub/my \"game\" é.BRD", "x").ok);
    EXPECT_EQ(dir.read("sub/my \"game\" é.BRD"), "x");
}

TEST(PosixFiles, NamesAreRelativeToTheDirectoryGiven) {
    TempDir dir;
    PosixFiles files(dir.path().string());
    const std::string before = std::filesystem::current_path().string();
    ASSERT_TRUE(files.replace_file("HERE.BRD", "x").ok);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"HERE.BRD"});
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(before) / "HERE.BRD"));
}

TEST(PosixFiles, FailedReplaceKeepsTheEarlierFileAndNoTemporary) {
    TempDir dir;
    PosixFiles files(dir.path().string());
    dir.write("GAME.BRD", "earlier");
    ASSERT_EQ(mkdir(dir.file("DIR.BRD").c_str(), 0755), 0);
    const struct {
        std::string name;
        const char* why;
    } cases[] = {
        {"DIR.BRD", "a directory of that name"},
        {"missing/GAME.BRD", "no such directory"},
        {"", "an empty name"},
        {std::string(300, 'n'), "a name too long"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(files.replace_file(c.name, "new").ok) << c.why;
        // The listing must be the same after each failure: no half-made file, no directory created
        // for missing/, no temporary.
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"DIR.BRD", "GAME.BRD"})) << c.why;
    }
    // Cut at the NUL, the name would be a valid "GAME", so success here would mean that a
    // different file was written.
    EXPECT_FALSE(files.replace_file(std::string("GAME\0.BRD", 9), "new").ok) << "a NUL in the name";
    EXPECT_EQ(dir.read("GAME.BRD"), "earlier");
}

TEST(PosixFiles, WriteThatFailsPartWayKeepsTheEarlierFile) {
    TempDir dir;
    PosixFiles files(dir.path().string());
    dir.write("GAME.BRD", "earlier");
    // A file size limit makes the write itself fail, as a full disk would.
    struct sigaction ignore {
    }, old_action{};
    ignore.sa_handler = SIG_IGN;
    // Writing past the limit raises SIGXFSZ, which by default ends the process; with the signal
    // ignored, write fails with EFBIG instead.
    sigaction(SIGXFSZ, &ignore, &old_action);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    // Only the soft limit goes down, since an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 185 bytes against a limit of 100, so the first 100 can still be written before the failure.
    const IoResult result = files.replace_file("GAME.BRD", std::string(185, '0'));
    // Limit and signal are restored before the checks, so that gtest's own output is not subject
    // to them.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(dir.read("GAME.BRD"), "earlier");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"GAME.BRD"});
}

// What the directory showed each time the save wrote or flushed: its names, and the
// content under the game's name. The rename itself is made durable by flushing the
// directory afterwards.
struct Seen {
    std::string dir;
    std::vector<std::string> sights;
    int data_flushes = 0;
};
// Global because write and fsync take no extra argument through which the replacements below could
// receive it. Each test that uses it resets it first.
Seen seen;

void look(const char* when) {
    std::string sight = when;
    for (const auto& entry : std::filesystem::directory_iterator(seen.dir)) {
#ifdef REVERSI_POSIX_ONLY
        // The POSIX way names the new file at once; NewFile.IsUnnamed... checks that name.
        if (entry.path().filename().string().rfind(".brd-", 0) == 0) continue;
#endif
        sight += " " + entry.path().filename().string();
    }
    std::ifstream in(seen.dir + "/GAME.BRD", std::ios::binary);
    sight += " holding \"" +
             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) +
             "\"";
    seen.sights.push_back(sight);
}
ssize_t looking_write(int fd, const void* data, std::size_t size) {
    look("write:");
    return ::write(fd, data, size);
}
int looking_fsync(int fd) {
    struct stat info {};
    const bool data = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    look(data ? "fsync:" : "fsync of the directory:");
    if (data) ++seen.data_flushes;
    return ::fsync(fd);
}

TEST(PosixFiles, TheNewGameHasNoNameUntilItIsWholeOnDisk) {
    TempDir dir;
    seen = {dir.path().string(), {}, 0};
    dir.write("GAME.BRD", "earlier");
    PosixFiles files(dir.path().string(), looking_write, looking_fsync);
    ASSERT_TRUE(files.replace_file("GAME.BRD", "new game").ok);
    EXPECT_EQ(dir.read("GAME.BRD"), "new game");
    // While the data is written and flushed, the listing shows the old game and no second name;
    // the new content is there by the time the directory is flushed. Three sights also mean one
    // write, one file flush and one directory flush, in that order.
    EXPECT_EQ(seen.sights,
              (std::vector<std::string>{"write: GAME.BRD holding \"earlier\"",
                                        "fsync: GAME.BRD holding \"earlier\"",
                                        "fsync of the directory: GAME.BRD holding \"new game\""}));
    // A new name appears only once its file is flushed.
    seen = {dir.path().string(), {}, 0};
    std::filesystem::remove(dir.path() / "GAME.BRD");
    ASSERT_TRUE(files.replace_file("GAME.BRD", "new game").ok);
    // With no earlier file the directory looks empty until the data is flushed, so a crash before
    // then would leave no partial game under the name.
    EXPECT_EQ(seen.sights,
              (std::vector<std::string>{"write: holding \"\"", "fsync: holding \"\"",
                                        "fsync of the directory: GAME.BRD holding \"new game\""}));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"GAME.BRD"});
}

TEST(PosixFiles, AFileWrittenInPlaceIsFlushedToo) {
    TempDir dir;
    seen = {dir.path().string(), {}, 0};
    dir.write("GAME.BRD", "an earlier game, longer than the new one");
    // The second name tells the two ways of saving apart: a rename would give GAME.BRD a new file
    // and leave LINKED with the earlier game.
    ASSERT_EQ(link(dir.file("GAME.BRD").c_str(), dir.file("LINKED").c_str()), 0);
    PosixFiles files(dir.path().string(), ::write, looking_fsync);
    ASSERT_TRUE(files.replace_file("GAME.BRD", "new game").ok);
    EXPECT_EQ(dir.read("LINKED"), "new game") << "written in place, cut to its new length";
    EXPECT_EQ(seen.data_flushes, 1);
}

// What a read hands over last: the start of the file and whether it is all of it;
// nothing when the file cannot be read. `enough` once this many bytes have come.
struct FileStart {
    std::string start;
    bool whole = false;
    int looks = 0;
    bool operator==(const FileStart&) const = default;
};
std::optional<FileStart> read_start(PosixFiles& files, const std::string& name,
                                    std::size_t max_bytes, std::size_t enough_at = SIZE_MAX) {
    FileStart got;
    const IoResult readable =
        files.read_file(name, max_bytes, [&](std::string_view start, bool whole) {
            got.start = start;
            got.whole = whole;
            ++got.looks;
            return start.size() >= enough_at;
        });
    if (!readable.ok) return std::nullopt;
    return got;
}

TEST(PosixFiles, ReadsRegularFilesOnlyAndUpToTheBound) {
    TempDir dir;
    PosixFiles files(dir.path().string());
    dir.write("GAME.BRD", "0,1,2");
    dir.write("EXACT", std::string(100, 'x'));
    dir.write("LONGER", std::string(101, 'x'));
    dir.write("EMPTY", "");
    ASSERT_EQ(mkdir(dir.file("DIR").c_str(), 0755), 0);
    // Nobody writes to the FIFO: opening it for reading in the usual way would block.
    ASSERT_EQ(mkfifo(dir.file("FIFO").c_str(), 0644), 0);
    ASSERT_EQ(symlink(dir.file("GAME.BRD").c_str(), dir.file("LINK").c_str()), 0);

    EXPECT_EQ(read_start(files, "GAME.BRD", 100), (FileStart{"0,1,2", true, 1}));
    EXPECT_EQ(read_start(files, "LINK", 100), (FileStart{"0,1,2", true, 1}));
    EXPECT_EQ(read_start(files, "EXACT", 100), (FileStart{std::string(100, 'x'), true, 1}));
    EXPECT_EQ(read_start(files, "EMPTY", 100), (FileStart{"", true, 1}));
    // Longer than the bound: its start, and no refusal for the length alone.
    EXPECT_EQ(read_start(files, "LONGER", 100), (FileStart{std::string(100, 'x'), false, 1}));
    for (const char* refused : {"MISSING", "DIR", "FIFO", "/dev/zero", ""})
        EXPECT_EQ(read_start(files, refused, 100), std::nullopt) << refused;
    EXPECT_EQ(read_start(files, std::string("GAME.BRD\0x", 10), 100), std::nullopt);
}

// A long file is read in growing pieces from its start and no further than needed.
TEST(PosixFiles, ReadsALongFileOnlyAsFarAsNeeded) {
    TempDir dir;
    PosixFiles files(dir.path().string());
    std::string long_text;
    for (int i = 0; i < 3 * 1024 * 1024; ++i) long_text += static_cast<char>('a' + i % 26);
    dir.write("LONG", long_text);

    const std::optional<FileStart> first = read_start(files, "LONG", 1024 * 1024, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->looks, 1);
    EXPECT_EQ(first->start, long_text.substr(0, 4096));
    EXPECT_FALSE(first->whole);

    const std::optional<FileStart> to_the_bound = read_start(files, "LONG", 1024 * 1024);
    ASSERT_TRUE(to_the_bound);
    EXPECT_EQ(to_the_bound->start, long_text.substr(0, 1024 * 1024));
    EXPECT_FALSE(to_the_bound->whole);
    EXPECT_LE(to_the_bound->looks, 10) << "the start is looked at once per doubled piece";

    const std::optional<FileStart> all = read_start(files, "LONG", 4 * 1024 * 1024);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->start, long_text);
    EXPECT_TRUE(all->whole);
}

}  // namespace
