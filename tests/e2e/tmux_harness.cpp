/*
 * Runs programs inside a private tmux server so that tests can type into them and read the screen
 * they paint. Each tmux request is a separate client process, spawned and waited for by run, that
 * reaches the session's server through a socket in a temporary directory. A capture becomes a
 * PaneText of decoded rows, which wait_for polls until a predicate holds and then keeps for later
 * checks. The shell command around the game ends by printing one line, from which game_exit learns
 * the status and whether the terminal modes survived. The remaining helpers quote shell text and
 * watch processes through /proc.
 */
#include "e2e/tmux_harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/screen/utf8.h"

// POSIX leaves this declaration to the program; the array ends with a null pointer, which stops
// the loop in tmux_environment.
extern char** environ;

namespace e2e {
namespace {

// One fixed name is enough, since each TmuxSession has its own socket and so its own server.
constexpr std::string_view SESSION = "e2e";
// Shared by the shell line that prints it and by game_exit, which looks for it. It lands inside a
// single-quoted printf format, so it must hold no quote, percent sign or backslash.
constexpr std::string_view EXIT_MARK = "reversi exited: ";

// What tmux captured; it sends only whole characters.
std::u32string decode_all(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        // Anything but a whole character becomes one U+FFFD, so it still takes a cell. The loop
        // ends only because the decoder reports a length of at least 1.
        const Utf8Char c = decode_utf8(s.substr(i));
        out += c.status == Utf8Char::Status::whole ? c.code_point : U'\uFFFD';
        i += c.length;
    }
    return out;
}

std::string encode_utf8(std::u32string_view s) {
    std::string out;
    for (char32_t ch : s) out += utf8_encode(ch);
    return out;
}

// The test's own environment without anything tying tmux to another server or locale.
std::vector<std::string> tmux_environment(const std::string& locale) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view var = *e;
        // The bare prefix also drops TMUX_PANE and TMUX_TMPDIR. The locale variables go because
        // the two pushed below replace them.
        if (var.starts_with("TMUX") || var.starts_with("LANG=") || var.starts_with("LC_")) continue;
        env.emplace_back(var);
    }
    env.push_back("LANG=" + locale);
    env.push_back("LC_ALL=" + locale);
    return env;
}

// Runs a program to its end; its standard output and error together.
std::string run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                int* status_out = nullptr) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child must not read from the terminal or pipe the tests themselves run on.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // File actions run in the order they were added: the write end is copied to both outputs
    // before its original descriptor is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> args, envp;
    // These arrays only point into argv and env, so both must stay unchanged until the spawn call
    // returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // Returns the error number itself instead of setting errno, which is why strerror below is
    // given `spawned`.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the read loop would never see the end of
    // the output.
    close(out[1]);
    std::string output;
    if (spawned != 0) output = "cannot run " + argv[0] + ": " + std::strerror(spawned);
    char buffer[4096];
    // Reading to the end comes before waitpid: a child with more output than the pipe holds would
    // otherwise block while the parent waits for it.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // A raw wait status, not an exit code: 0 means a normal exit with code 0, and -1 stays when
    // nothing was spawned.
    int status = -1;
    if (spawned == 0) waitpid(pid, &status, 0);
    if (status_out != nullptr) *status_out = status;
    return output;
}

}  // namespace

