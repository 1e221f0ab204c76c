// What the game sends a terminal, read from a pseudo-terminal of its own. Under every
// terminal type installed here: the keypad is never switched to application mode (where
// some terminals send digits whatever NumLock says), pastes are asked to come bracketed,
// every mode it sets is reset on the way out, and the database's padding never reaches
// the terminal. And every bell the game rings reaches it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_driver.h"

// Last: its capability names are macros.
#include <term.h>

namespace e2e {
namespace {

// Every terminal type in the system's terminal database.
std::vector<std::string> installed_terminal_types() {
    std::set<std::string> names;
    for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file() && it->path().parent_path().filename().string().size() <= 2)
                names.insert(it->path().filename().string());
    }
    return {names.begin(), names.end()};
}

// What the type's own database entry says about it. Asked of the database one type after
// another: the lookup keeps its state in globals.
struct TypeEntry {
    // Its keypad-transmit string holds ANSI's ESC =, which is then what switches its
    // keypad to application mode (elsewhere ESC = is something else, such as cursor
    // addressing). Not where the entry gives ESC = to what curses itself sends anyway:
    // entering its full screen, or putting the keypad back to local.
    bool ansi_keypad = false;
    // Its cursor addresses are bytes of any value, and some can look like a delay.
    bool byte_addresses = false;
};

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<const char*>(-1) ? std::string() : s;
}

TypeEntry look_up(const std::string& term) {
    int error = 0;
    const bool found = setupterm(term.c_str(), -1, &error) == 0;
    TypeEntry entry;
    // A type refused as generic or hard-copy is loaded all the same.
    if (!found) {
        if (cur_term != nullptr) del_curterm(cur_term);
        return entry;
    }
    entry.ansi_keypad = capability("smkx").find("\x1B=") != std::string::npos &&
                        capability("smcup").find("\x1B=") == std::string::npos &&
                        capability("rmkx").find("\x1B=") == std::string::npos;
    entry.byte_addresses = capability("cup").find("%c") != std::string::npos;
    del_curterm(cur_term);
    return entry;
}

// A terminfo delay as the database writes it: $<, a number, * or / or both, and >.
bool holds_padding(std::string_view bytes) {
    for (std::size_t at = bytes.find("$<"); at != std::string_view::npos;
         at = bytes.find("$<", at + 1)) {
        std::size_t i = at + 2;
        const std::size_t digits = i;
        while (i < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == '.'))
            ++i;
        if (i == digits) continue;
        while (i < bytes.size() && (bytes[i] == '*' || bytes[i] == '/')) ++i;
        if (i < bytes.size() && bytes[i] == '>') return true;
    }
    return false;
}

struct GameRun {
    std::string term;
    TypeEntry entry;
    std::string before_quit;  // everything up to the first prompt
    std::string after_quit;   // everything after the q
    int status = -1;
};

