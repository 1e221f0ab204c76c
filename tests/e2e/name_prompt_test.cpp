// The file-name prompt in a real terminal, under input far beyond what a name can hold.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/pty_driver.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// A fresh directory for the game to save in, removed at the end.
class GameDirectory {
  public:
    GameDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "name-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~GameDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    GameDirectory(const GameDirectory&) = delete;
    GameDirectory& operator=(const GameDirectory&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Ten megabytes at the name prompt, typed (a terminal without bracketed paste sends a
// paste so) or pasted, are taken within seconds, where drawing the screen for every key
// took minutes; the name keeps its first 255 characters. The name starts with the
// directory, so what is saved shows exactly which characters were kept.
TEST(NamePrompt, TenMegabytesTypedOrPastedAreTakenWithinSeconds) {
    std::string letters;
    for (int i = 0; i < 10'000'000; ++i) letters += static_cast<char>('a' + i % 26);
    for (const bool bracketed : {false, true}) {
        SCOPED_TRACE(bracketed ? "pasted" : "typed");
        GameDirectory dir;
        ASSERT_FALSE(dir.path().empty());
        const std::string prefix = dir.path() + "/";
        ASSERT_LT(prefix.size(), 100u);
        ASSERT_EQ(prefix.find('.'), std::string::npos) << "the name would get no extension";
        PtyDriver pty([] { exec_game(); });
        ASSERT_TRUE(pty.read_until(0, {PROMPT_END}));
        std::size_t mark = pty.mark();
        pty.type("s");
        ASSERT_TRUE(pty.read_until(mark, {SAVE_PROMPT}));
        pty.type(prefix);

        const auto start = std::chrono::steady_clock::now();
        const std::string all = bracketed ? "\x1B[200~" + letters + "\x1B[201~" : letters;
        pty.type(all, std::chrono::seconds(60));
        pty.type("\r");
        const std::string name = prefix + letters.substr(0, 255 - prefix.size()) + ".BRD";
        ASSERT_TRUE(eventually(
            "the game saved", [&] { return pty.read_some(10) && std::filesystem::exists(name); },
            std::chrono::seconds(60)))
            << name;
        const auto took = std::chrono::steady_clock::now() - start;
        // Generous for a loaded machine, far under what one drawing per key costs.
        EXPECT_LT(took, std::chrono::seconds(30))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        pty.type("q");
        EXPECT_EQ(shell_status(pty.wait_status()), 0);
    }
}

// A megabyte pasted into the name prompt is drawn once per batch of keys, not once per
// key: what the game writes to the terminal meanwhile stays within a few redrawings of
// the field, where a drawing per key would write the field again for each of the
// characters that scroll it (well over a hundred, each some 140 bytes).
TEST(NamePrompt, AMegabytePastedIsDrawnInAFewBatches) {
    GameDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    std::string letters;
    for (int i = 0; i < 1'000'000; ++i) letters += static_cast<char>('a' + i % 26);
    PtyDriver pty([] { exec_game(); });
    ASSERT_TRUE(pty.read_until(0, {PROMPT_END}));
    pty.type("s");
    ASSERT_TRUE(pty.read_until(0, {SAVE_PROMPT}));
    // The name starts with the directory, typed before the paste.
    const std::string prefix = dir.path() + "/";
    ASSERT_EQ(prefix.find('.'), std::string::npos) << "the name would get no extension";
    pty.type(prefix);
    const std::size_t shown = pty.mark();
    ASSERT_TRUE(pty.read_until(shown, {"/"}));
    pty.read_some(100);
    const std::size_t mark = pty.mark();
    pty.type("\x1B[200~" + letters + "\x1B[201~", std::chrono::seconds(60));
    // Whatever the paste made the game write, until it has read all of it.
    ASSERT_TRUE(eventually(
        "the paste read",
        [&] {
            pty.read_some(10);
            return pty.unread_input() == 0;
        },
        std::chrono::seconds(60)));
    pty.read_some(100);
    const std::size_t before_enter = pty.output(mark).size();
    const std::string name = prefix + letters.substr(0, 255 - prefix.size()) + ".BRD";
    pty.type("\r");
    ASSERT_TRUE(eventually(
        "the game saved", [&] { return pty.read_some(10) && std::filesystem::exists(name); },
        std::chrono::seconds(60)));
    EXPECT_LT(before_enter, 8192U) << "bytes written while the paste was taken";
    pty.type("q");
    EXPECT_EQ(shell_status(pty.wait_status()), 0);
}

}  // namespace
}  // namespace e2e
