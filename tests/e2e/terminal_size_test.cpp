// The size the game draws for is the terminal's own, never LINES and COLUMNS, which
// another program set and which may be stale; a terminal that cannot say its size is
// refused with a line saying so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_driver.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// The game with `env` on a terminal of the test's own, `rows` by `cols`.
class SizedGame {
  public:
    SizedGame(unsigned short rows, unsigned short cols, std::vector<std::string> env)
        : env_(std::move(env)), pty_(child(), nullptr, rows, cols) {}
    PtyDriver& pty() { return pty_; }

  private:
    PtyChild child() {
        for (std::string& v : env_) env_pointers_.push_back(v.data());
        env_pointers_.push_back(nullptr);
        return [this] {
            char* const argv[] = {const_cast<char*>(REVERSI_BINARY), nullptr};
            execve(REVERSI_BINARY, argv, env_pointers_.data());
            _exit(127);
        };
    }

    std::vector<std::string> env_;
    std::vector<char*> env_pointers_;
    PtyDriver pty_;
};

TEST(TerminalSize, LinesAndColumnsAreNotRead) {
    const struct {
        const char* name;
        std::vector<std::string> size;  // what the environment says
    } cases[] = {
        {"far too large", {"LINES=99999", "COLUMNS=100000"}},
        {"too small", {"LINES=10", "COLUMNS=10"}},
        {"smaller by one", {"LINES=24", "COLUMNS=80"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = {"TERM=xterm", "LANG=C.UTF-8"};
        env.insert(env.end(), c.size.begin(), c.size.end());
        SizedGame game(25, 80, env);
        PtyDriver& pty = game.pty();
        // The board drawn, with the command bar.
        ASSERT_TRUE(pty.read_until(0, {PROMPT, "Ver 3.0", "<Q>uit"}));
        pty.type("q");
        EXPECT_EQ(shell_status(pty.wait_status()), 0);
        // No scroll region but the whole terminal's, and no notice.
        EXPECT_EQ(pty.output().find("\x1b[1;10r"), std::string_view::npos);
        EXPECT_EQ(pty.output().find("\x1b[1;24r"), std::string_view::npos);
        EXPECT_EQ(pty.output().find("Terminal too small"), std::string_view::npos);
    }
}

// A terminal of no size (one nobody has set, such as a serial line's) is refused with one
// line that says why, and left as it was.
TEST(TerminalSize, ATerminalWithoutASizeSaysSo) {
    SizedGame game(0, 0, {"TERM=xterm", "LANG=C.UTF-8"});
    PtyDriver& pty = game.pty();
    EXPECT_EQ(shell_status(pty.wait_status()), 1);
    EXPECT_EQ(pty.output(),
              "reversi: cannot read the terminal's size (stty rows N cols N sets it)\r\n");
}

}  // namespace
}  // namespace e2e
