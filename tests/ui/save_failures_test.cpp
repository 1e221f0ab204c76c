// Save failing on the real file system, as the player meets it: a directory that is not
// there, a disk that is full, a directory that cannot be written, a device that fails to
// write or flush. Each time the game says "Bad File Name", any earlier file stays byte
// for byte, and no temporary file is left.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "io/saved_game.h"
#include "platform/files/posix_files.h"
#include "support/as_nobody.h"
#include "support/boards.h"
#include "support/failing_writes.h"
#include "support/screen_rows.h"
#include "support/temp_dir.h"
#include "ui/file_session.h"
#include "ui/main_loop.h"
#include "ui/screen_map.h"

namespace {

namespace fs = std::filesystem;

// An earlier save of a position unlike the start, so a file rewritten with the current
// game would differ.
std::string earlier_save() {
    return saved_game_bytes(board_from({"XXXXXXXX", "OOOOOOOO", "........", "...OX...", "...XO...",
                                        "........", "........", "........"}),
                            {1, 2, 3, 4, 5, 1986});
}

// A file's bytes as they are, or for a long one (a filler) its length and a hash of them,
// which keeps failure messages short.
std::string content_of(std::string bytes) {
    if (bytes.size() <= 1024) return bytes;
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const char ch : bytes) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211u;
    return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(hash);
}

