#include "io/value_reader.h"

#include <algorithm>
#include <optional>

namespace {

bool ends_text(char c) {
    return c == ',' || c == ' ' || c == '\r' || c == '\n' || c == END_OF_FILE_BYTE;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The number at the start of a value's text, rounded; nothing when it is out of range.
std::optional<long> rounded_number(std::string_view text) {
    // Past this the value is out of range whatever follows; it keeps the sum from overflowing.
    constexpr long LARGE = 1000000;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long whole = 0;
    for (; i < text.size() && is_digit(text[i]); ++i)
        whole = std::min(LARGE, whole * 10 + (text[i] - '0'));
    // Only the first decimal digit decides: from .5 on the value rounds away from zero.
    if (i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '5' && text[i + 1] <= '9') ++whole;
    const long value = negative ? -whole : whole;
    if (value < -32768 || value > 32767) return std::nullopt;
    return value;
}

}  // namespace

void ValueReader::skip_separator() {
    while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
    if (pos_ >= bytes_.size()) return;
    const char c = bytes_[pos_];
    if (c == ',' || c == '\n') {
        ++pos_;
    } else if (c == '\r') {
        ++pos_;
        if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
    }
}

ReadValue ValueReader::next() {
    while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
    // At the end of a file's start, more of it could begin a value, or go on with one.
    if (!whole_ && pos_ >= bytes_.size()) return {ValueStatus::incomplete, 0};
    if (at_end()) return {ValueStatus::end_of_data, 0};
    const std::size_t begin = pos_;
    while (pos_ < bytes_.size() && !ends_text(bytes_[pos_])) ++pos_;
    if (!whole_ && pos_ >= bytes_.size()) return {ValueStatus::incomplete, 0};
    const std::string_view text = bytes_.substr(begin, pos_ - begin);
    skip_separator();
    const std::optional<long> number = rounded_number(text);
    if (!number) return {ValueStatus::out_of_range, 0};
    return {ValueStatus::found, static_cast<std::int16_t>(*number)};
}

CellValues read_cell_values(std::string_view bytes, bool whole) {
    CellValues cells;
    ValueReader reader(bytes, whole);
    for (std::int16_t& v : cells.values) {
        const ReadValue r = reader.next();
        if (r.status != ValueStatus::found) {
            cells.status = r.status;
            return cells;
        }
        v = r.value;
    }
    cells.status = ValueStatus::found;
    return cells;
}
