// Runs the real game in a real terminal: a private tmux server with one window, keys in,
// the pane's text out. Each TmuxSession starts its own server on its own socket (in a
// fresh temporary directory) and, when it goes, kills that server only.
//
//     TmuxSession tmux(game_command());            // 80x25, UTF-8
//     ASSERT_TRUE(tmux.wait_for("first prompt", [](const PaneText& p) {
//         return p.row(23) == PROMPT;
//     }));
//     tmux.send_keys({"Right", "Enter"});          // tmux key names
//     tmux.send_text("game1");                     // typed literally
//     ASSERT_TRUE(tmux.wait_for("the game ended", has_game_exit));
//     EXPECT_EQ(game_exit(tmux.last())->status, 0);
//
// Never sleep for a fixed time: wait_for polls the pane until the expected screen shows
// or its deadline passes, and then reports the last screen it saw.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Long enough for a sanitizer build on a busy machine; a passing test never waits it out.
inline constexpr std::chrono::milliseconds DEFAULT_TIMEOUT = 15s;

// What the game shows and sends, spelled here on their own (not taken from the game's
// code, so that the tests stay an independent check of it), as the tests look for them
// on the screen and in the bytes. Row 1 holds the title; row 23 holds the prompt
// while the game waits at it, and row 25 the command bar.
inline constexpr std::string_view TITLE = "R E V E R S I";
inline constexpr std::string_view PROMPT = "Select Move or Command Letter";
// The prompt's last words: a redraw over another text on row 23 may keep the letters the
// two share and write only the rest.
inline constexpr std::string_view PROMPT_END = "Command Letter";
inline constexpr std::string_view COMMAND_BAR_START = "<S>ave";
inline constexpr std::string_view SAVE_PROMPT = "Save Filename?";
inline constexpr std::string_view POSSIBLE_MOVES = "Possible Moves";
inline constexpr std::string_view CLOSING_NOTICE = "Thank you for playing Reversi,";

// A board square's two glyphs: a disc, the blinking cursor, or nothing.
inline constexpr std::string_view HUMAN_DISC = "░░";
inline constexpr std::string_view COMPUTER_DISC = "▓▓";
inline constexpr std::string_view CURSOR = "██";
inline constexpr std::string_view BLANK_SQUARE = "  ";

// What the terminal types the tests use (xterm's entry, and screen's in tmux) send to
// enter the screen the game draws on and to leave it for the normal one.
inline constexpr std::string_view ENTER_SCREEN = "\x1b[?1049h";
inline constexpr std::string_view LEAVE_SCREEN = "\x1b[?1049l";

// The pane's visible rows. Rows and columns count from 1, as on the game's screen; every
// glyph the game draws takes one column.
class PaneText {
  public:
    PaneText() = default;
    explicit PaneText(std::string_view captured);

    int rows() const { return static_cast<int>(rows_.size()); }
    // One row in UTF-8, trailing blanks trimmed; empty past the last row.
    std::string row(int r) const;
    // Columns first..last of a row, blanks where the row is shorter.
    std::string text(int r, int first, int last) const;
    // The first row (from 1) containing `needle`, or 0.
    int find(std::string_view needle) const;
    // Every row numbered, for failure messages.
    std::string dump() const;

  private:
    std::vector<std::u32string> rows_;
};

// The whole screen stands at the main prompt, command bar and all.
inline bool at_prompt(const PaneText& pane) {
    return pane.rows() == 25 && pane.row(23) == PROMPT &&
           pane.row(25).starts_with(COMMAND_BAR_START);
}

// Row 23 while the game asks for a file name to save under, with `name` typed so far
// (rows are read without their trailing blanks).
inline bool save_prompt_shows(const PaneText& pane, std::string_view name = {}) {
    return pane.row(23) == (name.empty() ? std::string(SAVE_PROMPT)
                                         : std::string(SAVE_PROMPT) + " " + std::string(name));
}

// The two glyphs of a board square (row and column from 0) in a pane of 25 rows or more.
inline std::string square(const PaneText& pane, int row, int col) {
    return pane.text(2 * row + 5, 5 * col + 21, 5 * col + 22);
}

// Whether a tmux is on PATH to run. A build machine need not have one: a test that runs in
// tmux starts with E2E_NEEDS_TMUX(), which skips it there, saying why, instead of failing.
bool tmux_on_path();
#define E2E_NEEDS_TMUX() \
    if (!e2e::tmux_on_path()) GTEST_SKIP() << "needs tmux, and none is on PATH (Debian: tmux)"

struct TmuxOptions {
    int width = 80, height = 25;
    std::string locale = "C.UTF-8";  // LANG and LC_ALL in the pane
    std::string term = "screen";     // TERM in the pane
    int history_lines = 0;           // what the pane keeps of the lines scrolled off it
};

