#include "platform/keys/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/screen/utf8.h"

namespace {

constexpr unsigned char ESCAPE = 0x1B;
// Far longer than any key's sequence; a longer one is skipped rather than held.
constexpr std::size_t MAX_SEQUENCE = 32;
constexpr TerminalKey IGNORED = special_key(SpecialKey::other);
constexpr std::string_view PASTE_START = "\x1B[200~";
constexpr std::string_view PASTE_END = "\x1B[201~";

unsigned char at(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}
bool parameter_byte(unsigned char b) {
    return b >= 0x30 && b <= 0x3F;
}
bool intermediate_byte(unsigned char b) {
    return b >= 0x20 && b <= 0x2F;
}
bool final_byte(unsigned char b) {
    return b >= 0x40 && b <= 0x7E;
}

enum class Shape : std::uint8_t { whole, cut_short, incomplete, overlong };
struct Span {
    Shape shape;
    std::size_t length;  // whole: the sequence; cut_short: up to the byte that broke it
};

// The extent of the CSI or SS3 sequence at the start of `bytes` (Escape and its second
// byte are there). rxvt ends its Shift forms with '$' (Escape [ 2 $), which no other key
// uses as an intermediate byte, so '$' after plain parameters ends a sequence; after
// private ones ('?') it is the intermediate byte of a terminal's report. A sequence
// is overlong once MAX_SEQUENCE bytes have come without its end, however many more are
// there, so that how the bytes arrive never changes the keys.
Span sequence_span(std::string_view bytes) {
    const bool csi = bytes[1] == '[';
    std::size_t i = 2;
    if (csi && i < bytes.size() && bytes[i] == '[') {
        if (bytes.size() < 4) return {Shape::incomplete, bytes.size()};
        return final_byte(at(bytes, 3)) ? Span{Shape::whole, 4} : Span{Shape::cut_short, 3};
    }
    const std::size_t end = std::min(bytes.size(), MAX_SEQUENCE);
    while (i < end && parameter_byte(at(bytes, i))) ++i;
    const bool private_parameters = i > 2 && bytes[2] >= '<' && bytes[2] <= '?';
    if (csi && i < end && bytes[i] == '$' && !private_parameters) return {Shape::whole, i + 1};
    while (csi && i < end && intermediate_byte(at(bytes, i))) ++i;
    if (i == MAX_SEQUENCE) return {Shape::overlong, i};
    if (i == bytes.size()) return {Shape::incomplete, i};
    if (final_byte(at(bytes, i))) return {Shape::whole, i + 1};
    return {Shape::cut_short, i};
}

// Numeric parameters separated by ';', an empty one as 0; nothing for private forms
// ('?', '<', '>', '=', ':' sub-parameters) and intermediate bytes, which no plain key has.
std::optional<std::vector<int>> numeric_parameters(std::string_view text) {
    std::vector<int> values{0};
    for (const char c : text) {
        if (c == ';') {
            values.push_back(0);
        } else if (c >= '0' && c <= '9') {
            values.back() = std::min(values.back() * 10 + (c - '0'), 100000);
        } else {
            return std::nullopt;
        }
    }
    if (text.empty()) values.clear();
    return values;
}

// A modifier parameter of 0 or 1 means none: Shift, Alt and Ctrl make it 2 and up.
bool unmodified(int modifier) {
    return modifier <= 1;
}

struct FinalKey {
    char final;
    TerminalKey key;
};

// Escape [ or Escape O with a letter: the cursor keys, Home, End, F1-F4; a parameter 1
// (no modifier) may come before it. Keypad 5 with NumLock off, and Shift-Tab, do nothing.
constexpr std::array letter_keys{
    FinalKey{'A', special_key(SpecialKey::up)},
    FinalKey{'B', special_key(SpecialKey::down)},
    FinalKey{'C', special_key(SpecialKey::right)},
    FinalKey{'D', special_key(SpecialKey::left)},
    FinalKey{'H', special_key(SpecialKey::home)},
    FinalKey{'F', special_key(SpecialKey::end)},
    FinalKey{'P', special_key(SpecialKey::f1)},
    FinalKey{'Q', special_key(SpecialKey::f2)},
    FinalKey{'R', special_key(SpecialKey::f3)},
    FinalKey{'S', special_key(SpecialKey::f4)},
    FinalKey{'E', IGNORED},
    FinalKey{'G', IGNORED},
    FinalKey{'Z', IGNORED},
};

// The numeric keypad in application mode (Escape O and a final): digits, Enter, operators.
constexpr std::array keypad_keys{
    FinalKey{'p', typed_key('0')},
    FinalKey{'q', typed_key('1')},
    FinalKey{'r', typed_key('2')},
    FinalKey{'s', typed_key('3')},
    FinalKey{'t', typed_key('4')},
    FinalKey{'u', typed_key('5')},
    FinalKey{'v', typed_key('6')},
    FinalKey{'w', typed_key('7')},
    FinalKey{'x', typed_key('8')},
    FinalKey{'y', typed_key('9')},
    FinalKey{'M', special_key(SpecialKey::enter)},
    FinalKey{'j', typed_key('*')},
    FinalKey{'k', typed_key('+')},
    FinalKey{'l', typed_key(',')},
    FinalKey{'m', typed_key('-')},
    FinalKey{'n', typed_key('.')},
    FinalKey{'o', typed_key('/')},
    FinalKey{'X', typed_key('=')},
};

struct TildeKey {
    int number;
    SpecialKey key;
};
// Escape [ number ~ : the editing keys in both the VT220 and the rxvt numbering, and the
// function keys F1-F20 (F13 and up are Shift with F1-F8 on some terminals).
constexpr std::array tilde_keys{
    TildeKey{1, SpecialKey::home},       TildeKey{2, SpecialKey::insert},
    TildeKey{3, SpecialKey::delete_key}, TildeKey{4, SpecialKey::end},
    TildeKey{5, SpecialKey::other},      TildeKey{6, SpecialKey::other},
    TildeKey{7, SpecialKey::home},       TildeKey{8, SpecialKey::end},
    TildeKey{11, SpecialKey::f1},        TildeKey{12, SpecialKey::f2},
    TildeKey{13, SpecialKey::f3},        TildeKey{14, SpecialKey::f4},
    TildeKey{15, SpecialKey::f5},        TildeKey{17, SpecialKey::other},
    TildeKey{18, SpecialKey::other},     TildeKey{19, SpecialKey::other},
    TildeKey{20, SpecialKey::other},     TildeKey{21, SpecialKey::other},
    TildeKey{23, SpecialKey::other},     TildeKey{24, SpecialKey::other},
    TildeKey{25, SpecialKey::other},     TildeKey{26, SpecialKey::other},
    TildeKey{28, SpecialKey::other},     TildeKey{29, SpecialKey::other},
    TildeKey{31, SpecialKey::other},     TildeKey{32, SpecialKey::other},
    TildeKey{33, SpecialKey::other},     TildeKey{34, SpecialKey::other},
};

std::optional<TerminalKey> find_final(const auto& table, char final) {
    for (const FinalKey& k : table)
        if (k.final == final) return k.key;
    return std::nullopt;
}

std::optional<TerminalKey> csi_key(std::string_view parameters, char final) {
    const std::optional<std::vector<int>> p = numeric_parameters(parameters);
    if (!p) return IGNORED;
    if (final == '~') {
        if (p->empty() || p->size() > 2) return std::nullopt;
        if (p->size() == 2 && !unmodified((*p)[1])) return IGNORED;
        for (const TildeKey& k : tilde_keys)
            if (k.number == (*p)[0]) return special_key(k.key);
        return std::nullopt;
    }
    const std::optional<TerminalKey> key = find_final(letter_keys, final);
    if (!key) return std::nullopt;
    if (p->size() > 2 || std::any_of(p->begin(), p->end(), [](int v) { return v > 1; }))
        return IGNORED;
    return key;
}

// A terminal's answer about one of its private modes: Escape [ ? mode ; state $ y.
std::optional<TerminalKey> mode_report_in(std::string_view sequence) {
    constexpr std::string_view opening = "\x1B[?", closing = "$y";
    if (!sequence.starts_with(opening) || !sequence.ends_with(closing)) return std::nullopt;
    const std::optional<std::vector<int>> p = numeric_parameters(
        sequence.substr(opening.size(), sequence.size() - opening.size() - closing.size()));
    if (!p || p->size() != 2 || (*p)[1] > MODE_ALWAYS_RESET) return IGNORED;
    return mode_report(static_cast<char32_t>((*p)[0]), static_cast<std::uint8_t>((*p)[1]));
}

// The meaning the standard forms give a whole sequence; nothing when they give none.
std::optional<TerminalKey> standard_key(std::string_view sequence) {
    const char final = sequence.back();
    if (sequence[1] == '[' && sequence.size() == 4 && sequence[2] == '[') {
        constexpr SpecialKey console_keys[] = {SpecialKey::f1, SpecialKey::f2, SpecialKey::f3,
                                               SpecialKey::f4, SpecialKey::f5};
        return final >= 'A' && final <= 'E' ? special_key(console_keys[final - 'A']) : IGNORED;
    }
    const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
    if (std::optional<TerminalKey> report = mode_report_in(sequence)) return report;
    if (sequence.starts_with("\x1B[?") && final == 'c')
        return mode_report(ATTRIBUTES_REPORT, MODE_UNKNOWN);
    if (sequence[1] == '[') return csi_key(parameters, final);
    // Escape O with parameters is a modified key from older terminals (Escape O 5 C).
    if (!parameters.empty()) return IGNORED;
    if (std::optional<TerminalKey> key = find_final(letter_keys, final)) return key;
    return find_final(keypad_keys, final);
}

}  // namespace

