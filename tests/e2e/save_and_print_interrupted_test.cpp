// Saving and printing cut short, with the real game in a real terminal: killed outright
// while it saves again and again, and ended by a signal while it waits for a hanging
// print spooler. The saved game is always whole, nothing is left beside it, and nothing
// the spooler started outlives the wait.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/tmux_harness.h"
#include "platform/services/printer.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A whole saved game: 64 cells of 0, 1 or 2 with commas, "0", CR LF, the credit line,
// CR LF and the end-of-file byte.
testing::AssertionResult whole_game(const std::string& bytes) {
    if (bytes.size() != 185) return testing::AssertionFailure() << bytes.size() << " bytes";
    for (int k = 0; k < 64; ++k)
        if (bytes[2 * k] < '0' || bytes[2 * k] > '2' || bytes[2 * k + 1] != ',')
            return testing::AssertionFailure() << "cell " << k << " is not a cell";
    if (bytes.substr(128, 3) != "0\r\n" || !bytes.substr(131).starts_with("Position saved by") ||
        bytes.substr(182) != "\r\n\x1A")
        return testing::AssertionFailure() << "the lines after the cells are not whole";
    return testing::AssertionSuccess();
}

// The game run again each time it ends, saving in a directory of its own.
std::string games_loop() {
    return "mkdir games && cd games && while :; do " + shell_quote(REVERSI_BINARY) + "; done";
}

TEST(Interrupted, KilledWhileSavingLeavesAWholeGameAndNothingElse) {
    E2E_NEEDS_TMUX();
    constexpr int KILLS = 40;
    constexpr int SAVES_PER_ROUND = 40;
    TmuxSession tmux(games_loop());
    ASSERT_TRUE(tmux.started());
    const fs::path games = fs::path(tmux.directory()) / "games";
    // Keys a kill leaves unread go to the next game: the name holds no command letter.
    std::string saves;
    for (int i = 0; i < SAVES_PER_ROUND; ++i) saves += "sx\r";
    std::mt19937 random(12345);
    pid_t game = -1;
    for (int kill_number = 1; kill_number <= KILLS; ++kill_number) {
        SCOPED_TRACE("kill " + std::to_string(kill_number));
        pid_t next = -1;
        ASSERT_TRUE(eventually("the game started again", [&] {
            next = tmux.wait_for_process(REVERSI_BINARY);
            return next > 0 && next != game;
        }));
        game = next;
        ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
        tmux.send_text(saves);
        // The first game must have saved once, so that every later kill hits a save over
        // an earlier one; the moment of each kill is drawn at random within the saving.
        if (kill_number == 1) {
            ASSERT_TRUE(eventually("the first save", [&] { return fs::exists(games / "x.BRD"); }));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ASSERT_EQ(kill(game, SIGKILL), 0);
        ASSERT_TRUE(eventually("the killed game gone", [&] { return kill(game, 0) != 0; }));
        // A save the kill cut short may still be finishing its rename in a process of
        // its own; what matters is what stays.
        const std::vector<std::string> only_the_game{"x.BRD"};
#ifdef REVERSI_POSIX_ONLY
        // The POSIX way's temporary name outlives a SIGKILL in the middle of its write.
        for (const std::string& name : names_in(games))
            if (name.starts_with(".brd-") && name.ends_with(".tmp")) fs::remove(games / name);
#endif
        EXPECT_TRUE(eventually("nothing beside the game", [&] {
            return names_in(games) == only_the_game;
        })) << testing::PrintToString(names_in(games));
        EXPECT_TRUE(whole_game(read_file(games / "x.BRD")));
    }
}

// The fake lps below write down what the test needs with the shell's own commands only
// (each number in one write, so a whole line is the whole number) and before anything
// else: the game's time limit for lp runs from the start, and on a loaded machine every
// program lp started first would eat into it before the test could see lp at all.

// An lp that writes its number, starts a child of its own, writes the child's number and
// waits for ever.
const char HANGING_LP[] =
    "#!/bin/sh\n"
    "d=\"${0%/*}\"\n"
    "echo $$ > \"$d/pid\"\n"
    "sleep 300 & echo $! > \"$d/child\"\n"
    "wait\n";

// An lp that talks to the terminal itself, as one asking for a password does: it writes
// to /dev/tty and reads an answer from it, notes whether it could (the file `tty`), and
// then takes the printout and finishes well, its number written last.
const char TALKING_LP[] =
    "#!/bin/sh\n"
    "d=\"${0%/*}\"\n"
    "if printf 'lp: Password for printing: ' >/dev/tty; then echo opened >\"$d/tty\";\n"
    "else echo refused >\"$d/tty\"; fi\n"
    "read -r answer </dev/tty\n"
    "while read -r line; do :; done\n"
    "echo $$ > \"$d/pid\"\n";

// The number in a file the fake lp wrote, once its line is whole; -1 before.
pid_t written_number(const fs::path& file) {
    const std::string text = read_file(file);
    if (text.empty() || text.back() != '\n') return -1;
    return std::stoi(text);
}

// The parent of a running process, or -1.
pid_t parent_of(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return -1;
    int parent = -1;
    std::sscanf(stat.c_str() + paren + 2, "%*c %d", &parent);
    return parent;
}

// One of the fake lp's processes, held by a descriptor of its own (a pidfd) from when
// its number is first read and found to be that process, so that no later signal or
// check can reach another process that gets the same number.
class HeldProcess {
  public:
    HeldProcess() = default;
    ~HeldProcess() {
        if (fd_ >= 0) close(fd_);
    }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    // Holds `pid` when `is_ours` says the process of that number is the one meant.
    bool hold(pid_t pid, const std::function<bool(pid_t)>& is_ours) {
        if (fd_ >= 0) return true;
        if (pid <= 0) return false;
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) return false;
        // Looked at after the descriptor was taken, and checked while it is still alive:
        // then the number still names the process the descriptor holds.
        if (!is_ours(pid) || !running_fd(fd)) {
            close(fd);
            return false;
        }
        fd_ = fd;
        return true;
    }
    bool held() const { return fd_ >= 0; }
    bool running() const { return fd_ >= 0 && running_fd(fd_); }
    void kill_it() const {
        if (fd_ >= 0) syscall(SYS_pidfd_send_signal, fd_, SIGKILL, nullptr, 0);
    }

  private:
    // A pidfd is readable once its process has ended.
    static bool running_fd(int fd) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 0) == 0;
    }
    int fd_ = -1;
};