// Looks for an executable tmux in each entry of PATH, an empty entry meaning the current
// directory. With "/bin::/usr/bin" it tries /bin/tmux, ./tmux and /usr/bin/tmux. An unset PATH
// counts as one empty entry.
bool tmux_on_path() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        if (access(((dir.empty() ? "." : dir) + "/tmux").c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

// Splits at newlines, and a final newline adds no row: "a\n\nb\n" gives the three rows "a", "" and
// "b". Trailing blanks are cut afterwards, so rows compare equal to text written without padding.
PaneText::PaneText(std::string_view captured) {
    while (!captured.empty()) {
        const std::size_t end = captured.find('\n');
        rows_.push_back(decode_all(captured.substr(0, end)));
        if (end == std::string_view::npos) break;
        captured.remove_prefix(end + 1);
    }
    for (std::u32string& row : rows_)
        while (!row.empty() && row.back() == U' ') row.pop_back();
}

// Rows count from 1. A row outside the pane reads as empty, just like a blank one.
std::string PaneText::row(int r) const {
    if (r < 1 || r > rows()) return {};
    return encode_utf8(rows_[r - 1]);
}

// Columns count from 1 and in characters, not bytes. Cells beyond the trimmed row come back as
// blanks, so the width is fixed: columns 2 to 5 of "abc" give "bc" and two blanks. `last` must not
// lie more than one below `first`, as the width is converted to an unsigned size.
std::string PaneText::text(int r, int first, int last) const {
    std::u32string cells(static_cast<std::size_t>(last - first + 1), U' ');
    if (r >= 1 && r <= rows()) {
        const std::u32string& row = rows_[r - 1];
        for (int c = first; c <= last; ++c)
            if (c >= 1 && c <= static_cast<int>(row.size())) cells[c - first] = row[c - 1];
    }
    return encode_utf8(cells);
}

// The first row holding the needle, or 0 for none, which cannot be mistaken for a row. Text that
// runs over two rows is not found.
int PaneText::find(std::string_view needle) const {
    for (int r = 1; r <= rows(); ++r)
        if (row(r).find(needle) != std::string::npos) return r;
    return 0;
}

std::string PaneText::dump() const {
    std::ostringstream out;
    for (int r = 1; r <= rows(); ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", r);
        out << number << row(r) << "\n";
    }
    return out.str();
}

TmuxSession::TmuxSession(const std::string& shell_command, const TmuxOptions& options) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string dir_template = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    dir_template += "/reversi-e2e-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    if (mkdtemp(dir_template.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        return;
    }
    // Set only once the directory exists; the destructor takes an empty name to mean there is
    // nothing to stop or remove.
    directory_ = dir_template;
    socket_ = directory_ + "/tmux.sock";
    // A socket's path has room for about a hundred bytes: under a long temporary folder
    // the socket goes in a short folder of its own.
    if (socket_.size() >= 100) {
        // With this template the socket's path is 34 characters long, whatever TMPDIR holds.
        std::string short_template = "/tmp/reversi-tmux-XXXXXX";
        if (mkdtemp(short_template.data()) != nullptr) {
            socket_directory_ = short_template;
            socket_ = socket_directory_ + "/tmux.sock";
        }
    }
    const std::string config = directory_ + "/tmux.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // tmux reads it. The status line is off because it would take a row from the pane.
    std::ofstream(config) << "set -g status off\n"
                             "set -g default-shell /bin/sh\n"
                             "set -g default-terminal "
                          << options.term << "\nset -g history-limit " << options.history_lines
                          << "\n";
    int status = 0;
    // -d starts the session without a terminal of its own, so -x and -y decide the size. The shell
    // command stays a single argument, which tmux hands to the shell.
    const std::string output = run({"tmux",        "-u",
                                    "-S",          socket_,
                                    "-f",          config,
                                    "new-session", "-d",
                                    "-s",          std::string(SESSION),
                                    "-c",          directory_,
                                    "-x",          std::to_string(options.width),
                                    "-y",          std::to_string(options.height),
                                    "-e",          "LANG=" + options.locale,
                                    "-e",          "LC_ALL=" + options.locale,
                                    shell_command},
                                   tmux_environment(options.locale), &status);
    started_ = status == 0;
    if (!started_) ADD_FAILURE() << "tmux new-session failed: " << output;
}

TmuxSession::~TmuxSession() {
    if (directory_.empty()) return;
    // The server must be stopped while its socket still exists, since the socket is the way to
    // reach it.
    tmux({"kill-server"});
    // The overloads taking an error code do not throw on a failed removal, as a destructor must
    // not.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    if (!socket_directory_.empty()) std::filesystem::remove_all(socket_directory_, ignored);
}

// The client runs in a UTF-8 locale even when the session's own is "C". Error text comes back
// mixed with the output and the status is dropped, so a failed command shows only in the returned
// text.
std::string TmuxSession::tmux(std::initializer_list<std::string_view> args) {
    std::vector<std::string> argv{"tmux", "-u", "-S", socket_};
    for (std::string_view a : args) argv.emplace_back(a);
    return run(argv, tmux_environment("C.UTF-8"));
}

void TmuxSession::send_keys(std::initializer_list<std::string_view> keys) {
    // One client per key keeps the order but leaves a gap between keys; bytes that must arrive
    // together need send_bytes.
    for (std::string_view key : keys) tmux({"send-keys", "-t", SESSION, key});
}

void TmuxSession::send_text(std::string_view text) {
    // -l sends the text literally: "Enter" is typed as five letters, not pressed as a key.
    tmux({"send-keys", "-t", SESSION, "-l", text});
}

void TmuxSession::send_bytes(std::string_view bytes) {
    std::vector<std::string> hex;
    for (const char b : bytes) {
        char two[3];
        // Without the cast a negative char would be widened first: 0xE2 would print as ffffffe2
        // and be cut to "ff".
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(b));
        hex.emplace_back(two);
    }
    std::vector<std::string> argv{
        "tmux", "-u", "-S", socket_, "send-keys", "-t", std::string(SESSION), "-H"};
    argv.insert(argv.end(), hex.begin(), hex.end());
    run(argv, tmux_environment("C.UTF-8"));
}