void KeyDecoder::add_key(std::string_view sequence, SpecialKey key) {
    if (sequence.size() < 3 || at(sequence, 0) != ESCAPE ||
        (sequence[1] != '[' && sequence[1] != 'O'))
        return;
    const Span span = sequence_span(sequence);
    if (span.shape != Shape::whole || span.length != sequence.size()) return;
    if (standard_key(sequence)) return;
    for (const auto& known : terminal_keys_)
        if (known.first == sequence) return;
    terminal_keys_.emplace_back(sequence, key);
}

void KeyDecoder::feed(std::string_view bytes) {
    if (bytes.empty()) return;
    pending_.erase(0, start_);
    if (held_end_ != std::string::npos) held_end_ -= start_;
    start_ = 0;
    pending_ += bytes;
    expired_ = false;
}

void KeyDecoder::feed_after_delay(std::string_view bytes) {
    if (bytes.empty()) return;
    if (waiting()) held_end_ = pending_.size();
    feed(bytes);
}

std::optional<TerminalKey> KeyDecoder::take() {
    for (;;) {
        if (held_end_ != std::string::npos && start_ >= held_end_) held_end_ = std::string::npos;
        if (start_ == pending_.size()) {
            pending_.clear();
            start_ = 0;
            expired_ = false;
            return std::nullopt;
        }
        if (skipping_ && skip_overlong_byte()) continue;
        // Bytes held past their delay are parsed on their own, as expired.
        const bool held = held_end_ != std::string::npos;
        const std::string_view bytes = std::string_view(pending_).substr(
            start_, (held ? held_end_ : pending_.size()) - start_);
        const bool expired = expired_;
        if (held) expired_ = true;
        const Parsed parsed = pasting_ ? parse_pasted(bytes) : parse(bytes);
        expired_ = expired;
        if (parsed.length == 0) return std::nullopt;
        const std::string_view taken = bytes.substr(0, parsed.length);
        start_ += parsed.length;
        skipping_ = parsed.overlong;
        if (pasting_ && taken == PASTE_END) {
            pasting_ = false;
            continue;
        }
        if (taken == PASTE_START) pasting_ = true;
        return parsed.key;
    }
}

