// A save over an earlier file at the edges a plain save does not reach: a write in place
// that fails over a file longer or shorter than the new game, and the mode bits beyond
// the permissions that a replacement must carry over.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/posix_files.h"
#include "support/failing_writes.h"
#include "support/temp_dir.h"

namespace {

// Exactly as long as a saved game, so that the in-place write has more or less to cut.
const std::string NEW_GAME = std::string(182, '1') + "\r\n\x1A";

// Bytes unlike the new game's, each place its own, so a shifted or partial restore shows.
std::string old_bytes(std::size_t size) {
    std::string bytes(size, ' ');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + i * 7 % 26);
    return bytes;
}

// A file with a second name is written in place. However its write fails, the old file
// is back byte for byte and length for length, whether it was longer than the new game
// (the write would have cut it) or shorter (the write would have lengthened it).
TEST(InPlaceSave, AFailedWriteIsUndoneByteForByteAndLengthForLength) {
    const struct {
        const char* name;
        PosixFiles::WriteCall write;
        PosixFiles::FsyncCall fsync;
    } failures[] = {
        {"no space at once", no_space, nullptr},
        {"no space after some bytes", no_space_after_some, nullptr},
        {"the flush fails", nullptr, flush_fails},
    };
    for (const std::size_t old_size : {std::size_t{4096}, std::size_t{100}}) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::to_string(old_size) + " old bytes, " + failure.name);
            TempDir dir;
            const std::string old = old_bytes(old_size);
            dir.write("GAME.BRD", old);
            ASSERT_EQ(::link(dir.file("GAME.BRD").c_str(), dir.file("LINKED.BRD").c_str()), 0);
            PosixFiles files(dir.path().string(), failure.write, failure.fsync);
            EXPECT_FALSE(files.replace_file("GAME.BRD", NEW_GAME).ok);
            const std::string now = dir.read("GAME.BRD");
            EXPECT_EQ(now.size(), old.size());
            EXPECT_TRUE(now == old)
                << "the old bytes differ from byte "
                << std::mismatch(now.begin(), now.end(), old.begin(), old.end()).first -
                       now.begin();
            EXPECT_EQ(dir.names(), (std::vector<std::string>{"GAME.BRD", "LINKED.BRD"}));
        }
    }
}

// A file with one name is replaced by a new one, which takes the old one's whole mode:
// set-group-ID and sticky, which a mode of permissions only (0777) would drop.
TEST(Save, KeepsTheSetGroupAndStickyBits) {
    for (const mode_t mode : {mode_t{02664}, mode_t{01664}, mode_t{03640}}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        TempDir dir;
        dir.write("GAME.BRD", old_bytes(185));
        ASSERT_EQ(::chmod(dir.file("GAME.BRD").c_str(), mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(dir.file("GAME.BRD").c_str(), &before), 0);
        if ((before.st_mode & 07777) != mode) GTEST_SKIP() << "the system did not set the mode";
        PosixFiles files(dir.path().string());
        ASSERT_TRUE(files.replace_file("GAME.BRD", NEW_GAME).ok);
        EXPECT_EQ(dir.read("GAME.BRD"), NEW_GAME);
        struct stat after {};
        ASSERT_EQ(::stat(dir.file("GAME.BRD").c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
        EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << (after.st_mode & 07777);
    }
}

}  // namespace