void TmuxSession::paste(std::string_view text) {
    // The "--" keeps text that starts with a dash from being read as an option.
    tmux({"set-buffer", "-b", "pasted", "--", text});
    // -p adds the bracketed-paste marks if the program asked for them, and -d deletes the buffer
    // after use.
    tmux({"paste-buffer", "-p", "-d", "-b", "pasted", "-t", SESSION});
}

void TmuxSession::resize(int width, int height) {
    tmux({"resize-window", "-t", SESSION, "-x", std::to_string(width), "-y",
          std::to_string(height)});
}

void TmuxSession::hang_up() {
    // Killing the pane closes its terminal, which the programs in it see as a hang-up.
    tmux({"kill-pane", "-t", SESSION});
}

PaneText TmuxSession::capture() {
    return PaneText(tmux({"capture-pane", "-p", "-t", SESSION}));
}

PaneText TmuxSession::capture_lines() {
    // -J joins wrapped lines, so row numbers here can differ from those on the screen.
    return PaneText(tmux({"capture-pane", "-p", "-J", "-t", SESSION}));
}

std::string TmuxSession::capture_with_escapes() {
    // Returned raw, because PaneText would count the characters of each escape sequence as cells.
    return tmux({"capture-pane", "-p", "-e", "-t", SESSION});
}

testing::AssertionResult TmuxSession::wait_for(std::string_view what,
                                               const std::function<bool(const PaneText&)>& ready,
                                               std::chrono::milliseconds timeout) {
    // Without a server there is nothing to wait for.
    if (!started_) return testing::AssertionFailure() << "no " << what << ": tmux did not start";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Captured and tested before the clock is looked at, so even a zero timeout gets one try.
        // The pane that satisfied the predicate stays in last_ for the checks that follow.
        last_ = capture();
        if (ready(last_)) return testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline)
            return testing::AssertionFailure()
                   << "no " << what << " within " << timeout.count() << " ms; the pane shows:\n"
                   << last_.dump();
        std::this_thread::sleep_for(10ms);
    }
}

std::string TmuxSession::query(std::string_view format) {
    std::string out = tmux({"display-message", "-p", "-t", SESSION, format});
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

pid_t TmuxSession::pane_pid() {
    return std::atoi(query("#{pane_pid}").c_str());
}

// Looks only at direct children of the pane's first process, and returns -1 when time runs out.
pid_t TmuxSession::wait_for_process(const std::string& executable,
                                    std::chrono::milliseconds timeout) {
    if (!started_) return -1;
    std::error_code error;
    // The /proc link names the resolved file, so the wanted path has to be resolved as well.
    const auto wanted = std::filesystem::canonical(executable, error);
    const pid_t shell = pane_pid();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        for (pid_t child : children_of(shell)) {
            const auto exe =
                std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
            // The error test matters: a failed read gives an empty path, which would equal
            // `wanted` if that could not be resolved either.
            if (!error && exe == wanted) return child;
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

namespace {

// The shell's part around the game: the modes before it, then its status and whether the
// modes came back, in the line game_exit reads, and a pane kept open for capture.
std::string around_the_game(std::string_view run) {
    // The shell ignores Ctrl-C and Ctrl-\ from the start, so that no key typed at any
    // moment (a burst of Ctrl-\ outliving the game) can end the check of the modes or
    // the sleep that keeps the pane. A trap instead would leave a moment at the game's end
    // when the shell itself can be caught out.
    std::string command = "trap '' INT QUIT; modes=$(stty -g); ";
    // The caller's text runs here, after the modes are saved. Its status has to be picked up by
    // the very next command, before another one overwrites it.
    command += run;
    command +=
        "; status=$?; "
        "if [ \"$(stty -g)\" = \"$modes\" ]; then kept=yes; else kept=no; fi; "
        "printf '";
    command += EXIT_MARK;
    // The finished line reads, for example, "reversi exited: status=0 modes-kept=yes". exec puts
    // sleep in the shell's place.
    command += "status=%d modes-kept=%s\\n' \"$status\" \"$kept\"; exec sleep 3600";
    return command;
}

}  // namespace

// The prefix stands right before env with only a blank between, so it may be variable settings or
// another env call; complete shell commands must bring their own closing semicolon.
std::string game_command(std::string_view prefix, std::string_view suffix) {
    // env gives the game back the default actions the shell took away, which it then
    // catches itself.
    std::string run(prefix);
    run += " env --default-signal=INT,QUIT ";
    run += shell_quote(REVERSI_BINARY);
    run += " ";
    run += suffix;
    return around_the_game(run);
}

std::string launched_command(std::string_view launcher, const std::string& program) {
    // The launcher is shell text that can refer to the program as $game.
    return around_the_game("game=" + shell_quote(program) + "; " + std::string(launcher));
}

void expect_terminal_restored(TmuxSession& tmux, const GameExit& exit) {
    // The modes come from the line the shell printed, while the flags below are asked of the live
    // pane, which must therefore still be open.
    EXPECT_TRUE(exit.modes_kept) << tmux.last().dump();
    EXPECT_EQ(tmux.query("#{cursor_flag}"), "1") << "cursor visible";
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0") << "normal screen";
    EXPECT_EQ(tmux.query("#{keypad_flag}"), "0") << "keypad mode off";
}

std::optional<GameExit> game_exit(const PaneText& pane) {
    const int r = pane.find(EXIT_MARK);
    if (r == 0) return std::nullopt;
    const std::string line = pane.row(r);
    GameExit result;
    result.row = r;
    char kept[8] = {};
    const char* fields = line.c_str() + line.find(EXIT_MARK) + EXIT_MARK.size();
    // Both fields must be there; a line holding only the mark or the status counts as no exit yet.
    // The width 7 leaves room for the terminating null in `kept`.
    if (std::sscanf(fields, "status=%d modes-kept=%7s", &result.status, kept) != 2)
        return std::nullopt;
    result.modes_kept = std::strcmp(kept, "yes") == 0;
    return result;
}

// The condition is tried before the deadline is checked, so it runs at least once.
testing::AssertionResult eventually(std::string_view what, const std::function<bool()>& condition,
                                    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return testing::AssertionFailure()
                   << "no " << what << " within " << timeout.count() << " ms";
        std::this_thread::sleep_for(10ms);
    }
    return testing::AssertionSuccess();
}

// Matches may overlap, since the search resumes one character on: "aa" occurs twice in "aaa".
std::size_t count(std::string_view text, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + 1))
        ++n;
    return n;
}