// The fake lp in the pane's bin/, found first on the game's PATH; whatever of it is
// still running when the test ends is killed, through its pidfd.
class HangingLp {
  public:
    explicit HangingLp(const TmuxSession& tmux, const char* script = HANGING_LP)
        : bin_(fs::path(tmux.directory()) / "bin") {
        fs::create_directory(bin_);
        std::ofstream(bin_ / "lp") << script;
        fs::permissions(bin_ / "lp",
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    ~HangingLp() {
        lp_.kill_it();
        child_.kill_it();
    }
    HangingLp(const HangingLp&) = delete;
    HangingLp& operator=(const HangingLp&) = delete;

    static std::string path_prefix() { return "PATH=\"$PWD/bin:$PATH\""; }
    // Once lp has written its number; it is held from then on.
    bool started() {
        const pid_t pid = written_number(bin_ / "pid");
        if (pid <= 0) return false;
        lp_.hold(pid, [&](pid_t p) {
            return read_file("/proc/" + std::to_string(p) + "/cmdline").starts_with("/bin/sh");
        });
        return true;
    }
    // Once lp and its child are both held: the child is lp's own (before or after it
    // became `sleep`) while its parent is lp.
    bool started_with_child() {
        if (!started() || !lp_.held()) return false;
        const pid_t lp = written_number(bin_ / "pid");
        child_.hold(written_number(bin_ / "child"), [&](pid_t p) { return parent_of(p) == lp; });
        return child_.held();
    }
    std::string tty() const { return read_file(bin_ / "tty"); }
    testing::AssertionResult all_ended() const {
        if (!lp_.held()) return testing::AssertionFailure() << "lp was never seen running";
        if (auto gone = eventually("lp ended", [&] { return !lp_.running(); }); !gone) return gone;
        if (child_.held()) return eventually("lp's child ended", [&] { return !child_.running(); });
        return testing::AssertionSuccess();
    }
    // Which of the game, lp and lp's child are still running, and what lp wrote down,
    // for a failure message.
    std::string running(pid_t game) const {
        const auto yes = [](bool r) { return r ? "running" : "ended"; };
        const auto written = [&](const char* name) {
            const std::string text = read_file(bin_ / name);
            return text.empty() ? std::string("nothing") : testing::PrintToString(text);
        };
        return std::string("the game ") + (game > 0 ? yes(!process_ended(game)) : "unknown") +
               ", lp " + (lp_.held() ? yes(lp_.running()) : "never seen") + ", its child " +
               (child_.held() ? yes(child_.running()) : "never seen") + "; lp wrote pid " +
               written("pid") + ", child " + written("child") + ", tty " + written("tty");
    }

  private:
    fs::path bin_;
    HeldProcess lp_, child_;
};

// What the pane shows, and how long since `since`, for a failure message.
std::string seen(TmuxSession& tmux, std::chrono::steady_clock::time_point since) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - since);
    return std::to_string(ms.count()) + " ms after the print began; the pane shows:\n" +
           tmux.capture().dump();
}

