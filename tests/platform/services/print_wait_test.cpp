// The wait for lp, both ways it learns of lp's end: lp's own process descriptor, and
// SIGCHLD through a pipe (where the system has no such descriptors; asked for here).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/services/printer.h"
#include "support/temp_dir.h"

namespace {

// A fake lp first on PATH for the test's length.
class FakeLp {
  public:
    explicit FakeLp(const std::string& script) : old_path_(std::getenv("PATH")) {
        dir_.write("lp", "#!/bin/sh\n" + script + "\n");
        chmod(dir_.file("lp").c_str(), 0755);
        setenv("PATH", (dir_.path().string() + ":/usr/bin:/bin").c_str(), 1);
    }
    ~FakeLp() { setenv("PATH", old_path_.c_str(), 1); }
    FakeLp(const FakeLp&) = delete;
    FakeLp& operator=(const FakeLp&) = delete;

  private:
    TempDir dir_;
    std::string old_path_;
};

constexpr ChildWatch WATCHES[] = {ChildWatch::process_fd, ChildWatch::child_signal};

const char* name(ChildWatch watch) {
    return watch == ChildWatch::process_fd ? "process descriptor" : "SIGCHLD";
}

// The test's own thread where the system counts per thread; the whole test otherwise.
long voluntary_switches() {
    rusage usage{};
#ifdef RUSAGE_THREAD
    getrusage(RUSAGE_THREAD, &usage);
#else
    getrusage(RUSAGE_SELF, &usage);
#endif
    return usage.ru_nvcsw;
}

// The wait sleeps until lp ends, long before its deadline, without waking now and then
// meanwhile (a wait that looked every 10 ms would wake some 50 times here).
TEST(PrintWait, SleepsUntilLpEnds) {
    FakeLp lp("cat >/dev/null; sleep 0.5");
    for (const ChildWatch watch : WATCHES) {
        SCOPED_TRACE(name(watch));
        const auto start = std::chrono::steady_clock::now();
        const long before = voluntary_switches();
        EXPECT_TRUE(LpPrinter(60 * 1000, {}, watch).print("board\r\n").ok);
        const long woken = voluntary_switches() - before;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_LT(woken, 25);
    }
}

// lp's status, a hanging lp's time limit, and the disposition of SIGCHLD after the wait.
TEST(PrintWait, ReportsLpAsEitherWatchSeesIt) {
    const struct {
        const char* name;
        const char* script;
        int timeout_ms;
        bool ok;
    } cases[] = {
        {"done", "cat >/dev/null", 60 * 1000, true},
        {"failed", "cat >/dev/null; exit 3", 60 * 1000, false},
        {"killed", "cat >/dev/null; kill -9 $$", 60 * 1000, false},
        {"hanging", "cat >/dev/null; sleep 30", 300, false},
    };
    for (const auto& c : cases) {
        FakeLp lp(c.script);
        for (const ChildWatch watch : WATCHES) {
            SCOPED_TRACE(std::string(c.name) + ", " + name(watch));
            struct sigaction before {};
            sigaction(SIGCHLD, nullptr, &before);
            EXPECT_EQ(LpPrinter(c.timeout_ms, {}, watch).print("board\r\n").ok, c.ok);
            struct sigaction after {};
            sigaction(SIGCHLD, nullptr, &after);
            EXPECT_EQ(after.sa_handler, before.sa_handler);
        }
    }
}

}  // namespace
