// The lp printer against fake `lp` scripts put first on PATH.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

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
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"lp missing", ""},
        {"lp fails", "cat > /dev/null; exit 1"},
        {"lp killed by a signal", "kill -9 $$"},
        // More than a pipe holds, to an lp that reads nothing: without care the game
        // would die of SIGPIPE here.
        {"lp closes its input at once", "exec 0<&-; sleep 0.2; exit 0"},
    };
    for (const auto& c : cases) {
        FakeLp lp(c.script);
        EXPECT_FALSE(LpPrinter().print(std::string(1 << 20, 'x')).ok) << c.name;
    }
    // The game's own SIGPIPE action is as it was.
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(LpPrinter, HangingLpIsKilledAfterTheTimeout) {
    FakeLp lp("echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 30");
    EXPECT_FALSE(LpPrinter(300).print(PRINTOUT).ok);
    // Killed and reaped, not left running behind the game.
    const pid_t pid = std::stoi(lp.dir().read("pid"));
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