TEST(Interrupted, AHangingLpAndItsChildAreGoneAfterPrinterError) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command(HangingLp::path_prefix()));
    HangingLp lp(tmux);
    const pid_t game = tmux.wait_for_process(REVERSI_BINARY);
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    const auto printed = std::chrono::steady_clock::now();
    tmux.send_keys({"p"});
    // Both must be seen before the printer's own timeout kills them; "Printer Error"
    // already on the pane says the timeout came first.
    ASSERT_TRUE(eventually(
        "lp and its child started", [&] { return lp.started_with_child(); },
        std::chrono::milliseconds(LP_TIMEOUT_MS) + DEFAULT_TIMEOUT))
        << lp.running(game) << ", " << seen(tmux, printed);
    // The printer's own timeout first, then as long as any wait here.
    ASSERT_TRUE(tmux.wait_for(
        "Printer Error",
        [](const PaneText& p) { return p.row(22).starts_with("Printer Error") && at_prompt(p); },
        std::chrono::milliseconds(LP_TIMEOUT_MS) + DEFAULT_TIMEOUT))
        << lp.running(game);
    EXPECT_TRUE(lp.all_ended()) << lp.running(game);
    tmux.send_keys({"q"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit)) << lp.running(game);
    EXPECT_EQ(game_exit(tmux.last())->status, 0);
}

// The cursor drawn on square 1B and gone from 1A: the key typed during the print acted.
bool cursor_on_1b(const PaneText& p) {
    return square(p, 0, 1) == CURSOR && square(p, 0, 0) == BLANK_SQUARE;
}

TEST(Interrupted, AnLpThatTalksToTheTerminalNeitherReachesTheScreenNorTakesKeys) {
    E2E_NEEDS_TMUX();
    TmuxSession tmux(game_command(HangingLp::path_prefix()));
    HangingLp lp(tmux, TALKING_LP);
    const pid_t game = tmux.wait_for_process(REVERSI_BINARY);
    ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
    const PaneText before = tmux.capture();
    const auto printed = std::chrono::steady_clock::now();
    tmux.send_keys({"p"});
    ASSERT_TRUE(eventually(
        "lp finished", [&] { return lp.started(); },
        std::chrono::milliseconds(LP_TIMEOUT_MS) + DEFAULT_TIMEOUT))
        << lp.running(game) << ", " << seen(tmux, printed);
    EXPECT_EQ(lp.tty(), "refused\n");
    // The cursor's move is drawn after anything lp wrote, so the pane shows both; the
    // cursor blinks, so the wait is for a moment it shows.
    tmux.send_keys({"Right"});
    ASSERT_TRUE(tmux.wait_for("the cursor on 1B", cursor_on_1b)) << lp.running(game);
    const PaneText after = tmux.last();
    for (int row = 1; row <= 25; ++row) {
        if (row == 5) continue;  // the cursor's row
        EXPECT_EQ(after.row(row), before.row(row)) << "row " << row << "\n" << after.dump();
    }
    EXPECT_TRUE(at_prompt(after)) << after.dump();
    tmux.send_keys({"q"});
    ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit));
    EXPECT_EQ(game_exit(tmux.last())->status, 0);
}

TEST(Interrupted, AnEndingSignalWhileLpHangsEndsTheGameAtOnce) {
    E2E_NEEDS_TMUX();
    for (const int signo : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1}) {
        SCOPED_TRACE(strsignal(signo));
        TmuxSession tmux(game_command(HangingLp::path_prefix()));
        HangingLp lp(tmux);
        const pid_t game = tmux.wait_for_process(REVERSI_BINARY);
        ASSERT_GT(game, 0);
        ASSERT_TRUE(tmux.wait_for("the prompt", at_prompt));
        tmux.send_keys({"p"});
        ASSERT_TRUE(eventually("lp started", [&] { return lp.started_with_child(); }));
        ASSERT_EQ(kill(game, signo), 0);
        // Sooner than the printer's own timeout, which would end the wait anyway.
        ASSERT_TRUE(tmux.wait_for("the game's end", has_game_exit,
                                  std::chrono::milliseconds(LP_TIMEOUT_MS) - 1s));
        const GameExit exit = *game_exit(tmux.last());
        EXPECT_EQ(exit.status, 128 + signo);
        expect_terminal_restored(tmux, exit);
        EXPECT_TRUE(lp.all_ended()) << lp.running(game);
    }
}

}  // namespace
}  // namespace e2e
