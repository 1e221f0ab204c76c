// The terminal put back on the way out that no key chooses: a flood of standard error, a
// terminal whose restore is long, a stack overflow, a fault in the middle of the restore.
// All but the second come from the build of the game that fails on demand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_driver.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace fs = std::filesystem;
namespace {

// A fresh directory, removed at the end.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = (fs::temp_directory_path() / "crash-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The failing build on its own terminal, at its prompt, with a FIFO to tell it what to do.
class FailingGame {
  public:
    FailingGame()
        : fifo_(dir_.path() + "/fifo"),
          made_(!dir_.path().empty() && mkfifo(fifo_.c_str(), 0600) == 0),
          pty_({REVERSI_FAILING_ASSERTION_BINARY},
               {"TERM=xterm", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                "REVERSI_ASSERT_FIFO=" + fifo_}) {}

    testing::AssertionResult at_prompt() {
        if (!made_) return testing::AssertionFailure() << "no FIFO";
        return pty_.read_until(0, {PROMPT_END});
    }

    // Writes `text` whole to the game's end of the FIFO, which is open once the game is.
    testing::AssertionResult tell(std::string_view text) {
        int fd = -1;
        if (!eventually("the game reading the FIFO", [&] {
                fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return fd >= 0;
            }))
            return testing::AssertionFailure() << "the game never opened the FIFO";
        fcntl(fd, F_SETFL, 0);
        while (!text.empty()) {
            const ssize_t n = write(fd, text.data(), text.size());
            if (n <= 0) break;
            text.remove_prefix(static_cast<std::size_t>(n));
        }
        close(fd);
        if (!text.empty()) return testing::AssertionFailure() << "the FIFO took only part";
        return testing::AssertionSuccess();
    }

    PtyDriver& pty() { return pty_; }

