// What a key read from the terminal means to the game and to the line editor. The
// terminal's decoder names each key it reads as a TerminalKey; everything from there on
// is plain logic, testable without a terminal.
#pragma once

#include <optional>
#include <string>

#include "platform/console.h"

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
    bool operator==(const TerminalKey&) const = default;
};

inline constexpr TerminalKey typed_key(char32_t ch) {
    return {TerminalKey::Kind::character, ch, SpecialKey::other};
}
inline constexpr TerminalKey typed_byte(unsigned char byte) {
    return {TerminalKey::Kind::byte, byte, SpecialKey::other};
}
inline constexpr TerminalKey special_key(SpecialKey key) {
    return {TerminalKey::Kind::special, 0, key};
}

// A typed character (a Unicode code point) as the game's keyboard delivers it: Enter as
// 13 whether the terminal sends CR or LF, other characters by their code page 437 code.
Key game_key(char32_t ch);
// F1-F5 deliver the characters "1" to "5"; the arrows, Home, End and Delete their scan
// codes; every other special key an extended code that the game ignores.
Key game_key(SpecialKey key);

// The same keys for typing a line; nothing for keys the line editor has no use for.
std::optional<TextKey> text_key(char32_t ch);
std::optional<TextKey> text_key(SpecialKey key);

// A decoded key for the game and for the line editor. A byte of a single-byte locale is
// a key the game ignores, and one byte of a typed file name. Pasted text is no key at
// all for the game (KeyKind::none); in a typed line only its printable characters and
// bytes count, so a pasted line end or Escape neither ends nor gives up the line.
Key game_key(const TerminalKey& key);
std::optional<TextKey> text_key(const TerminalKey& key);

// One code point as UTF-8; an invalid one becomes U+FFFD.
std::string utf8_encode(char32_t ch);
