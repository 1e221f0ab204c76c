// How the game writes a number, on the screen and in the printout alike: a sign position
// (blank, or "-"), the digits, one trailing blank.
#pragma once

#include <string>

inline std::string format_number(int n) {
    std::string text(1, n < 0 ? '-' : ' ');
    text.append(std::to_string(n < 0 ? -n : n));
    text.push_back(' ');
    return text;
}