  private:
    ScratchDirectory dir_;
    std::string fifo_;
    bool made_;
    PtyDriver pty_;
};

// The modes of a new terminal are back: lines edited and echoed, as the game found them.
bool modes_back(const PtyDriver& pty) {
    const termios modes = pty.modes();
    return (modes.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

// Past its bound the held standard error shows its first and last parts and how many
// bytes between them were left out, after the game's screen is left.
TEST(CrashPath, HeldStandardErrorPastItsBoundShowsItsEnds) {
    std::string message = "first line of the flood\n";
    while (message.size() < 1'000'000) message += std::string(99, 'x') + "\n";
    message += "the assertion at the end\n";
    FailingGame game;
    ASSERT_TRUE(game.at_prompt());
    const std::size_t mark = game.pty().mark();
    ASSERT_TRUE(game.tell(message));
    EXPECT_EQ(shell_status(game.pty().wait_status()), 128 + SIGABRT);
    const std::string_view out = game.pty().output(mark);
    const std::size_t left = out.find(LEAVE_SCREEN);
    ASSERT_NE(left, std::string_view::npos);
    const std::string_view shown = out.substr(left);
    const std::string count =
        "[" + std::to_string(message.size() - 64 * 1024) + " bytes of standard error left out]";
    const std::size_t first = shown.find("first line of the flood");
    const std::size_t counted = shown.find(count);
    const std::size_t last = shown.find("the assertion at the end");
    EXPECT_NE(first, std::string_view::npos);
    EXPECT_NE(counted, std::string_view::npos) << count;
    EXPECT_NE(last, std::string_view::npos);
    EXPECT_LT(first, counted);
    EXPECT_LT(counted, last);
    // 64 KiB held, each line feed sent as CR LF.
    EXPECT_LT(shown.size(), 70'000U);
}

// Bytes that will not be shown take no memory for long: written to the game's standard
// error from outside, they are given back once the game waits for a key again.
TEST(CrashPath, HeldStandardErrorGivesBackTheMemoryOfWhatIsNotShown) {
#ifdef REVERSI_POSIX_ONLY
    GTEST_SKIP() << "the POSIX-only build punches no holes: the held file keeps its bytes";
#endif
    PtyDriver pty({REVERSI_BINARY}, GAME_ENV);
    ASSERT_TRUE(pty.read_until(0, {PROMPT_END}));
    const std::string held = "/proc/" + std::to_string(pty.child()) + "/fd/2";
    const int fd = open(held.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << held;
    const std::string chunk(1 << 20, 'y');
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    close(fd);
    const auto allocated = [&] {
        struct stat status {};
        return stat(held.c_str(), &status) == 0 ? status.st_blocks * 512 : -1;
    };
    ASSERT_GT(allocated(), 9 << 20) << "held whole until the game waits";
    pty.type("\x1b[C");
    EXPECT_TRUE(eventually("the memory given back",
                           [&] {
                               pty.read_some(10);
                               return allocated() < 256 * 1024;
                           }))
        << allocated() << " bytes still allocated";
    pty.type("q");
    EXPECT_EQ(pty.wait_status(), 0);
}

// A terminal whose capabilities make the restore longer than any fixed buffer would hold
// gets it whole from a signal, up to its very last byte.
TEST(CrashPath, ARestoreOfAnyLengthIsWrittenWhole) {
    ScratchDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    std::string filler, source_filler;
    for (int i = 0; i < 400; ++i) {
        filler += "\x1b[0m";
        source_filler += "\\E[0m";
    }
    const std::string source = dir.path() + "/long.ti";
    {
        std::ofstream out(source);
        out << "reversi-long|a terminal whose screen takes long to leave,\n"
            << "\trmcup=\\E[?1049l" << source_filler << "\\E[?1049l, use=xterm,\n";
    }
    const std::string compile = "tic -x -o " + shell_quote(dir.path() + "/terminfo") + " " +
                                shell_quote(source) + " 2>/dev/null";
    if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "tic cannot compile the entry";
    const std::string restore = std::string(LEAVE_SCREEN) + filler + std::string(LEAVE_SCREEN);
    ASSERT_GT(restore.size(), 1024U);
    PtyDriver pty({REVERSI_BINARY}, {"TERM=reversi-long", "TERMINFO=" + dir.path() + "/terminfo",
                                     "LANG=C.UTF-8", "PATH=/usr/bin:/bin"});
    ASSERT_TRUE(pty.read_until(0, {PROMPT_END}));
    const std::size_t mark = pty.mark();
    ASSERT_EQ(kill(pty.child(), SIGQUIT), 0);
    EXPECT_EQ(shell_status(pty.wait_status()), 128 + SIGQUIT);
    EXPECT_NE(pty.output(mark).find(restore), std::string_view::npos);
    EXPECT_TRUE(modes_back(pty));
}

// A stack overflow has no stack left for a handler: the terminal is put back from a stack
// of its own, and the game ends by the fault.
TEST(CrashPath, AStackOverflowPutsTheTerminalBack) {
    FailingGame game;
    ASSERT_TRUE(game.at_prompt());
    const std::size_t mark = game.pty().mark();
    ASSERT_TRUE(game.tell("overflow the stack"));
    EXPECT_EQ(shell_status(game.pty().wait_status()), 128 + SIGSEGV);
    EXPECT_NE(game.pty().output(mark).find(LEAVE_SCREEN), std::string_view::npos);
    EXPECT_TRUE(modes_back(game.pty()));
}

// A fault while a signal puts the terminal back is not held off (held, the system would end
// the game there and then): its own handler puts the terminal back again, modes and all.
TEST(CrashPath, AFaultDuringTheRestorePutsTheTerminalBackAgain) {
    FailingGame game;
    ASSERT_TRUE(game.at_prompt());
    ASSERT_TRUE(game.tell("fault in the restore"));
    EXPECT_EQ(shell_status(game.pty().wait_status()), 128 + SIGSEGV);
    EXPECT_TRUE(modes_back(game.pty()));
}

}  // namespace
}  // namespace e2e