// The game on a fresh 80x25 pseudo-terminal under `run.term`, until its first prompt,
// then q; the terminal is read to its end before the run is judged.
void play(GameRun& run) {
    PtyDriver pty({REVERSI_BINARY},
                  {"TERM=" + run.term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"});
    if (pty.child() < 0) return;
    if (pty.read_until(0, {PROMPT_END})) {
        run.before_quit = pty.output();
        pty.type("q");
    }
    const std::size_t mark = run.before_quit.size();
    run.status = shell_status(pty.wait_status());
    if (run.before_quit.empty())
        run.before_quit = pty.output();
    else
        run.after_quit = pty.output(mark);
}

TEST(StartupBytes, NoTerminalTypeGetsTheKeypadInApplicationModeAndPastesComeBracketed) {
    std::vector<GameRun> runs;
    for (const std::string& term : installed_terminal_types())
        runs.push_back({term, look_up(term), {}, {}, -1});
    ASSERT_FALSE(runs.empty());
    // One game at a time would take most of a minute with the whole database installed.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> players;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2U, 8U);
    for (unsigned t = 0; t < threads; ++t)
        players.emplace_back([&] {
            for (std::size_t i = next++; i < runs.size(); i = next++) play(runs[i]);
        });
    for (std::thread& player : players) player.join();

    int started = 0, application_keypads = 0;
    for (const GameRun& run : runs) {
        SCOPED_TRACE(run.term);
        // Terminal types that cannot show the game are refused with one line, and send
        // nothing at all.
        if (run.before_quit.find(PROMPT_END) == std::string::npos) {
            EXPECT_EQ(run.status, 1) << testing::PrintToString(run.before_quit);
            EXPECT_EQ(run.before_quit.find('\x1B'), std::string::npos);
            continue;
        }
        ++started;
        EXPECT_EQ(run.status, 0);
        if (run.entry.ansi_keypad) {
            ++application_keypads;
            EXPECT_EQ(run.before_quit.find("\x1B="), std::string::npos)
                << "keypad application mode";
            EXPECT_EQ(run.after_quit.find("\x1B="), std::string::npos) << "keypad application mode";
        }
        EXPECT_NE(run.before_quit.find("\x1B[?2004h"), std::string::npos) << "bracketed paste";
        EXPECT_NE(run.after_quit.find("\x1B[?2004l"), std::string::npos) << "bracketed paste off";
        // A cursor-key mode set at the start is reset at the end.
        if (run.before_quit.find("\x1B[?1h") != std::string::npos) {
            EXPECT_NE(run.after_quit.find("\x1B[?1l"), std::string::npos) << "cursor keys reset";
        }
        // Delays such as $<50> are for curses to wait out, never to be sent. (Where an
        // address byte is a $, curses itself sends the delay after it.)
        if (!run.entry.byte_addresses) {
            EXPECT_FALSE(holds_padding(run.before_quit + run.after_quit)) << "padding";
        }
    }
    // xterm, screen, tmux, linux and vt100 among them; most of them with ANSI's keypad.
    EXPECT_GE(started, 5);
    EXPECT_GE(application_keypads, 3);
}

// Each bell comes with its message, once; keys that ring nothing send none.
TEST(TerminalBytes, EveryBellTheGameRingsReachesTheTerminal) {
    PtyDriver pty({REVERSI_BINARY}, GAME_ENV);
    ASSERT_GT(pty.child(), 0);
    ASSERT_TRUE(pty.read_until(0, {PROMPT, COMMAND_BAR_START}));
    const struct {
        const char* keys;
        std::string_view shows;  // what the screen shows after them
        long bells;
    } steps[] = {
        {"\r", "Illegal Move!", 1},
        // Arrows to 3E and a legal move, the computer's reply, the prompt again.
        {"\x1b[B\x1b[B\x1b[C\x1b[C\x1b[C\x1b[C\r", PROMPT, 0},
        {"f", "You Must Move!", 1},
        {"m", POSSIBLE_MOVES, 0},
    };
    std::vector<std::size_t> marks;
    for (const auto& step : steps) {
        marks.push_back(pty.mark());
        pty.type(step.keys);
        ASSERT_TRUE(pty.read_until(marks.back(), {step.shows})) << step.shows;
        // The bell follows its message.
        if (step.bells > 0) {
            EXPECT_TRUE(pty.read_until(marks.back(), {"\a"})) << step.shows;
        }
    }
    marks.push_back(pty.mark());
    pty.type("q");
    EXPECT_EQ(shell_status(pty.wait_status()), 0);
    marks.push_back(pty.mark());
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const std::string_view bytes = pty.output(marks[i]).substr(0, marks[i + 1] - marks[i]);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), steps[i].bells) << steps[i].shows;
    }
    const std::string_view closing = pty.output(marks[std::size(steps)]);
    EXPECT_EQ(std::count(closing.begin(), closing.end(), '\a'), 0) << "on the way out";
}

}  // namespace
}  // namespace e2e
