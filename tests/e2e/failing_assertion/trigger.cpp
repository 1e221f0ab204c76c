// Linked into a second build of the game for a few tests: a failed assertion on demand, so
// that its message goes out through the game's own standard error, as a real one's does,
// while the game's screen is up, and the faults that are hard to come by otherwise.
// Nothing of it is in the game the user builds.
//
// With REVERSI_ASSERT_FIFO naming a FIFO, a thread waits for a text there (read to its
// end) and then does what it says:
//   "overflow the stack"    the main thread recurses until its stack overflows;
//   "fault in the restore"  the next change of the terminal's modes faults, once, and the
//                           game gets SIGQUIT, which puts the terminal back and so makes it;
//   anything else           is written to standard error, and the game aborts, as the C
//                           library's assert does.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using SetModes = int (*)(int, int, const termios*);
// Found before main, so that the handler that calls it needs nothing unsafe.
const auto real_tcsetattr = reinterpret_cast<SetModes>(dlsym(RTLD_NEXT, "tcsetattr"));
std::atomic<bool> fault_armed{false};
// A page that faults when written: a real SIGSEGV, which no sanitizer reports first.
volatile char* const no_access =
    static_cast<volatile char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

const pthread_t main_thread = pthread_self();

// Never reached: it only keeps the compiler from seeing the recursion as endless.
volatile int bottom = -1;

int deeper(int depth) {
    if (depth == bottom) return 0;
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return deeper(depth + 1) + frame[0];
}

void overflow(int) {
    deeper(0);
}

void fail_on_demand(const std::string& fifo) {
    const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string message;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    if (message == "overflow the stack") {
        // Delivered to the main thread, which runs the handler on its own stack.
        struct sigaction action {};
        action.sa_handler = overflow;
        sigemptyset(&action.sa_mask);
        sigaction(SIGURG, &action, nullptr);
        pthread_kill(main_thread, SIGURG);
        return;
    }
    if (message == "fault in the restore") {
        fault_armed = true;
        kill(getpid(), SIGQUIT);
        return;
    }
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

[[maybe_unused]] const bool armed = [] {
    const char* fifo = std::getenv("REVERSI_ASSERT_FIFO");
    if (fifo == nullptr) return false;
    std::thread(fail_on_demand, std::string(fifo)).detach();
    return true;
}();

}  // namespace

// Every change of the terminal's modes comes here, the library's and the game's.
extern "C" int tcsetattr(int fd, int actions, const termios* modes) {
    if (fault_armed.exchange(false)) no_access[0] = 1;
    return real_tcsetattr(fd, actions, modes);
}
