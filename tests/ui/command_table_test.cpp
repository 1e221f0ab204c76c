// The command table: the one entry per command that the key reader, the loop and the
// command bar are drawn from.
#include "ui/command_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "support/scripted_console.h"
#include "ui/commands.h"
#include "ui/editor.h"
#include "ui/file_commands.h"
#include "ui/main_loop.h"
#include "ui/read_key.h"
#include "ui/screen_map.h"

namespace {

TEST(CommandTable, EveryLetterIsInTheBarAndReachesItsFunction) {
    ScriptedConsole sc;
    Game game;
    start_up(game, sc.console);
    const std::string bar = sc.row(COMMAND_BAR_ROW);
    std::set<char> letters;
    std::size_t bar_end = 0;
    for (const Command& command : command_table()) {
        const char letter = command.letter();
        const std::string shown =
            "<" + std::string(1, letter) + ">" + std::string(command.word.substr(1));
        EXPECT_TRUE(letters.insert(letter).second) << letter << " names two commands";
        // In the bar's order, each word two blanks after the one before.
        EXPECT_EQ(bar.find(shown), bar_end == 0 ? 0 : bar_end + 2) << shown;
        bar_end = bar.find(shown) + shown.size();
        EXPECT_EQ(find_command(letter), &command) << letter;
        // The key reader takes the letter in either case and hands the loop the capital.
        for (const char typed : {letter, static_cast<char>(std::tolower(letter))}) {
            sc.keyboard.press(character_key(static_cast<std::uint8_t>(typed)));
            ASSERT_TRUE(read_key(game.position, game.ui, sc.console)) << typed;
            EXPECT_EQ(game.ui.key_text, letter) << typed;
        }
    }
    EXPECT_EQ(bar.substr(bar_end), std::string(80 - bar_end, ' ')) << "nothing after the last";
    // The letter runs the command the bar names.
    const auto run_of = [](char letter) { return find_command(letter)->run; };
    EXPECT_EQ(run_of('S'), save_command);
    EXPECT_EQ(run_of('L'), load_command);
    EXPECT_EQ(run_of('M'), moves_command);
    EXPECT_EQ(run_of('F'), forfeit_command);
    EXPECT_EQ(run_of('B'), back_command);
    EXPECT_EQ(run_of('E'), edit_board);
    EXPECT_EQ(run_of('R'), restart_command);
    EXPECT_EQ(run_of('P'), print_command);
    EXPECT_EQ(run_of('Q'), quit_command);
}

TEST(CommandTable, NoOtherCharacterIsACommand) {
    for (int code = 0; code < 256; ++code) {
        const char ch = static_cast<char>(code);
        if (ch != 0 && std::string_view("SLMFBERPQ").find(ch) != std::string_view::npos) continue;
        EXPECT_EQ(find_command(ch), nullptr) << code;
    }
}

}  // namespace