// The rest of an over-long sequence: its parameter and intermediate bytes and its final
// byte go unseen; any other byte ends it and is read as usual.
bool KeyDecoder::skip_overlong_byte() {
    const unsigned char b = at(pending_, start_);
    if (parameter_byte(b) || intermediate_byte(b) || final_byte(b)) {
        ++start_;
        skipping_ = !final_byte(b);
        return true;
    }
    skipping_ = false;
    return false;
}

KeyDecoder::Parsed KeyDecoder::parse(std::string_view bytes) const {
    if (at(bytes, 0) == ESCAPE) return parse_escape(bytes);
    return parse_character(bytes);
}

KeyDecoder::Parsed KeyDecoder::parse_character(std::string_view bytes) const {
    const unsigned char lead = at(bytes, 0);
    if (lead < 0x80) return {1, typed_key(lead)};
    if (!utf8_) return {1, typed_byte(lead)};
    return parse_utf8(bytes);
}

// The CSI or SS3 sequence at the start of `bytes`, or as much of it as has come.
KeyDecoder::Parsed KeyDecoder::parse_sequence(std::string_view bytes) const {
    const Span span = sequence_span(bytes);
    switch (span.shape) {
        case Shape::whole:
            return {span.length, sequence_key(bytes.substr(0, span.length))};
        case Shape::cut_short:
            return {span.length, IGNORED};
        case Shape::overlong:
            return {span.length, IGNORED, true};
        case Shape::incomplete:
            break;
    }
    return expired_ ? Parsed{bytes.size(), IGNORED} : Parsed{};
}

