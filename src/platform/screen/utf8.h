// UTF-8, the terminal's encoding of the characters the screen's bytes stand for: one
// decoder for the keys, the typed line and the code page's table, and the encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Utf8Char {
    enum class Status : std::uint8_t {
        whole,       // `code_point` is the character, `length` its bytes
        invalid,     // `length` bytes make no character: a byte that cannot start one, or
                     // a start cut short by a byte that cannot go on (the longest part
                     // that could have been valid, so the next character begins after it)
        incomplete,  // all the bytes given start a character that needs more
    };
    Status status = Status::invalid;
    std::size_t length = 1;
    char32_t code_point = 0;
};

// The character at the start of `bytes`, which are not empty. Only the shortest form of
// a code point up to U+10FFFF that is no surrogate is whole.
Utf8Char decode_utf8(std::string_view bytes);

// One code point as UTF-8; an invalid one becomes U+FFFD.
std::string utf8_encode(char32_t ch);
