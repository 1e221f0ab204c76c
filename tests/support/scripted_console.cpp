/*
 * Turns scripts into a queue of key events that wait() and read_text_key() both draw from, and
 * keeps files, printouts and random draws in memory. Time is counted in polls, so idle stretches
 * cost nothing real. Each event carries the empty polls that wait() must use up before handing it
 * over. A read on an empty queue sets closed_, which ends a run.
 */
#include "support/scripted_console.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "platform/screen/cp437.h"

void ScriptedKeyboard::press(Key key, int idle_polls) {
    events_.push_back(Event{false, key, {}, idle_polls});
}

void ScriptedKeyboard::press_text(TextKey key) {
    events_.push_back(Event{true, {}, std::move(key), 0});
}

namespace {

// The line editor's keys in a script: the extended keys a PC keyboard sends for them,
// which the game itself ignores.
constexpr std::uint8_t SCRIPT_HOME = 71, SCRIPT_END = 79, SCRIPT_DELETE = 83;

}  // namespace

void ScriptedKeyboard::keys(std::string_view script) {
    static const std::map<std::string, Key> named = {
        {"up", extended_key(EXTENDED_UP)},
        {"down", extended_key(EXTENDED_DOWN)},
        {"left", extended_key(EXTENDED_LEFT)},
        {"right", extended_key(EXTENDED_RIGHT)},
        {"home", extended_key(SCRIPT_HOME)},
        {"end", extended_key(SCRIPT_END)},
        {"del", extended_key(SCRIPT_DELETE)},
        {"f6", extended_key(64)},
        {"enter", character_key(ENTER_CODE)},
        {"esc", character_key(27)},
        {"bs", character_key(8)},
        {"f1", character_key('1')},
        {"f2", character_key('2')},
        {"f3", character_key('3')},
        {"f4", character_key('4')},
        {"f5", character_key('5')},
    };
    int idle = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '<') {
            // One byte makes one key, so a glyph of several UTF-8 bytes has to go through
            // press_text() instead.
            press(character_key(static_cast<std::uint8_t>(script[i])), idle);
            idle = 0;
            continue;
        }
        const std::size_t close = script.find('>', i);
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed < in script");
        const std::string name(script.substr(i + 1, close - i - 1));
        i = close;
        if (name.rfind("idle:", 0) == 0) {
            // Idle counts add up until a key takes them: "<idle:3><idle:2>a" queues "a" behind 5
            // empty polls.
            idle += std::stoi(name.substr(5));
            continue;
        }
        const auto it = named.find(name);
        if (it == named.end()) throw std::invalid_argument("unknown key <" + name + ">");
        press(it->second, idle);
        idle = 0;
    }
    // Idle polls with no key after them belong to no event; wait() serves them once the queue is
    // empty.
    pending_idle_ += idle;
}

// A key behind 3 idle polls, waited for with max_polls 2, comes on the fourth poll: the first call
// uses up two and returns no key, the second uses up one and then delivers.
WaitResult ScriptedKeyboard::wait(int max_polls) {
    if (events_.empty() && pending_idle_ > 0) {
        const int polls = std::min(max_polls, pending_idle_);
        pending_idle_ -= polls;
        for (int i = 0; i < polls; ++i)
            if (++total_polls_, on_poll) on_poll(total_polls_);
        return {Key{}, polls};
    }
    if (events_.empty() || events_.front().is_text) {
        // A script used up (or waiting for a typed line) ends the run instead of hanging.
        if (events_.empty()) closed_ = true;
        // A typed-line event at the front also reads as closed here, but closed_ stays false and
        // the event stays queued for read_text_key().
        return {Key{KeyKind::closed, 0}, 1};
    }
    Event& next = events_.front();
    int polls = 0;
    while (polls < max_polls) {
        ++polls;
        ++total_polls_;
        // The hook runs before the key is handed over, so it sees the screen as it stood when the
        // key came.
        if (on_poll) on_poll(total_polls_);
        if (next.idle_polls > 0) {
            --next.idle_polls;
            continue;
        }
        // Copied first, because pop_front() destroys the event that `next` refers to.
        const Key key = next.key;
        events_.pop_front();
        return {key, polls};
    }
    return {Key{}, polls};
}

// Idle polls are ignored and none are counted here; plain key events are translated to the line
// editor's kinds.
TextKey ScriptedKeyboard::read_text_key() {
    if (events_.empty()) {
        closed_ = true;
        return {TextKeyKind::closed, {}};
    }
    Event event = std::move(events_.front());
    events_.pop_front();
    if (event.is_text) return event.text;
    const Key k = event.key;
    if (k.kind == KeyKind::extended) {
        switch (k.code) {
            case EXTENDED_LEFT:
                return {TextKeyKind::left, {}};
            case EXTENDED_RIGHT:
                return {TextKeyKind::right, {}};
            case SCRIPT_HOME:
                return {TextKeyKind::home, {}};
            case SCRIPT_END:
                return {TextKeyKind::end, {}};
            case SCRIPT_DELETE:
                return {TextKeyKind::delete_key, {}};
            default:
                // Extended keys without a meaning in the line are dropped and the next event is
                // tried, down to an empty queue.
                return read_text_key();
        }
    }
    switch (k.code) {
        case ENTER_CODE:
            return {TextKeyKind::enter, {}};
        case 8:
        case 127:
            return {TextKeyKind::backspace, {}};
        case 27:
            return {TextKeyKind::escape, {}};
        default:
            return {TextKeyKind::text, std::string(1, static_cast<char>(k.code))};
    }
}

std::optional<TextKey> ScriptedKeyboard::ready_text_key() {
    if (events_.empty() || events_.front().idle_polls > 0) return std::nullopt;
    return read_text_key();
}

IoResult MemoryFiles::replace_file(const std::string& name, std::string_view bytes) {
    if (fail_writes) return {false, "write refused"};
    files[name] = std::string(bytes);
    return {true, {}};
}

IoResult MemoryFiles::read_file(const std::string& name, std::size_t max_bytes,
                                const ReadEnough& enough) {
    const auto it = files.find(name);
    if (it == files.end()) return {false, "no such file", ENOENT};
    // The flag tells whether the whole file fitted: 10 bytes with max_bytes 4 pass 4 bytes and
    // false, with max_bytes 10 all of them and true.
    enough(std::string_view(it->second).substr(0, max_bytes), it->second.size() <= max_bytes);
    return {true, {}};
}

IoResult RecordingPrinter::print(std::string_view text) {
    if (fail) return {false, "printer refused"};
    printouts.emplace_back(text);
    return {true, {}};
}

// `draws` doubles as the index: {0.2, 0.7} gives 0.2, 0.7, 0.7 and so on. The empty check comes
// first because size() - 1 would wrap round.
double ScriptedRandom::next_unit() {
    const double v =
        values_.empty() ? 0.0 : values_[std::min<std::size_t>(draws, values_.size() - 1)];
    ++draws;
    return v;
}

std::string ScriptedConsole::row(int r) const {
    return cp437_to_utf8(screen.row_bytes(r));
}

std::string ScriptedConsole::text(int r, int first, int last) const {
    // Columns count from 1, and the cut is made on the CP437 bytes, one per column, before glyphs
    // grow to several UTF-8 bytes.
    return cp437_to_utf8(screen.row_bytes(r).substr(first - 1, last - first + 1));
}
