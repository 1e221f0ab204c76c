// The held standard error at the edges of its bound: written to the game's standard error
// from outside while its screen is up, and shown once the game has left its screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "e2e/pty_driver.h"
#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

constexpr std::size_t PART = 32 * 1024;

// Letters that never repeat within 26 bytes, so that a part shifted by a byte or cut
// short is not found.
std::string letters(std::size_t size) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

// What the terminal shows of `text` when the game writes it: each line end as CR LF.
std::string on_the_terminal(std::string_view text) {
    std::string out;
    for (const char ch : text) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return out;
}

// Whatever is written to the game's standard error while it plays, and what the terminal
// shows after the game has left its screen.
std::string shown_after_the_game(const std::string& held) {
    PtyDriver pty({REVERSI_BINARY}, GAME_ENV);
    EXPECT_TRUE(pty.read_until(0, {PROMPT_END}));
    const std::string errors = "/proc/" + std::to_string(pty.child()) + "/fd/2";
    const int fd = open(errors.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    EXPECT_GE(fd, 0) << errors;
    if (fd < 0) return {};
    EXPECT_EQ(write(fd, held.data(), held.size()), static_cast<ssize_t>(held.size()));
    close(fd);
    const std::size_t mark = pty.mark();
    pty.type("q");
    EXPECT_EQ(shell_status(pty.wait_status()), 0);
    const std::string_view out = pty.output(mark);
    const std::size_t left = out.rfind(LEAVE_SCREEN);
    EXPECT_NE(left, std::string_view::npos);
    return left == std::string_view::npos ? std::string() : std::string(out.substr(left));
}

// Exactly 64 KiB is shown whole; one byte more loses that byte between the two parts,
// and the line that counts it stands on a line of its own, whether or not the first part
// ended a line, with the last part after it whole.
TEST(HeldErrors, TheBoundIsExactAndTheCountStandsOnALineOfItsOwn) {
    const std::string at_bound = letters(2 * PART);
    std::string past_bound = letters(2 * PART + 1);
    std::string line_ended = past_bound;
    line_ended[PART - 1] = '\n';
    const std::string count_line = "[1 bytes of standard error left out]";
    const struct {
        const char* name;
        std::string held;
        std::string expected;  // as the terminal shows it
    } cases[] = {
        {"64 KiB", at_bound, on_the_terminal(at_bound)},
        {"64 KiB and a byte, the first part ending inside a line", past_bound,
         on_the_terminal(past_bound.substr(0, PART) + "\n" + count_line + "\n" +
                         past_bound.substr(PART + 1))},
        {"64 KiB and a byte, the first part ending a line", line_ended,
         on_the_terminal(line_ended.substr(0, PART) + count_line + "\n" +
                         line_ended.substr(PART + 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = shown_after_the_game(c.held);
        const std::size_t counted = shown.find(" bytes of standard error");
        EXPECT_NE(shown.find(c.expected), std::string::npos)
            << shown.size() << " bytes shown, " << c.expected.size() << " expected; around the "
            << "count: "
            << (counted == std::string::npos
                    ? std::string("none")
                    : testing::PrintToString(shown.substr(counted < 8 ? 0 : counted - 8, 64)));
        EXPECT_EQ(count(shown, "left out]"), c.held.size() > 2 * PART ? 1U : 0U);
    }
}

}  // namespace
}  // namespace e2e