// Every file under `root` (by relative path) with its content, and every directory.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            entries[name + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        entries[name] =
            content_of({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
    return entries;
}

// Saves the starting position under each typed name into `files`; each save must fail as
// the player sees it and leave `root` exactly as it was.
void expect_saves_fail(PosixFiles& files, const fs::path& root,
                       std::initializer_list<const char*> typed_names) {
    const auto before = tree(root);
    for (const char* typed : typed_names) {
        SCOPED_TRACE(typed);
        ScriptedGame s({.files = &files});
        s.run(std::string("s") + typed + "<enter>");
        EXPECT_EQ(s.sc.row(STATUS_ROW), BAD_FILE_ROW);
        EXPECT_EQ(s.sc.row(PROMPT_ROW), PROMPT_ROW_TEXT) << "back at the prompt";
        EXPECT_EQ(tree(root), before) << "earlier files untouched, no temporary left";
    }
}

// A small tmpfs mounted at a directory for one test, or the reason it cannot be.
class SmallTmpfs {
  public:
    explicit SmallTmpfs(const fs::path& at) : at_(at) {
        fs::create_directory(at_);
        if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") == 0)
            mounted_ = true;
        else
            problem_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    const std::optional<std::string>& problem() const { return problem_; }

  private:
    fs::path at_;
    bool mounted_ = false;
    std::optional<std::string> problem_;
};

// Writes to `path` until the file system refuses more; true when it ran out of space.
bool fill_up(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string block(1024, 'f');
    ssize_t n = 0;
    for (int i = 0; i < 100000 && (n = ::write(fd, block.data(), block.size())) > 0; ++i) {
    }
    const bool full = n < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

TEST(SaveFailures, DirectoryThatDoesNotExist) {
    TempDir dir;
    dir.write("GAME.BRD", earlier_save());
    ASSERT_EQ(::mkdir(dir.file("empty").c_str(), 0755), 0);
    PosixFiles files(dir.path().string());
    // Missing at the top, missing further down, and a file where a directory should be.
    expect_saves_fail(files, dir.path(), {"nodir/GAME", "empty/sub/GAME", "GAME.BRD/GAME"});
}

TEST(SaveFailures, FullDiskOnASmallTmpfs) {
    TempDir dir;
    const fs::path full = dir.path() / "full";
    SmallTmpfs tmpfs(full);
    if (tmpfs.problem()) GTEST_SKIP() << *tmpfs.problem();
    { std::ofstream(full / "GAME.BRD", std::ios::binary) << earlier_save(); }
    ASSERT_TRUE(fill_up(full / "FILLER")) << "the tmpfs never filled";
    PosixFiles files(full.string());
    // Over the earlier file, and under a new name.
    expect_saves_fail(files, full, {"GAME", "NEW"});
}

// Where the system can reserve room, a disk too full for the new game refuses a save in
// place before it changes anything. The earlier file (a second name makes it be written
// in place) is empty, so that the new game needs room the disk does not have; it keeps
// its bytes and its time of change, which a write undone afterwards would have moved.
TEST(SaveFailures, AFullDiskRefusesASaveInPlaceBeforeItChangesAnything) {
#ifdef REVERSI_POSIX_ONLY
    GTEST_SKIP() << "the POSIX-only build reserves no room first";
#endif
    TempDir dir;
    const fs::path full = dir.path() / "full";
    SmallTmpfs tmpfs(full);
    if (tmpfs.problem()) GTEST_SKIP() << *tmpfs.problem();
    const fs::path game = full / "GAME.BRD";
    { std::ofstream(game, std::ios::binary) << ""; }
    ASSERT_EQ(::link(game.c_str(), (full / "LINKED.BRD").c_str()), 0);
    const timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, game.c_str(), long_ago, 0), 0);
    ASSERT_TRUE(fill_up(full / "FILLER")) << "the tmpfs never filled";
    PosixFiles files(full.string());
    EXPECT_FALSE(files.replace_file("GAME.BRD", earlier_save()).ok);
    struct stat after {};
    ASSERT_EQ(::stat(game.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, 0);
    EXPECT_EQ(after.st_mtim.tv_sec, long_ago[1].tv_sec) << "the file was written and undone";
    EXPECT_EQ(after.st_nlink, 2U);
}

TEST(SaveFailures, WriteAndFlushFailuresInjectedIntoTheFiles) {
    const struct {
        const char* name;
        PosixFiles::WriteCall write;
        PosixFiles::FsyncCall fsync;
    } cases[] = {
        {"no space at once", no_space, nullptr},
        {"no space after some bytes", no_space_after_some, nullptr},
        {"a write that writes nothing", writes_nothing, nullptr},
        {"the flush fails", nullptr, flush_fails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("GAME.BRD", earlier_save());
        // A second name for the earlier file makes it be written in place.
        ASSERT_EQ(::link(dir.file("GAME.BRD").c_str(), dir.file("LINKED.BRD").c_str()), 0);
        dir.write("OTHER.BRD", earlier_save());
        PosixFiles files(dir.path().string(), c.write, c.fsync);
        expect_saves_fail(files, dir.path(), {"OTHER", "GAME", "NEW"});
    }
}

// A directory that cannot be written, made so in one of several ways; the super-user
// passes by permissions, so only the ways that hold for whoever runs the test are used.
struct ReadOnlyWay {
    const char* name;
    // Whether a file already in the directory may still be written, as a plain open for
    // writing would: only the directory's entries are fixed.
    bool files_writable;
    // Whether permissions alone make it so, which the super-user passes by: as root the
    // saves are then made as an unprivileged user who owns the directory and its file.
    bool by_permissions;
    // Makes `dir` read-only; the reason when this way is not available. `undo` is set
    // as soon as something needs undoing.
    std::function<std::optional<std::string>(const fs::path& dir, const fs::path& scratch,
                                             std::function<void()>& undo)>
        make;
};

// Names the way in test output instead of dumping its bytes.
void PrintTo(const ReadOnlyWay& way, std::ostream* os) {
    *os << way.name;
}

std::string errno_text(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

const ReadOnlyWay READ_ONLY_WAYS[] = {
    {"ReadOnlyBindMount", false, false,
     [](const fs::path& dir, const fs::path& scratch,
        std::function<void()>& undo) -> std::optional<std::string> {
         // The files stay in a directory of their own; `dir` shows it read-only.
         const fs::path source = scratch / "source";
         fs::create_directory(source);
         for (const auto& entry : fs::directory_iterator(dir))
             fs::rename(entry.path(), source / entry.path().filename());
         if (::mount(source.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
             return errno_text("cannot bind mount");
         undo = [dir] { ::umount2(dir.c_str(), MNT_DETACH); };
         if (::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
             return errno_text("cannot remount read-only");
         return std::nullopt;
     }},
    {"ImmutableDirectory", true, false,
     [](const fs::path& dir, const fs::path&,
        std::function<void()>& undo) -> std::optional<std::string> {
         const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         if (fd < 0) return errno_text("cannot open the directory");
         int flags = 0;
         std::optional<std::string> problem;
         if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
             problem = errno_text("no file attributes here");
         } else {
             const int immutable = flags | FS_IMMUTABLE_FL;
             if (::ioctl(fd, FS_IOC_SETFLAGS, &immutable) != 0) {
                 problem = errno_text("cannot make the directory immutable");
             } else {
                 // Without this the temporary directory could not be removed.
                 undo = [dir, flags] {
                     const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                     int restored = flags;
                     if (fd >= 0) ::ioctl(fd, FS_IOC_SETFLAGS, &restored);
                     if (fd >= 0) ::close(fd);
                 };
             }
         }
         ::close(fd);
         return problem;
     }},
    {"Mode0555", true, true,
     [](const fs::path& dir, const fs::path&,
        std::function<void()>& undo) -> std::optional<std::string> {
         if (::chmod(dir.c_str(), 0555) != 0) return errno_text("cannot chmod");
         undo = [dir] { ::chmod(dir.c_str(), 0755); };
         return std::nullopt;
     }},
};

class SaveIntoReadOnlyDirectory : public testing::TestWithParam<ReadOnlyWay> {};

// No new file can appear there; an existing file is written in place where the way
// leaves it writable, and kept byte for byte where it does not.
TEST_P(SaveIntoReadOnlyDirectory, CreatesNothingAndWritesOnlyWhatMayBeWritten) {
    TempDir scratch;
    const fs::path dir = scratch.path() / "games";
    fs::create_directory(dir);
    { std::ofstream(dir / "GAME.BRD", std::ios::binary) << earlier_save(); }
    const bool as_user = GetParam().by_permissions && ::geteuid() == 0;
    if (as_user) {
        if (const auto closed = closed_to_others(scratch.path().parent_path()))
            GTEST_SKIP() << "nobody cannot reach the scratch directory: " << *closed
                         << " is closed to other users";
        ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
        for (const fs::path& owned : {dir, dir / "GAME.BRD"})
            ASSERT_EQ(::chown(owned.c_str(), NOBODY_UID, NOGROUP_GID), 0) << owned;
    }
    std::function<void()> undo;
    struct Undo {
        std::function<void()>& undo;
        ~Undo() {
            if (undo) undo();
        }
    } undo_at_end{undo};
    if (const auto problem = GetParam().make(dir, scratch.path(), undo)) GTEST_SKIP() << *problem;
    // The way must really stop whoever saves from creating files there.
    const auto still_writable = [&] {
        const fs::path probe = dir / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    };
    const auto saves = [&] {
        ASSERT_FALSE(still_writable()) << "no new file can be made there";
        ASSERT_EQ(tree(dir).at("GAME.BRD"), earlier_save());
        PosixFiles files(dir.string());
        expect_saves_fail(files, dir, {"NEW"});
        if (!GetParam().files_writable) {
            expect_saves_fail(files, dir, {"GAME"});
            return;
        }
        ScriptedGame s({.files = &files});
        s.run("sGAME<enter>");
        EXPECT_EQ(s.sc.row(STATUS_ROW), row_with({})) << "no message";
        const auto after = tree(dir);
        EXPECT_EQ(after.size(), 1u) << "nothing but the game";
        EXPECT_EQ(after.at("GAME.BRD"), saved_game_bytes(s.game.position.board, s.sc.clock.now()));
    };
    if (as_user) {
        EXPECT_TRUE(as_nobody(saves));
        return;
    }
    if (still_writable())
        GTEST_SKIP() << "the directory is still writable here (the super-user passes by it)";
    saves();
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveIntoReadOnlyDirectory, testing::ValuesIn(READ_ONLY_WAYS),
                         [](const testing::TestParamInfo<ReadOnlyWay>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
