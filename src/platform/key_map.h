// What a key read from the terminal means to the game and to the line editor. The
// terminal layer names each special key it reads as a SpecialKey; everything from there
// on is plain logic, testable without a terminal.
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
    backspace,
    enter,  // the keypad's own Enter
    f1,
    f2,
    f3,
    f4,
    f5,
    other,  // any other function, page or editing key
};

// A typed character (a Unicode code point) as the game's keyboard delivers it: Enter as
// 13 whether the terminal sends CR or LF, other characters by their code page 437 code.
Key game_key(char32_t ch);
// F1-F5 deliver the characters "1" to "5"; the arrows, Home, End and Delete their scan
// codes; every other special key an extended code that the game ignores.
Key game_key(SpecialKey key);

// The same keys for typing a line; nothing for keys the line editor has no use for.
std::optional<TextKey> text_key(char32_t ch);
std::optional<TextKey> text_key(SpecialKey key);

// One code point as UTF-8; an invalid one becomes U+FFFD.
std::string utf8_encode(char32_t ch);
