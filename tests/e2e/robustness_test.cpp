// The game in a real terminal under stress: signals while the computer flashes its move or
// a file name is typed, and a storm of size changes. Whatever happens, the terminal must
// come back usable and the screen whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// The pane's terminal modes as they stand now, read from its tty.
testing::AssertionResult pane_modes(TmuxSession& tmux, termios& modes) {
    const std::string tty = tmux.query("#{pane_tty}");
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return testing::AssertionFailure() << "cannot open " << tty;
    const bool read = tcgetattr(fd, &modes) == 0;
    close(fd);
    if (!read) return testing::AssertionFailure() << "cannot read the modes of " << tty;
    return testing::AssertionSuccess();
}

// Echo and line mode back, the same modes as before the game, the cursor shown, the
// normal screen and keypad mode off.
void expect_terminal_usable(TmuxSession& tmux, const GameExit& exit) {
    expect_terminal_restored(tmux, exit);
    termios modes{};
    ASSERT_TRUE(pane_modes(tmux, modes));
    EXPECT_NE(modes.c_lflag & ECHO, 0u) << "echo";
    EXPECT_NE(modes.c_lflag & ICANON, 0u) << "line mode";
}

// Plays 3E and waits until the computer has announced its reply and is still flashing
// it: the board is not yet redrawn with its move.
testing::AssertionResult reach_flash(TmuxSession& tmux) {
    if (auto shown = tmux.wait_for("first prompt", at_prompt); !shown) return shown;
    tmux.send_keys({"Down", "Down", "Right", "Right", "Right", "Right", "Enter"});
    return tmux.wait_for("the computer flashing its move", [](const PaneText& p) {
        return p.row(22).starts_with("I Move To ") && p.text(10, 63, 75) == "59 Moves Left";
    });
}

// Opens the save prompt and types part of a name: the terminal's own cursor shows and
// the game waits for the rest of the line.
testing::AssertionResult reach_name_prompt(TmuxSession& tmux) {
    if (auto shown = tmux.wait_for("first prompt", at_prompt); !shown) return shown;
    tmux.send_keys({"s"});
    if (auto shown =
            tmux.wait_for("save prompt", [](const PaneText& p) { return save_prompt_shows(p); });
        !shown)
        return shown;
    tmux.send_text("half");
    return tmux.wait_for("the name echoed",
                         [](const PaneText& p) { return save_prompt_shows(p, "half"); });
}

// Blinking at the prompt is covered with the other ways out; these are the two waits
// that are not the prompt's.
TEST(Robustness, SignalsDuringTheFlashAndTheNamePromptRestoreTheTerminal) {
    E2E_NEEDS_TMUX();
    struct Case {
        const char* name;
        int signo;
        bool at_name_prompt;  // else during the computer's flash
    };
    const Case cases[] = {
        {"SIGTERM during the flash", SIGTERM, false}, {"SIGHUP during the flash", SIGHUP, false},
        {"SIGINT during the flash", SIGINT, false},   {"SIGTERM at the name prompt", SIGTERM, true},
        {"SIGHUP at the name prompt", SIGHUP, true},  {"SIGINT at the name prompt", SIGINT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxSession tmux(game_command());
        const pid_t game = tmux.wait_for_process(REVERSI_BINARY);
        ASSERT_GT(game, 0);
        ASSERT_TRUE(c.at_name_prompt ? reach_name_prompt(tmux) : reach_flash(tmux));
        ASSERT_EQ(kill(game, c.signo), 0);
        ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
        const GameExit exit = *game_exit(tmux.last());
        EXPECT_EQ(exit.status, 128 + c.signo);
        expect_terminal_usable(tmux, exit);
    }
}

struct Size {
    int width, height;
};
// Too small in either direction or both, exactly fitting without row 2, and larger.
const Size STORM[] = {{70, 20}, {79, 24}, {80, 23}, {100, 40}, {80, 24},  {80, 25},
                      {20, 5},  {81, 26}, {80, 24}, {79, 25},  {132, 50}, {80, 25}};

// Many size changes without waiting for the game to catch up, ending at 80x25 straight
// after a too small one.
void resize_storm(TmuxSession& tmux) {
    for (int round = 0; round < 5; ++round)
        for (const Size size : STORM) tmux.resize(size.width, size.height);
    tmux.resize(70, 20);
    tmux.resize(80, 25);
}

std::function<bool(const PaneText&)> exactly(const std::string& want) {
    return [want](const PaneText& p) { return p.dump() == want; };
}

// Back at 80x25 after the storm the screen is exactly what it was, and keys work.
TEST(Robustness, AResizeStormEndsWithTheWholeScreen) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command());
    ASSERT_TRUE(tmux.wait_for("first prompt", at_prompt));
    tmux.send_keys({"Right", "Down"});
    // Both halves of the cursor's blink on 2B, each a whole screen to compare with.
    const auto cursor_on_2b = [](std::string_view glyph) {
        return [glyph](const PaneText& p) {
            return at_prompt(p) && square(p, 1, 1) == glyph && square(p, 0, 0) == BLANK_SQUARE &&
                   p.text(10, 63, 75) == "60 Moves Left";
        };
    };
    ASSERT_TRUE(tmux.wait_for("cursor shown on 2B", cursor_on_2b(CURSOR)));
    const std::string shown = tmux.last().dump();
    ASSERT_TRUE(tmux.wait_for("cursor hidden on 2B", cursor_on_2b(BLANK_SQUARE)));
    const std::string hidden = tmux.last().dump();

    resize_storm(tmux);
    ASSERT_TRUE(tmux.wait_for("the screen from before, cursor shown", exactly(shown)));
    ASSERT_TRUE(tmux.wait_for("the screen from before, cursor hidden", exactly(hidden)));

    tmux.send_keys({"Right"});
    ASSERT_TRUE(tmux.wait_for("cursor on 2C", [](const PaneText& p) {
        return at_prompt(p) && square(p, 1, 2) == CURSOR && square(p, 1, 1) == BLANK_SQUARE;
    }));
    tmux.send_keys({"Left"});
    ASSERT_TRUE(tmux.wait_for("back on 2B as before", exactly(shown)));
    EXPECT_FALSE(game_exit(tmux.capture()).has_value()) << "the game is still running";
}

// The computer goes on flashing and redrawing through a storm: its reply ends on the same
// screen as in a terminal left alone (the computer's choices are the same every run).
TEST(Robustness, AResizeStormDuringTheFlashEndsWithTheSameReply) {
    E2E_NEEDS_TMUX();
    TmuxSession calm(game_command());
    TmuxSession stormy(game_command());
    ASSERT_TRUE(reach_flash(calm));
    ASSERT_TRUE(reach_flash(stormy));
    resize_storm(stormy);

    // Both halves of the blink of the cursor on 3E, where the human played.
    const auto reply_drawn = [](std::string_view glyph) {
        return [glyph](const PaneText& p) {
            return at_prompt(p) && p.text(10, 63, 75) == "58 Moves Left" &&
                   square(p, 2, 4) == glyph;
        };
    };
    ASSERT_TRUE(calm.wait_for("the reply drawn, cursor shown", reply_drawn(CURSOR)));
    const std::string shown = calm.last().dump();
    ASSERT_TRUE(calm.wait_for("the reply drawn, cursor hidden", reply_drawn(HUMAN_DISC)));
    const std::string hidden = calm.last().dump();
    ASSERT_TRUE(stormy.wait_for("the calm screen, cursor shown", exactly(shown)));
    ASSERT_TRUE(stormy.wait_for("the calm screen, cursor hidden", exactly(hidden)));
}

}  // namespace
}  // namespace e2e
