// The two waits the keyboard makes, against the figures the user is promised: a lone
// Escape is Escape once 25 ms pass with nothing after it, and a paste whose end does not
// come is over after 3 seconds without a byte, however long it is and in however many
// pieces it comes. The game runs on a pseudo-terminal of the test's own, so the test
// knows when the game has read what was typed. The bounds are wide, to hold on a busy
// machine, and still far from what a wrong figure would give.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "e2e/pty_driver.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view PASTE_START = "\x1b[200~";
constexpr std::string_view PASTE_END = "\x1b[201~";

class TimedGame {
  public:
    TimedGame() : pty_({REVERSI_BINARY}, {"TERM=xterm", "LANG=C.UTF-8"}) {}

    PtyDriver& pty() { return pty_; }

    // Types `keys` and returns once the game has read every byte of them, which is when
    // its own clock for them starts.
    SteadyClock::time_point type_and_wait_read(std::string_view keys) {
        pty_.type(keys);
        EXPECT_TRUE(eventually("the game reading the keys", [&] {
            pty_.read_some(0);
            return pty_.unread_input() == 0;
        }));
        return SteadyClock::now();
    }
    // At the name prompt with "ab" typed.
    testing::AssertionResult open_save_prompt() {
        if (auto ready = pty_.read_until(0, {PROMPT}); !ready) return ready;
        const std::size_t mark = pty_.mark();
        pty_.type("sab");
        return pty_.read_until(mark, {SAVE_PROMPT, "ab"});
    }
    // Quits, and the game ends well.
    void quit() {
        pty_.type("q");
        EXPECT_EQ(pty_.wait_status(), 0);
    }

  private:
    PtyDriver pty_;
};

// Escape at the name prompt, then the rest of an arrow's sequence 150 ms after the game
// read it: the Escape was Escape and cancelled the prompt (with a delay of a second the
// three bytes would be Up, and the prompt would stay). Escape and then nothing is taken
// well within half a second.
TEST(KeyTiming, ALoneEscapeIsTakenWithinTheEscapeDelay) {
    TimedGame game;
    ASSERT_TRUE(game.open_save_prompt());
    std::size_t mark = game.pty().mark();
    const auto read_at = game.type_and_wait_read("\x1b");
    // The game looks at its clock before it reads again, so a game slow to run still
    // sees the gap.
    std::this_thread::sleep_until(read_at + std::chrono::milliseconds(150));
    game.pty().type("[A");
    ASSERT_TRUE(game.pty().read_until(mark, {PROMPT}, 5s)) << "the Escape cancels the prompt";
    mark = game.pty().mark();
    game.pty().type("sab");
    ASSERT_TRUE(game.pty().read_until(mark, {SAVE_PROMPT, "ab"}));
    mark = game.pty().mark();
    const auto escape_read = game.type_and_wait_read("\x1b");
    ASSERT_TRUE(game.pty().read_until(mark, {PROMPT}, 5s));
    EXPECT_LT(SteadyClock::now() - escape_read, 500ms) << "a lone Escape waits too long";
    game.quit();
}

// Prose full of command letters pasted at the prompt over many reads (each piece longer
// than one read takes) with two seconds between the pieces: one paste, however long, so
// no q in it quits and no m shows the moves. Pasted typed keys would have ended the game.
// A lone Escape typed while the game is busy (waiting for a slow lp), and a key typed a
// while after it: two keys, as at idle, not one Alt+key. The Escape's delay counts from
// when it came, not from when the game was next free to look.
TEST(KeyTiming, AnEscapeTypedWhileTheGameIsBusyStaysEscape) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("reversi-slow-lp-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Remove {
        fs::path path;
        ~Remove() { fs::remove_all(path); }
    } remove_dir{dir};
    const std::string started = shell_quote((dir / "started").string());
    const std::string go = shell_quote((dir / "go").string());
    std::ofstream(dir / "lp") << "#!/bin/sh\ncat >/dev/null\n: >" << started << "\nwhile [ ! -e "
                              << go << " ]; do sleep 0.05; done\n";
    fs::permissions(dir / "lp", fs::perms::owner_all);
    PtyDriver pty({REVERSI_BINARY},
                  {"TERM=xterm", "LANG=C.UTF-8", "PATH=" + dir.string() + ":/usr/bin:/bin"});
    const auto type_and_wait_read = [&](std::string_view keys) {
        pty.type(keys);
        EXPECT_TRUE(eventually("the game reading the keys", [&] {
            pty.read_some(0);
            return pty.unread_input() == 0;
        }));
    };
    ASSERT_TRUE(pty.read_until(0, {PROMPT}));
    pty.type("p");
    ASSERT_TRUE(eventually("lp started", [&] {
        pty.read_some(0);
        return fs::exists(dir / "started");
    }));
    type_and_wait_read("\x1b");
    // Far longer than the escape delay: the gap is what is tested.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type_and_wait_read("q");
    std::ofstream(dir / "go") << "";
    ASSERT_TRUE(pty.read_until(0, {CLOSING_NOTICE}));
    EXPECT_EQ(shell_status(pty.wait_status()), 0);
}

TEST(KeyTiming, ALongPasteInPiecesStaysOnePasteWhileItsBytesKeepComing) {
    TimedGame game;
    ASSERT_TRUE(game.pty().read_until(0, {PROMPT}));
    std::string prose;
    while (prose.size() < 600) prose += "quite a lot of text, make room for more; ";
    game.type_and_wait_read(std::string(PASTE_START) + prose);
    for (int piece = 0; piece < 2; ++piece) {
        const auto read_at = SteadyClock::now();
        std::this_thread::sleep_until(read_at + 2s);
        game.type_and_wait_read(prose);
    }
    const std::size_t mark = game.pty().mark();
    // Once the paste is over, keys act again: the moves show.
    game.pty().type(std::string(PASTE_END) + "m");
    ASSERT_TRUE(game.pty().read_until(mark, {POSSIBLE_MOVES}));
    EXPECT_EQ(game.pty().output().find(CLOSING_NOTICE), std::string_view::npos);
    EXPECT_FALSE(process_ended(game.pty().child())) << "the game is still running";
    game.quit();
}

// A paste whose end never comes, with an Escape that could begin that end held last: the
// paste is over, and the Escape cancels the name prompt, about 3 seconds after the last
// byte came (not at once, nor after many seconds).
TEST(KeyTiming, APasteWithoutItsEndIsOverAfterThreeSecondsWithoutAByte) {
    TimedGame game;
    ASSERT_TRUE(game.open_save_prompt());
    const std::size_t mark = game.pty().mark();
    const auto read_at = game.type_and_wait_read(std::string(PASTE_START) + "cd\x1b");
    ASSERT_TRUE(game.pty().read_until(mark, {PROMPT}, 15s));
    const auto waited = SteadyClock::now() - read_at;
    EXPECT_GT(waited, 2500ms) << "the paste ended too soon";
    EXPECT_LT(waited, 5s) << "the paste ended too late";
    game.quit();
}

}  // namespace
}  // namespace e2e
