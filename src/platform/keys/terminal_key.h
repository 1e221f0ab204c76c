// The keys of a terminal, as its decoder names each key it reads.
#pragma once

#include <cstdint>

enum class SpecialKey : std::uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    delete_key,
    insert,
    backspace,
    enter,  // the keypad's own Enter
    f1,
    f2,
    f3,
    f4,
    f5,
    other,  // any other key: function, page, modified, Alt, or bytes that decode to nothing
};

// One whole key as the terminal sent it.
struct TerminalKey {
    enum class Kind : std::uint8_t {
        character,  // `ch` is a code point: ASCII, or decoded from UTF-8
        byte,       // `ch` is a byte from 0x80 up, kept as typed in a single-byte locale
        special,
    };
    Kind kind = Kind::special;
    char32_t ch = 0;
    SpecialKey special = SpecialKey::other;
    bool pasted = false;  // part of a pasted block's text, not a keystroke
    // No key at all but the terminal's answer to a question about one of its private
    // modes: `ch` is the mode's number and `state` what the terminal said of it.
    bool report = false;
    std::uint8_t state = 0;
    bool operator==(const TerminalKey&) const = default;
};

// The states a terminal reports for a mode.
inline constexpr std::uint8_t MODE_UNKNOWN = 0, MODE_SET = 1, MODE_RESET = 2, MODE_ALWAYS_SET = 3,
                              MODE_ALWAYS_RESET = 4;

// The "mode" of the terminal's answer about its attributes (Escape [ ? ... c), which
// every terminal gives: past any mode's number, so never taken for one.
inline constexpr char32_t ATTRIBUTES_REPORT = 0x110000;

inline constexpr TerminalKey typed_key(char32_t ch) {
    return {TerminalKey::Kind::character, ch, SpecialKey::other};
}
inline constexpr TerminalKey typed_byte(unsigned char byte) {
    return {TerminalKey::Kind::byte, byte, SpecialKey::other};
}
inline constexpr TerminalKey special_key(SpecialKey key) {
    return {TerminalKey::Kind::special, 0, key};
}
inline constexpr TerminalKey mode_report(char32_t mode, std::uint8_t state) {
    return {TerminalKey::Kind::special, mode, SpecialKey::other, false, true, state};
}
