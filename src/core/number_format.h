// The common number format: a sign position (blank, or "-"), the digits, one trailing blank.
#pragma once

#include <string>

inline std::string format_number(int n) {
    std::string text(1, n < 0 ? '-' : ' ');
    text.append(std::to_string(n < 0 ? -n : n));
    text.push_back(' ');
    return text;
}
