// Thousands of random keys from start-up, every command but Quit, the editor and real files
// in a temporary directory, with the game's invariants checked at every prompt and the
// whole position after every step.
// REVERSI_SOAK_KEYS and REVERSI_SOAK_SEED make a longer run or replay a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "core/scan_move.h"
#include "platform/files/posix_files.h"
#include "support/position_checks.h"
#include "support/scripted_console.h"
#include "support/scripted_game.h"
#include "support/temp_dir.h"
#include "ui/main_loop.h"
#include "ui/screen_map.h"

namespace {

long env_or(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atol(value) : fallback;
}

// Generates keys as they are polled, so each key can look at the state it is about to change.
class SoakKeyboard final : public Keyboard {
  public:
    SoakKeyboard(std::uint64_t seed, long keys) : rng_(seed), keys_left_(keys) {}

    std::function<void()> before_key;

    WaitResult wait(int max_polls) override {
        if (keys_left_ <= 0) {
            closed_ = true;
            return {Key{KeyKind::closed, 0}, 1};
        }
        // Mostly a key at once; now and then let a blink or a flash run out.
        if (pick(0, 9) == 0) return {Key{}, max_polls};
        if (before_key) before_key();
        --keys_left_;
        return {next_key(), 1};
    }
    TextKey read_text_key() override {
        if (typed_ >= 3 || pick(0, 3) == 0) {
            typed_ = 0;
            return {TextKeyKind::enter, {}};
        }
        ++typed_;
        static const char* const pieces[] = {"a", "b", ".", "G", "\xC3\xA9", " "};
        if (pick(0, 7) == 0) return {TextKeyKind::backspace, {}};
        return {TextKeyKind::text, pieces[pick(0, 5)]};
    }
    bool closed() const override { return closed_; }

  private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    Key next_key() {
        static const std::uint8_t arrows[] = {EXTENDED_UP, EXTENDED_DOWN, EXTENDED_LEFT,
                                              EXTENDED_RIGHT};
        static const char commands[] = "SLMFERPBsmfreb";
        const int roll = pick(0, 99);
        if (roll < 45) return extended_key(arrows[pick(0, 3)]);
        if (roll < 70) return character_key(ENTER_CODE);
        if (roll < 85) return character_key(static_cast<std::uint8_t>('1' + pick(0, 4)));
        if (roll < 97) return character_key(static_cast<std::uint8_t>(commands[pick(0, 13)]));
        if (roll < 99) {
            // Any character but Quit's letter.
            const int code = pick(1, 253);
            return character_key(
                static_cast<std::uint8_t>(code == 'Q' || code == 'q' ? 254 : code));
        }
        return extended_key(static_cast<std::uint8_t>(pick(1, 133)));
    }

    std::mt19937_64 rng_;
    long keys_left_;
    int typed_ = 0;
    bool closed_ = false;
};

std::string row_of_command_bar() {
    return "<S>ave  <L>oad  <M>oves  <F>orfeit  <B>ack  <E>dit  <R>estart  <P>rint  <Q>uit  ";
}

bool computer_move_outside_window(Position& position) {
    for (int r = 0; r < BOARD_SIZE; ++r)
        for (int c = 0; c < BOARD_SIZE; ++c)
            if (position.board[r][c] == EMPTY && !in_search_window(position.search_window, r, c) &&
                scan_move(position, r, c, COMPUTER, SCAN_TEST).move_legal)
                return true;
    return false;
}

TEST(Soak, RandomKeysKeepTheGameWhole) {
    const auto seed = static_cast<std::uint64_t>(env_or("REVERSI_SOAK_SEED", 20261222));
    const long keys = env_or("REVERSI_SOAK_KEYS", 20000);
    TempDir dir;
    PosixFiles files(dir.path().string());
    SoakKeyboard keyboard(seed, keys);
    ScriptedGame driver({.keyboard = &keyboard, .files = &files});
    const ScriptedConsole& sc = driver.sc;
    Game& game = driver.game;

    long checked = 0;
    int most_discs = 0;
    keyboard.before_key = [&] {
        ++checked;
        Position& p = game.position;
        ASSERT_EQ(position_fault(p, CELL_CODES_ONLY), "") << "seed " << seed << " key " << checked;
        ASSERT_EQ(sc.row(25), row_of_command_bar()) << "seed " << seed << " key " << checked;
        ASSERT_EQ(sc.text(4, 19, 59), "╔════╦════╦════╦════╦════╦════╦════╦════╗");
        ASSERT_EQ(sc.text(20, 19, 59), "╚════╩════╩════╩════╩════╩════╩════╩════╝");
        const bool at_prompt = sc.text(23, 1, 30) == PROMPT_TEXT;
        if (at_prompt && !game.ui.editor_mode) {
            ASSERT_EQ(p.disc_count, count_discs(p.board)) << "seed " << seed << " key " << checked;
            ASSERT_FALSE(computer_move_outside_window(p)) << "seed " << seed << " key " << checked;
            most_discs = std::max(most_discs, p.disc_count);
        }
    };
    driver.run();
    EXPECT_EQ(driver.fault, "") << "seed " << seed << " key " << checked;
    EXPECT_GE(checked, keys);
    // The keys really played: games grew and files were written.
    EXPECT_GT(most_discs, 20);
    EXPECT_FALSE(dir.names().empty());
    EXPECT_EQ(position_fault(game.position, CELL_CODES_ONLY), "");
}

}  // namespace
