// The terminal's input: waits on the tty and the signal wake pipe, reads what the tty sends
// and gives it back as whole keys; notices when the terminal is gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keys/key_decoder.h"
#include "platform/keys/key_map.h"

// What ended a wait: something may have changed, so the decoded keys and the signals are
// to be looked at again (bytes came, a signal, an interruption, the escape delay's or a
// paste's end), the deadline passed, or the terminal is gone.
enum class Woke : std::uint8_t { recheck, timeout, closed };

class TerminalInput {
  public:
    // Reads UTF-8 text or not, and the keys the terminal database names besides the
    // standard forms; once the terminal type is set up.
    void start(bool utf8);

    bool closed() const { return end_status_.has_value(); }
    std::optional<int> end_status() const { return end_status_; }
    // True once closed, or once an ending signal came (which closes it).
    bool ended();
    // The terminal is gone, found by another check than the input's own.
    void lose(int status) {
        if (!end_status_) end_status_ = status;
    }

    // The next whole key, those kept for later first.
    std::optional<TerminalKey> next_key();
    // A key decoded from what was just read, passing over those kept for later.
    std::optional<TerminalKey> next_decoded() { return decoder_.take(); }
    void keep_for_later(const TerminalKey& key) { typed_ahead_.push_back(key); }
    // Drops every key not yet taken, as the driver flushes its input at a signal's key.
    void discard() {
        typed_ahead_.clear();
        decoder_.discard();
    }

    // Waits until the deadline (for ever without one) for the tty, when in the foreground,
    // or a signal, and reads what came. In the background it looks up again now and then.
    Woke wait(std::optional<std::chrono::steady_clock::time_point> deadline, bool foreground);
    // Reads what the tty has now, without waiting. False once the terminal is gone.
    bool read_waiting();

  private:
    bool read_events(short revents);
    bool read_terminal();

    KeyDecoder decoder_{false};
    std::chrono::steady_clock::time_point escape_deadline_{};
    std::chrono::steady_clock::time_point paste_deadline_{};
    int empty_reads_ = 0;
    std::deque<TerminalKey> typed_ahead_;
    std::optional<int> end_status_;
};
