// Code page 437: what each screen byte looks like in Unicode, and the ASCII character most
// like it, for terminals whose locale cannot show the box, shade and block characters. What
// a byte stands for is its writer's business: the game chooses its own look-alikes
// (TextScreen::choose_look_alike).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Cp437Glyph {
    std::string_view utf8;  // the character as UTF-8
    char ascii;             // the ASCII character most like it, '?' where none is
};

const Cp437Glyph& cp437_glyph(std::uint8_t byte);

// A whole row of screen bytes as UTF-8, for tests and logs.
std::string cp437_to_utf8(std::string_view bytes);

// The byte that shows a Unicode character, or '?' when code page 437 lacks it.
std::uint8_t cp437_from_unicode(char32_t code_point);
