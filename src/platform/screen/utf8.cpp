/*
 * Converts between UTF-8 bytes and single code points, with no state between calls. decode_utf8
 * reads one character from the front of a non-empty input and returns a status, a byte count and
 * the code point. utf8_encode goes the other way and returns one to four bytes for any value.
 */
#include "platform/screen/utf8.h"

#include <cassert>

Utf8Char decode_utf8(std::string_view bytes) {
    assert(!bytes.empty());
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return {Utf8Char::Status::whole, 1, lead};
    std::size_t length = 0;
    // The second byte's range: the narrower ones leave out overlong forms, surrogates and
    // code points past U+10FFFF, which the lead alone cannot tell.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {Utf8Char::Status::invalid, 1, 0};
    }
    // Keeps the lead's payload bits: for length 3 the mask is 0x0F, so E2 82 AC starts from 2 and
    // grows to 0x82, then 0x20AC.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // Reached only when the bytes so far were valid, so more input could still complete the
        // character.
        if (i == bytes.size()) return {Utf8Char::Status::incomplete, i, 0};
        const unsigned char b = at(i);
        // The offending byte is left out of the count, as it may start a character itself: E2 41
        // is invalid with count 1.
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return {Utf8Char::Status::invalid, i, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {Utf8Char::Status::whole, length, cp};
}

std::string utf8_encode(char32_t ch) {
    // Surrogates and values past the Unicode range become U+FFFD, encoded as EF BF BD.
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
    std::string out;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return out;
}
