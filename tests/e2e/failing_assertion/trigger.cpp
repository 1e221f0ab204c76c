// Linked into a second build of the game for one test: a failed assertion on demand, so
// that its message goes out through the game's own standard error, as a real one's does,
// while the game's screen is up. Nothing of it is in the game the user builds.
//
// With REVERSI_ASSERT_FIFO naming a FIFO, a thread waits for a line there, writes it to
// standard error and aborts, as the C library's assert does.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void fail_on_demand(const std::string& fifo) {
    const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    close(fd);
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
