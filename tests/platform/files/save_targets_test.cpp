// What a save does to what its name stands for, on the real file system: links,
// special files, modes, owners and directories, as the super-user and as an
// unprivileged user. Each save runs in a child process (which takes the user's identity
// where needed, and is stopped should a save ever block); the test then compares every
// entry of the directory with what it was.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/file_tree.h"
#include "platform/files/posix_files.h"
#include "support/as_nobody.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string OLD_GAME = "1,2,0,earlier game\r\n\x1A";
const std::string NEW_GAME = std::string(129, '0') + "\r\n" + std::string(51, 'p') + "\r\n\x1A";
// The umask of the saving process: a new file gets 0666 less it, as a plain create does.
constexpr mode_t SAVE_UMASK = 027;
constexpr mode_t NEW_FILE_MODE = 0666 & ~SAVE_UMASK;

// Who saves: the super-user, or a user without privileges.
enum class Who { root, user };

void PrintTo(Who who, std::ostream* os) {
    *os << (who == Who::root ? "root" : "an unprivileged user");
}

// The situation a case builds: the directory the game saves in, whose it is, who saves
// and who stands for another user.
struct Scene {
    fs::path games;
    Ids saver;
    Ids other;
    bool can_give_away;  // the test runs as root, so files can be given to anyone

    void file(const std::string& name, mode_t mode, Ids owner) const {
        { std::ofstream(games / name, std::ios::binary) << OLD_GAME; }
        own(name, mode, owner);
    }
    void own(const std::string& name, mode_t mode, Ids owner) const {
        if (lchown((games / name).c_str(), owner.uid, owner.gid) != 0 && owner != current_ids())
            throw std::runtime_error("cannot give " + name + " away");
        if (!fs::is_symlink(games / name) && chmod((games / name).c_str(), mode) != 0)
            throw std::runtime_error("cannot chmod " + name);
    }
    void dir(const std::string& name, mode_t mode, Ids owner) const {
        fs::create_directory(games / name);
        own(name, mode, owner);
    }
    void link(const std::string& target, const std::string& name) const {
        fs::create_symlink(target, games / name);
    }
};

struct TargetCase {
    const char* name;
    // Builds the situation; the reason when it cannot be built here.
    std::function<std::optional<std::string>(const Scene&)> make;
    const char* typed;
    bool saved_by_root, saved_by_user;
    // Where the new game lands when saved; each is there afterwards as a regular file,
    // with its old mode and owner, or as a new file of the saver's.
    std::vector<std::string> receives;
};

using Made = std::optional<std::string>;
const Made MADE = std::nullopt;

Made needs_root(const Scene& s) {
    if (!s.can_give_away) return "needs root to give a file to another user or make a device";
    return MADE;
}