// Inside single quotes only the quote itself is special, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'. Empty text gives '', still one argument.
std::string shell_quote(std::string_view text) {
    std::string out = "'";
    for (char ch : text) {
        if (ch == '\'')
            out += "'\\''";
        else
            out += ch;
    }
    return out + "'";
}

// A failed read ends the text: a file under /proc of a process that has just ended fails
// with ESRCH, which the standard library's streams throw for.
std::string read_file(const std::string& path) {
    std::string text;
    // A file that cannot be opened gives the same empty text as an empty file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

std::string proc_file(pid_t pid, const char* name) {
    return read_file("/proc/" + std::to_string(pid) + "/" + name);
}

// Read whole first: a stream on the file of a process that ends meanwhile throws.
std::vector<pid_t> children_of(pid_t parent) {
    // The kernel lists the children per thread, so these are the ones started by the parent's main
    // thread. A process already gone yields an empty list.
    std::istringstream in(
        proc_file(parent, ("task/" + std::to_string(parent) + "/children").c_str()));
    std::vector<pid_t> children;
    for (pid_t child; in >> child;) children.push_back(child);
    return children;
}

// Searches all levels below root, but not root itself. Returns -1 if nothing matches in time; an
// executable that does not exist makes canonical throw.
pid_t descendant_running(pid_t root, const std::string& executable) {
    const std::filesystem::path wanted = std::filesystem::canonical(executable);
    pid_t found = -1;
    // A std::function because the lambda calls itself to go down a level.
    const std::function<bool(pid_t)> look = [&](pid_t parent) {
        for (const pid_t child : children_of(parent)) {
            std::error_code error;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error) ==
                wanted) {
                found = child;
                return true;
            }
            if (look(child)) return true;
        }
        return false;
    };
    // The result can be dropped, as `found` stays -1 on a timeout.
    eventually("the process", [&] { return look(root); });
    return found;
}

char process_state(pid_t pid) {
    // After the command's name, which may hold blanks and parentheses of its own.
    const std::string stat = proc_file(pid, "stat");
    // The last parenthesis ends the name, and the state letter follows one blank later: "42 (a) b)
    // S 1" gives S. Missing or short text gives '?'.
    const std::size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() ? '?' : stat[paren + 2];
}

bool process_ended(pid_t pid) {
    // Signal 0 delivers nothing and only checks that the process can be signalled.
    if (kill(pid, 0) != 0) return true;
    const char state = process_state(pid);
    // A zombie keeps its number until its parent collects it, so it counts as ended; '?' covers a
    // process that vanished after the check above.
    return state == '?' || state == 'Z';
}

}  // namespace e2e
