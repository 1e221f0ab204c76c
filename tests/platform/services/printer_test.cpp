// The lp printer against fake `lp` scripts put first on PATH.
#include "platform/services/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace {

// Puts a directory holding a fake `lp` first on PATH, and the old PATH back afterwards.
class FakeLp {
  public:
    explicit FakeLp(const std::string& script) {
        if (const char* path = std::getenv("PATH")) old_path_ = path;
        if (!script.empty()) {
            dir_.write("lp", "#!/bin/sh\n" + script + "\n");
            chmod(dir_.file("lp").c_str(), 0755);
        }
        // Only the fake's directory and the basic tools: a real lp is never reached.
        const std::string path = dir_.path().string() + ":/usr/bin:/bin";
        setenv("PATH", path.c_str(), 1);
    }
    ~FakeLp() {
        if (old_path_)
            setenv("PATH", old_path_->c_str(), 1);
        else
            unsetenv("PATH");
    }
    FakeLp(const FakeLp&) = delete;
    FakeLp& operator=(const FakeLp&) = delete;

    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    std::optional<std::string> old_path_;
};

const std::string PRINTOUT = "\r\n       A   B\r\n   1   .   O   X   \r\n";

TEST(LpPrinter, SendsThePrintoutOnStandardInput) {
    FakeLp lp("cat > \"$(dirname \"$0\")/printed\"; echo \"$#\" > \"$(dirname \"$0\")/args\"");
    EXPECT_TRUE(LpPrinter().print(PRINTOUT).ok);
    EXPECT_EQ(lp.dir().read("printed"), PRINTOUT);
    EXPECT_EQ(lp.dir().read("args"), "0\n") << "lp gets no arguments";
}

TEST(LpPrinter, OutputOfLpStaysOffTheScreen) {
    FakeLp lp("cat > /dev/null; echo 'request id is lp-1'; echo 'lp: warning' >&2");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool ok = LpPrinter().print(PRINTOUT).ok;
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(LpPrinter, FailuresAreReportedNotFatal) {
    // With the system's error where one is behind the failure, as the files report theirs.
    const struct {
        const char* name;
        std::string script;
        int system_error;
    } cases[] = {
        {"lp missing", "", ENOENT},
        {"lp fails", "cat > /dev/null; exit 1", 0},
        {"lp killed by a signal", "kill -9 $$", EPIPE},
        // More than a pipe holds, to an lp that reads nothing: without care the game
        // would die of SIGPIPE here.
        {"lp closes its input at once", "exec 0<&-; sleep 0.2; exit 0", EPIPE},
    };
    for (const auto& c : cases) {
        FakeLp lp(c.script);
        const IoResult result = LpPrinter().print(std::string(1 << 20, 'x'));
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.system_error, c.system_error) << c.name << ": " << result.reason;
    }
    // The game's own SIGPIPE action is as it was.
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// An lp that took the whole printout and then died of a signal did not print it, even
// though its status's exit byte reads 0.
TEST(LpPrinter, AnLpEndedByASignalAfterReadingEverythingFailed) {
    for (const char* signal_name : {"KILL", "TERM", "SEGV", "ABRT", "HUP"}) {
        SCOPED_TRACE(signal_name);
        FakeLp lp(std::string("cat > /dev/null; kill -") + signal_name + " $$; exit 0");
        EXPECT_FALSE(LpPrinter().print(PRINTOUT).ok);
    }
}

// Whatever the game ignores or blocks (SIGPIPE and SIGXFSZ, which it ignores itself, and
// what a launcher left ignored), lp starts with every signal at its default and none
// blocked, as a program started from a shell expects.
TEST(LpPrinter, LpStartsWithEverySignalAtItsDefault) {
    // Read by lp's own process (a shell holds every signal for a moment while it waits).
    FakeLp lp(
        "cat > /dev/null; exec grep -E '^Sig(Ign|Blk):' /proc/self/status > \"$(dirname "
        "\"$0\")/signals\"");
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    const int ignored[] = {SIGPIPE, SIGXFSZ, SIGUSR2, SIGHUP};
    struct sigaction previous[std::size(ignored)];
    for (std::size_t i = 0; i < std::size(ignored); ++i)
        sigaction(ignored[i], &ignore, &previous[i]);
    sigset_t blocked, old_mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);
    const IoResult result = LpPrinter().print(PRINTOUT);
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    for (std::size_t i = 0; i < std::size(ignored); ++i)
        sigaction(ignored[i], &previous[i], nullptr);
    ASSERT_TRUE(result.ok) << result.reason;
    // Signal n is bit n-1; the C library's own signals between 31 and SIGRTMIN are its
    // business.
    std::istringstream lines(lp.dir().read("signals"));
    std::string field, bits;
    while (lines >> field >> bits) {
        const unsigned long long mask = std::stoull(bits, nullptr, 16);
        for (int signo = 1; signo <= SIGRTMAX; ++signo) {
            if (signo > 31 && signo < SIGRTMIN) continue;
            EXPECT_EQ(mask >> (signo - 1) & 1, 0U) << field << " signal " << signo;
        }
    }
    EXPECT_EQ(field, "SigIgn:") << "both lines read";
}

// True once `pid` has ended: gone, or dead and waiting for its parent to collect it
// (a child lp left behind is reaped by whoever adopts it, not by the game).
bool ended(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t paren = line.rfind(')');
    return paren != std::string::npos && line.substr(paren + 2, 1) == "Z";
}

// Waits a while for `pid` to end: a killed process takes a moment to die.
testing::AssertionResult ends(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (ended(pid)) return testing::AssertionSuccess();
        usleep(10 * 1000);
    }
    return testing::AssertionFailure() << "process " << pid << " is still running";
}