KeyDecoder::Parsed KeyDecoder::parse_escape(std::string_view bytes) const {
    const Parsed escape{1, typed_key(ESCAPE)};
    if (bytes.size() == 1) return expired_ ? escape : Parsed{};
    const unsigned char next = at(bytes, 1);
    if (next == '[' || next == 'O') return parse_sequence(bytes);
    if (next == ESCAPE) {
        // Alt with a key that sends a sequence: Escape, then that sequence whole; else
        // Alt with Escape itself.
        const Parsed alt_escape{2, IGNORED};
        if (bytes.size() == 2) return expired_ ? alt_escape : Parsed{};
        if (bytes[2] != '[' && bytes[2] != 'O') return alt_escape;
        const Parsed key = parse_sequence(bytes.substr(1));
        if (key.length == 0) return {};
        return {1 + key.length, IGNORED, key.overlong};
    }
    // A character or a control byte (Enter, Tab, Backspace), with Alt.
    if (next < 0x80) return {2, IGNORED};
    if (!utf8_) return {2, IGNORED};
    const Parsed alt = parse_utf8(bytes.substr(1));
    if (alt.length == 0) return {};
    if (alt.key.kind != TerminalKey::Kind::character) return escape;
    return {1 + alt.length, IGNORED};
}

// Inside a paste everything is text up to its closing sequence, which is waited for
// however long its bytes take; an Escape that does not start it is pasted like any other.
KeyDecoder::Parsed KeyDecoder::parse_pasted(std::string_view bytes) const {
    if (at(bytes, 0) == ESCAPE) {
        const std::size_t n = std::min(bytes.size(), PASTE_END.size());
        if (bytes.substr(0, n) == PASTE_END.substr(0, n)) {
            if (n == PASTE_END.size()) return {n, IGNORED};
            return {};
        }
    }
    Parsed parsed = parse_character(bytes);
    parsed.key.pasted = true;
    return parsed;
}

// One UTF-8 character; a byte that cannot start one, or a character cut short by a byte
// that cannot go on, is one ignored key (the longest part that could have been valid).
KeyDecoder::Parsed KeyDecoder::parse_utf8(std::string_view bytes) const {
    const Utf8Char c = decode_utf8(bytes);
    switch (c.status) {
        case Utf8Char::Status::whole:
            return {c.length, typed_key(c.code_point)};
        case Utf8Char::Status::invalid:
            return {c.length, IGNORED};
        case Utf8Char::Status::incomplete:
            break;
    }
    return expired_ ? Parsed{c.length, IGNORED} : Parsed{};
}

TerminalKey KeyDecoder::sequence_key(std::string_view sequence) const {
    if (std::optional<TerminalKey> key = standard_key(sequence)) return *key;
    for (const auto& known : terminal_keys_)
        if (known.first == sequence) return special_key(known.second);
    return IGNORED;
}
