#include "platform/terminal/input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Long enough for an escape sequence to arrive whole, short enough that a lone Escape
// does not hold up the blink.
constexpr int ESCAPE_DELAY_MS = 25;
// A paste whose closing sequence has not come after this long without a byte never will
// (the terminal died in the middle, the stream was cut): what comes next is typed again.
constexpr int PASTE_TIMEOUT_MS = 3000;
// How often the game looks whether it is back in the foreground, where nothing tells it
// (a shell's fg sends SIGCONT, but not every job control does).
constexpr int BACKGROUND_CHECK_MS = 200;
// Readable-but-empty wake-ups in a row that mean the terminal is gone (end of input).
constexpr int LOST_AFTER_EMPTY_READS = 8;
// What one read takes from the terminal at most; more waits for the next.
constexpr std::size_t READ_CHUNK = 256;

// The keys the game or the line editor uses, as the terminal database names them. They
// add to the standard forms the decoder knows, never replace them.
struct NamedKey {
    StringCapability capability;
    SpecialKey key;
};
constexpr std::array terminfo_keys{
    NamedKey{Capability::up_key, SpecialKey::up},
    NamedKey{Capability::down_key, SpecialKey::down},
    NamedKey{Capability::left_key, SpecialKey::left},
    NamedKey{Capability::right_key, SpecialKey::right},
    NamedKey{Capability::home_key, SpecialKey::home},
    NamedKey{Capability::end_key, SpecialKey::end},
    NamedKey{Capability::delete_key, SpecialKey::delete_key},
    NamedKey{Capability::insert_key, SpecialKey::insert},
    NamedKey{Capability::enter_key, SpecialKey::enter},
    NamedKey{Capability::f1_key, SpecialKey::f1},
    NamedKey{Capability::f2_key, SpecialKey::f2},
    NamedKey{Capability::f3_key, SpecialKey::f3},
    NamedKey{Capability::f4_key, SpecialKey::f4},
    NamedKey{Capability::f5_key, SpecialKey::f5},
};

}  // namespace

void TerminalInput::start(bool utf8) {
    decoder_ = KeyDecoder(utf8);
    for (const NamedKey& k : terminfo_keys) decoder_.add_key(terminfo_bytes(k.capability), k.key);
}

bool TerminalInput::ended() {
    if (closed()) return true;
    if (const int signo = terminal_signals::ending_signal(); signo != 0) {
        end_status_ = 128 + signo;
        return true;
    }
    return false;
}

std::optional<TerminalKey> TerminalInput::next_key() {
    if (typed_ahead_.empty()) return decoder_.take();
    const TerminalKey key = typed_ahead_.front();
    typed_ahead_.pop_front();
    return key;
}

// The same poll waits out the escape delay of a key that has not come whole.
Woke TerminalInput::wait(std::optional<SteadyClock::time_point> deadline, bool foreground) {
    const auto now = SteadyClock::now();
    if (decoder_.waiting() && now >= escape_deadline_) {
        decoder_.time_passed();
        return Woke::recheck;
    }
    if (decoder_.pasting() && now >= paste_deadline_) {
        decoder_.paste_timed_out();
        return Woke::recheck;
    }
    std::optional<SteadyClock::time_point> until = deadline;
    if (decoder_.waiting()) until = std::min(deadline.value_or(escape_deadline_), escape_deadline_);
    if (decoder_.pasting()) until = std::min(until.value_or(paste_deadline_), paste_deadline_);
    int timeout_ms = -1;
    if (until) {
        const auto left = *until - now;
        if (left <= SteadyClock::duration::zero()) return Woke::timeout;
        timeout_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    if (!foreground)
        timeout_ms =
            timeout_ms < 0 ? BACKGROUND_CHECK_MS : std::min(timeout_ms, BACKGROUND_CHECK_MS);
    // In the background nothing is read, but a hang-up is still seen at once.
    pollfd fds[2] = {{STDIN_FILENO, static_cast<short>(foreground ? POLLIN : 0), 0},
                     {terminal_signals::wake_fd(), POLLIN, 0}};
    if (::poll(fds, 2, timeout_ms) < 0) {
        if (errno == EINTR || errno == EAGAIN) return Woke::recheck;
        end_status_ = TERMINAL_LOST_STATUS;
        return Woke::closed;
    }
    if (fds[1].revents != 0) terminal_signals::drain_wake();
    return read_events(fds[0].revents) ? Woke::recheck : Woke::closed;
}

bool TerminalInput::read_waiting() {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return ::poll(&fd, 1, 0) <= 0 || read_events(fd.revents);
}

// What poll said of the tty: a hang-up, a failure, or bytes to read. False once the
// terminal is gone.
bool TerminalInput::read_events(short revents) {
    if ((revents & POLLHUP) != 0) {
        end_status_ = HANGUP_STATUS;
        return false;
    }
    if ((revents & (POLLERR | POLLNVAL)) != 0) {
        end_status_ = TERMINAL_LOST_STATUS;
        return false;
    }
    if ((revents & POLLIN) == 0) {
        empty_reads_ = 0;
        return true;
    }
    return read_terminal();
}

// Hands what the terminal has to the decoder, without blocking: poll said it is readable,
// and FIONREAD says how much is there (every system with terminals has it, though POSIX
// names it not; without it a chunk is read, which returns at once what poll saw). False
// once the terminal is gone: hung up, at an end of input that lasts (readable yet empty,
// again and again: things like ssh can leave a dead tty behind, and polling it again
// would spin), or failing to read.
bool TerminalInput::read_terminal() {
    int waiting = static_cast<int>(READ_CHUNK);
#if defined(FIONREAD) && !defined(REVERSI_POSIX_ONLY)
    if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) {
        end_status_ = HANGUP_STATUS;
        return false;
    }
#endif
    if (waiting <= 0) {
        if (++empty_reads_ < LOST_AFTER_EMPTY_READS) return true;
        end_status_ = TERMINAL_LOST_STATUS;
        return false;
    }
    char buffer[READ_CHUNK];
    const ssize_t n = read(STDIN_FILENO, buffer,
                           std::min<std::size_t>(sizeof buffer, static_cast<std::size_t>(waiting)));
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return true;
        end_status_ = errno == EIO || errno == ENXIO ? HANGUP_STATUS : TERMINAL_LOST_STATUS;
        return false;
    }
    if (n == 0) {
        if (++empty_reads_ < LOST_AFTER_EMPTY_READS) return true;
        end_status_ = TERMINAL_LOST_STATUS;
        return false;
    }
    empty_reads_ = 0;
    // The escape delay counts from when the held bytes came: the game may have been busy
    // since (a print, the computer's turn), and the key typed after a lone Escape is a
    // key of its own.
    const auto now = SteadyClock::now();
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (decoder_.waiting() && now >= escape_deadline_)
        decoder_.feed_after_delay(bytes);
    else
        decoder_.feed(bytes);
    escape_deadline_ = now + std::chrono::milliseconds(ESCAPE_DELAY_MS);
    paste_deadline_ = now + std::chrono::milliseconds(PASTE_TIMEOUT_MS);
    return true;
}