// An lp that starts a child of its own, writes down the numbers of both and of its
// process group, then does `rest`. The pid file comes last: once it is there, all are.
std::string lp_with_a_child(const std::string& rest) {
    return "d=\"$(dirname \"$0\")\"; sleep 30 & echo $! > \"$d/child\"; "
           "read -r _ _ _ _ group _ < /proc/$$/stat; echo $group > \"$d/group\"; "
           "echo $$ > \"$d/pid.new\"; mv \"$d/pid.new\" \"$d/pid\"; " +
           rest;
}

TEST(LpPrinter, HangingLpIsKilledWithEverythingItStartedAfterTheTimeout) {
    FakeLp lp(lp_with_a_child("wait"));
    EXPECT_FALSE(LpPrinter(300).print(PRINTOUT).ok);
    const pid_t pid = std::stoi(lp.dir().read("pid"));
    EXPECT_EQ(std::stoi(lp.dir().read("group")), pid) << "lp leads a process group of its own";
    // Reaped by the printer, not left as a zombie behind the game.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(ends(std::stoi(lp.dir().read("child"))));
}

// The stop that main wires to the signal pipe, played by a pipe and a flag of the test.
std::atomic<bool> stop_requested{false};
bool stop_is_requested() {
    return stop_requested.load();
}

class StopPipe {
  public:
    StopPipe() {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
        stop_requested = false;
    }
    ~StopPipe() {
        close(fds_[0]);
        close(fds_[1]);
        stop_requested = false;
    }
    StopPipe(const StopPipe&) = delete;
    StopPipe& operator=(const StopPipe&) = delete;

    PrintStop stop() const { return {fds_[0], stop_is_requested, -1, {}}; }
    // What a signal handler does: record, then wake.
    void signal(bool ending) const {
        if (ending) stop_requested = true;
        const char byte = 0;
        if (write(fds_[1], &byte, 1) != 1) throw std::runtime_error("write failed");
    }
    bool empty() const {
        char byte = 0;
        return read(fds_[0], &byte, 1) < 0 && errno == EAGAIN;
    }

  private:
    int fds_[2] = {-1, -1};
};

TEST(LpPrinter, AnEndingSignalStopsTheWaitAndKillsEverythingLpStarted) {
    const struct {
        const char* name;
        std::string rest;  // of the lp script, after it has started its child
        std::string text;
    } cases[] = {
        {"while lp takes nothing of a long printout", "wait", std::string(1 << 20, 'x')},
        {"while lp, having read all, does not end", "cat > /dev/null; wait", PRINTOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLp lp(lp_with_a_child(c.rest));
        StopPipe pipe;
        // Signals once lp is running; far sooner than the timeout, which would also end it.
        std::thread signaller([&] {
            while (!std::filesystem::exists(lp.dir().path() / "pid")) usleep(1000);
            pipe.signal(true);
        });
        const IoResult result = LpPrinter(60 * 1000, pipe.stop()).print(c.text);
        signaller.join();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, "printing stopped: the game is ending");
        const pid_t pid = std::stoi(lp.dir().read("pid"));
        EXPECT_EQ(kill(pid, 0), -1) << "lp reaped";
        EXPECT_TRUE(ends(std::stoi(lp.dir().read("child"))));
    }
}

TEST(LpPrinter, AWakeThatEndsNothingLetsPrintingGoOnAndIsConsumed) {
    FakeLp lp("cat > \"$(dirname \"$0\")/printed\"; sleep 0.2");
    StopPipe pipe;
    pipe.signal(false);  // as a resize does
    EXPECT_TRUE(LpPrinter(60 * 1000, pipe.stop()).print(PRINTOUT).ok);
    EXPECT_EQ(lp.dir().read("printed"), PRINTOUT);
    // Left in the pipe, it would make every later wait return at once: a busy loop.
    EXPECT_TRUE(pipe.empty());
}

TEST(LpPrinter, APendingEndingSignalStartsNoLp) {
    FakeLp lp("echo started > \"$(dirname \"$0\")/started\"; cat > /dev/null");
    StopPipe pipe;
    pipe.signal(true);
    EXPECT_FALSE(LpPrinter(60 * 1000, pipe.stop()).print(PRINTOUT).ok);
    EXPECT_FALSE(std::filesystem::exists(lp.dir().path() / "started"));
}

// Keys typed while lp runs go to the terminal as they come (so that Ctrl-L can repaint);
// printing goes on unless the terminal says it is gone.
TEST(LpPrinter, InputDuringTheWaitGoesToTheTerminal) {
    for (const bool terminal_gone : {false, true}) {
        SCOPED_TRACE(terminal_gone ? "the terminal gone" : "keys taken");
        FakeLp lp("cat > /dev/null; sleep 0.3");
        StopPipe pipe;
        int keys[2];
        ASSERT_EQ(pipe2(keys, O_CLOEXEC | O_NONBLOCK), 0);
        ASSERT_EQ(write(keys[1], "\x0C", 1), 1);
        int calls = 0;
        PrintStop stop = pipe.stop();
        stop.input_fd = keys[0];
        stop.read_input = [&] {
            ++calls;
            char byte = 0;
            while (read(keys[0], &byte, 1) == 1) {
            }
            return !terminal_gone;
        };
        const IoResult result = LpPrinter(60 * 1000, stop).print(PRINTOUT);
        close(keys[0]);
        close(keys[1]);
        EXPECT_EQ(calls, 1) << "once for the key, and no busy loop after it";
        EXPECT_EQ(result.ok, !terminal_gone) << result.reason;
    }
}

}  // namespace
