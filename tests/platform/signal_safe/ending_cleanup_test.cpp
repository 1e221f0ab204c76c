// The signal hold around what the game starts outside itself.
#include "platform/signal_safe/ending_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t quit_seen = 0;

void on_quit(int) {
    quit_seen = 1;
}

// A fault while the hold lasts is handled, where a held one would end the program there
// and then without its handler; an ending signal waits for the hold's end. In a child,
// which the fault ends.
TEST(SignalsHeld, HoldsEndingSignalsButNotFaults) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = on_quit;
        sigaction(SIGQUIT, &action, nullptr);
        action.sa_handler = [](int) { _exit(quit_seen == 0 ? 42 : 1); };
        // What a trap instruction raises, by the processor.
        sigaction(SIGILL, &action, nullptr);
        sigaction(SIGTRAP, &action, nullptr);
        const ending_cleanup::SignalsHeld held;
        raise(SIGQUIT);
        __builtin_trap();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 42) << "the quit was not held";
}

}  // namespace