class TmuxSession {
  public:
    // Starts the server and runs `shell_command` by /bin/sh in its only window, in
    // directory().
    explicit TmuxSession(const std::string& shell_command, const TmuxOptions& options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names, each one key: "Up", "Enter", "Escape", "F1", "BSpace", "C-c", "q".
    void send_keys(std::initializer_list<std::string_view> keys);
    // Text typed as it is, character by character.
    void send_text(std::string_view text);
    // Bytes as they are, whatever they mean: "\xE9" is one byte E9, not a character.
    void send_bytes(std::string_view bytes);
    // Pastes `text` as a terminal does, bracketed when the program asked for that.
    void paste(std::string_view text);
    void resize(int width, int height);
    // Closes the pane's terminal, as closing a terminal window does; the server ends too.
    void hang_up();

    PaneText capture();
    // The pane's lines as written, each line a long one wrapped over several rows joined
    // into one row: what a program printed, whatever the width cuts it at.
    PaneText capture_lines();
    // The pane with its cells' attributes and character sets as escape sequences.
    std::string capture_with_escapes();
    // Captures the pane until `ready` holds; on failure the message names `what` and shows
    // the last screen. last() is the capture that was judged.
    testing::AssertionResult wait_for(std::string_view what,
                                      const std::function<bool(const PaneText&)>& ready,
                                      std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
    const PaneText& last() const { return last_; }

    // A tmux format about the pane, e.g. "#{cursor_flag}" or "#{alternate_on}".
    std::string query(std::string_view format);
    pid_t pane_pid();
    // A process under the pane's shell running `executable` (a path), or -1 after timeout.
    pid_t wait_for_process(const std::string& executable,
                           std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

    // False when the server could not be started; every wait then fails at once.
    bool started() const { return started_; }
    // A fresh directory, the command's working directory, removed with the session.
    const std::string& directory() const { return directory_; }
    // The server's socket, in directory() unless that is too long a path for one.
    const std::string& socket() const { return socket_; }

  private:
    std::string tmux(std::initializer_list<std::string_view> args);

    std::string directory_;
    std::string socket_directory_;  // when the socket is not in directory_
    std::string socket_;
    bool started_ = false;
    PaneText last_;
};

// A shell command for TmuxSession: runs the game (with `prefix` in front of it, such as
// "TERM=dumb", and `suffix` after it, such as "</dev/null"), then prints one line that
// game_exit reads, and keeps the pane open so the screen stays for capture. The shell
// outlives a Ctrl-C or Ctrl-\ typed into the pane, which ends only the game.
std::string game_command(std::string_view prefix = {}, std::string_view suffix = {});
// The same around a launcher of the game's own: a shell command that runs "$game" (the
// path of `program`) as a user's script or tool would, the game taking the signal
// actions the launcher leaves it (the shell around it ignores SIGINT and SIGQUIT).
std::string launched_command(std::string_view launcher,
                             const std::string& program = REVERSI_BINARY);

struct GameExit {
    int status = -1;
    bool modes_kept = false;  // the terminal's modes are exactly those from before the game
    int row = 0;              // where the line stands in the pane
};
// The line game_command printed after the game, if it has.
std::optional<GameExit> game_exit(const PaneText& pane);
inline bool has_game_exit(const PaneText& pane) {
    return game_exit(pane).has_value();
}
// Every way out gives the terminal back: modes, cursor, normal screen, keypad.
void expect_terminal_restored(TmuxSession& tmux, const GameExit& exit);

// Polls `condition` until it holds or the deadline passes.
testing::AssertionResult eventually(std::string_view what, const std::function<bool()>& condition,
                                    std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

// How many times `needle` stands in `text`, overlaps included.
std::size_t count(std::string_view text, std::string_view needle);
// `text` quoted for /bin/sh.
std::string shell_quote(std::string_view text);

// A file's whole contents, empty when it cannot be read.
std::string read_file(const std::string& path);
// The process's state letter: T stopped, S sleeping, R running, Z dead and not yet
// collected; '?' once it is gone.
char process_state(pid_t pid);
// Gone, or dead and waiting for whoever adopted it to collect it.
bool process_ended(pid_t pid);
// A file of /proc/<pid>, such as "stat", "wchan" or "cmdline"; empty once it is gone.
std::string proc_file(pid_t pid, const char* name);
// The process's children, as /proc has them now.
std::vector<pid_t> children_of(pid_t parent);
// A process under `root` (at any depth) that runs `executable`, or -1 once the deadline
// has passed.
pid_t descendant_running(pid_t root, const std::string& executable);

}  // namespace e2e