const TargetCase TARGET_CASES[] = {
    // Plain files.
    {"a new name", [](const Scene&) { return MADE; }, "GAME.BRD", true, true, {"GAME.BRD"}},
    {"the saver's file, mode 0644",
     [](const Scene& s) {
         s.file("GAME.BRD", 0644, s.saver);
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"GAME.BRD"}},
    {"the saver's private file, mode 0600",
     [](const Scene& s) {
         s.file("GAME.BRD", 0600, s.saver);
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"GAME.BRD"}},
    {"the saver's write-protected file, mode 0444",
     [](const Scene& s) {
         s.file("GAME.BRD", 0444, s.saver);
         return MADE;
     },
     "GAME.BRD",
     false,
     false,
     {}},
    {"another user's file, mode 0644",
     [](const Scene& s) {
         if (auto why = needs_root(s)) return why;
         s.file("GAME.BRD", 0644, s.other);
         return MADE;
     },
     "GAME.BRD",
     true,
     false,
     {"GAME.BRD"}},
    {"another user's file writable by all, mode 0666",
     [](const Scene& s) {
         if (auto why = needs_root(s)) return why;
         s.file("GAME.BRD", 0666, s.other);
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"GAME.BRD"}},
    // Links.
    {"a symbolic link",
     [](const Scene& s) {
         s.dir("real", 0755, s.saver);
         s.file("real/TARGET.BRD", 0640, s.saver);
         s.link("real/TARGET.BRD", "GAME.BRD");
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"real/TARGET.BRD"}},
    {"a chain of symbolic links, absolute then relative",
     [](const Scene& s) {
         s.dir("real", 0755, s.saver);
         s.dir("links", 0755, s.saver);
         s.file("real/TARGET.BRD", 0644, s.saver);
         s.link("../real/TARGET.BRD", "links/STEP");
         s.link((s.games / "links/STEP").string(), "GAME.BRD");
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"real/TARGET.BRD"}},
    // Each link read where it stands: the texts joined are far past the longest path the
    // system looks up at once, and each climbs out of its own directory.
    {"a long chain of symbolic links with long texts",
     [](const Scene& s) {
         constexpr int LINKS = 38;
         const std::string padding(300, '/');
         s.dir("real", 0755, s.saver);
         s.dir("links", 0755, s.saver);
         s.file("real/TARGET.BRD", 0644, s.saver);
         for (int i = 0; i < LINKS; ++i) {
             const std::string next =
                 i + 1 < LINKS ? "links/L" + std::to_string(i + 1) : std::string("real/TARGET.BRD");
             s.link(".." + padding + next, "links/L" + std::to_string(i));
         }
         s.link("links/L0", "GAME.BRD");
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"real/TARGET.BRD"}},
    {"a dangling symbolic link",
     [](const Scene& s) {
         s.dir("real", 0755, s.saver);
         s.link("real/NEW.BRD", "GAME.BRD");
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"real/NEW.BRD"}},
    // As many links in a row as the system follows in one lookup, and one more.
    {"a chain of exactly 40 symbolic links",
     [](const Scene& s) {
         s.file("TARGET.BRD", 0644, s.saver);
         for (int i = 1; i < 40; ++i)
             s.link(i + 1 < 40 ? "L" + std::to_string(i + 1) : "TARGET.BRD",
                    "L" + std::to_string(i));
         s.link("L1", "GAME.BRD");
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"TARGET.BRD"}},
    {"a chain of 41 symbolic links",
     [](const Scene& s) {
         s.file("TARGET.BRD", 0644, s.saver);
         for (int i = 1; i < 41; ++i)
             s.link(i + 1 < 41 ? "L" + std::to_string(i + 1) : "TARGET.BRD",
                    "L" + std::to_string(i));
         s.link("L1", "GAME.BRD");
         return MADE;
     },
     "GAME.BRD",
     false,
     false,
     {}},
    {"a loop of symbolic links",
     [](const Scene& s) {
         s.link("B.BRD", "A.BRD");
         s.link("A.BRD", "B.BRD");
         return MADE;
     },
     "A.BRD",
     false,
     false,
     {}},
    {"a hard link",
     [](const Scene& s) {
         s.file("GAME.BRD", 0644, s.saver);
         fs::create_hard_link(s.games / "GAME.BRD", s.games / "OTHER.BRD");
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"GAME.BRD", "OTHER.BRD"}},
    // What is not a regular file, never opened.
    {"a FIFO",
     [](const Scene& s) {
         if (mkfifo((s.games / "GAME.BRD").c_str(), 0666) != 0) return Made("mkfifo failed");
         return MADE;
     },
     "GAME.BRD",
     false,
     false,
     {}},
    {"a symbolic link to a null device",
     [](const Scene& s) {
         if (auto why = needs_root(s)) return why;
         if (mknod((s.games / "NULL").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
             return Made(std::string("mknod: ") + std::strerror(errno));
         s.link("NULL", "GAME.BRD");
         return MADE;
     },
     "GAME.BRD",
     false,
     false,
     {}},
    {"a device node",
     [](const Scene& s) {
         if (auto why = needs_root(s)) return why;
         if (mknod((s.games / "GAME.BRD").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
             return Made(std::string("mknod: ") + std::strerror(errno));
         return MADE;
     },
     "GAME.BRD",
     false,
     false,
     {}},
    {"a directory",
     [](const Scene& s) {
         s.dir("GAME.BRD", 0777, s.saver);
         return MADE;
     },
     "GAME.BRD",
     false,
     false,
     {}},
    {"a socket",
     [](const Scene& s) {
         const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // Named through the directory's descriptor: a socket's path has room for about a
         // hundred bytes, which a long temporary folder would outgrow.
         const int dir = open(s.games.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         const std::string path = "/proc/self/fd/" + std::to_string(dir) + "/GAME.BRD";
         std::strcpy(address.sun_path, path.c_str());
         const bool bound =
             dir >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         if (dir >= 0) close(dir);
         close(fd);
         return bound ? MADE : Made("cannot bind a socket");
     },
     "GAME.BRD",
     false,
     false,
     {}},
    // Directories that allow no new files.
    {"the saver's file in a directory of mode 0555",
     [](const Scene& s) {
         s.file("GAME.BRD", 0644, s.saver);
         s.own(".", 0555, s.saver);
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"GAME.BRD"}},
    {"a new name in a directory of mode 0555",
     [](const Scene& s) {
         s.own(".", 0555, s.saver);
         return MADE;
     },
     "GAME.BRD",
     true,
     false,
     {"GAME.BRD"}},
    {"another user's file writable by all in a sticky directory",
     [](const Scene& s) {
         if (auto why = needs_root(s)) return why;
         s.file("GAME.BRD", 0666, s.other);
         s.own(".", 01777, s.other);
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"GAME.BRD"}},
    {"the saver's file in another user's sticky directory",
     [](const Scene& s) {
         if (auto why = needs_root(s)) return why;
         s.file("GAME.BRD", 0644, s.saver);
         s.own(".", 01777, s.other);
         return MADE;
     },
     "GAME.BRD",
     true,
     true,
     {"GAME.BRD"}},
};

// Calls the child's save with, for failures injected into it.
struct Calls {
    PosixFiles::WriteCall write = nullptr;
    PosixFiles::FsyncCall fsync = nullptr;
};

// Saves NEW_GAME under `typed` in a child process as `saver`; true when the save
// succeeded. A child that blocks is ended by its alarm, which fails the test.
testing::AssertionResult save_as(const Ids& saver, const fs::path& games, const char* typed,
                                 const Calls& calls, bool& saved) {
    const pid_t pid = fork();
    if (pid < 0) return testing::AssertionFailure() << "fork failed";
    if (pid == 0) {
        alarm(10);
        umask(SAVE_UMASK);
        if (saver != current_ids() &&
            (setgroups(0, nullptr) != 0 || setgid(saver.gid) != 0 || setuid(saver.uid) != 0))
            _exit(3);
        PosixFiles files(games.string(), calls.write, calls.fsync);
        _exit(files.replace_file(typed, NEW_GAME).ok ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return testing::AssertionFailure()
               << "the save was ended by signal " << WTERMSIG(status) << " (it blocked?)";
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return testing::AssertionFailure() << "cannot become " << saver.uid;
    saved = WEXITSTATUS(status) == 0;
    return testing::AssertionSuccess();
}

// The tree a successful save leaves: the receiving files hold the new game, and any that
// were not there belong to the saver with the mode of a plain create.
Tree after_saving(Tree tree, const std::vector<std::string>& receives, const Ids& saver) {
    for (const std::string& name : receives) {
        auto [it, created] = tree.try_emplace(name, Entry{'f', NEW_FILE_MODE, saver, {}});
        it->second.content = NEW_GAME;
        if (!created) {
            EXPECT_EQ(it->second.type, 'f') << name << " was a regular file";
        }
    }
    return tree;
}

// A scratch directory the saver can reach, with `games` in it belonging to the saver.
struct Stage {
    TempDir scratch;
    fs::path games = scratch.path() / "games";
    explicit Stage(const Ids& saver) {
        chmod(scratch.path().c_str(), 0755);
        fs::create_directory(games);
        if (chown(games.c_str(), saver.uid, saver.gid) != 0 && saver != current_ids())
            throw std::runtime_error("cannot give the directory to the saver");
    }
    // So that the scratch directory can be removed whatever the case did to it.
    ~Stage() {
        for (const auto& item : fs::recursive_directory_iterator(scratch.path()))
            if (item.symlink_status().type() == fs::file_type::directory)
                chmod(item.path().c_str(), 0755);
        chmod(games.c_str(), 0755);
    }
};

class SaveTargets : public testing::TestWithParam<Who> {
  protected:
    void SetUp() override {
        const bool root = geteuid() == 0;
        if (GetParam() == Who::root) {
            if (!root) GTEST_SKIP() << "not running as root: the super-user's cases are skipped";
            saver_ = ROOT;
            other_ = NOBODY;
        } else {
            // As root the child becomes nobody; anyone else already is unprivileged.
            if (const auto closed =
                    root ? closed_to_others(fs::temp_directory_path()) : std::nullopt)
                GTEST_SKIP() << "nobody cannot reach the scratch directories: " << *closed
                             << " is closed to other users";
            saver_ = root ? NOBODY : current_ids();
            other_ = ROOT;
        }
    }
    Ids saver_{}, other_{};
};

TEST_P(SaveTargets, WritesWhatTheNameStandsForAndLeavesTheRestAsItWas) {
    const bool by_root = GetParam() == Who::root;
    for (const TargetCase& c : TARGET_CASES) {
        SCOPED_TRACE(c.name);
        Stage stage(saver_);
        const Scene scene{stage.games, saver_, other_, geteuid() == 0};
        if (const Made why = c.make(scene)) {
            std::cout << "[ SKIPPED CASE ] " << c.name << ": " << *why << "\n";
            continue;
        }
        const Tree before = tree(stage.games);
        bool saved = false;
        ASSERT_TRUE(save_as(saver_, stage.games, c.typed, {}, saved));
        const bool want_saved = by_root ? c.saved_by_root : c.saved_by_user;
        EXPECT_EQ(saved, want_saved) << c.name;
        const Tree want = want_saved ? after_saving(before, c.receives, saver_) : before;
        EXPECT_EQ(differences(want, tree(stage.games)), "") << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(As, SaveTargets, testing::Values(Who::root, Who::user),
                         [](const testing::TestParamInfo<Who>& info) {
                             return info.param == Who::root ? "Root" : "UnprivilegedUser";
                         });

}  // namespace
