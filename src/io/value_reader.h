// Reading the numbers of a saved game, one value at a time.
//
// Values are separated by a comma, by blanks, or by a line end (CR LF, a lone CR, or a
// lone LF as Linux editors write it); blanks followed by one comma or line end make one
// separator. An empty text (two commas in a row) is the value 0. A value is read as an
// optional sign, digits and an optional decimal part, rounded to the nearest whole number
// with halves away from zero; whatever follows the number in its text is ignored, and a
// text with no number at its start is 0. The byte 1A hex or the end of the bytes ends
// the data.
//
// The bytes may be only the start of a file: the reader then says where it cannot know
// a value without more of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char END_OF_FILE_BYTE = '\x1A';

enum class ValueStatus : std::uint8_t {
    found,         // `value` holds the next number
    end_of_data,   // no further value begins before 1A or the end of the bytes
    out_of_range,  // the rounded number lies outside -32768..32767
    incomplete,    // the start of a file ends before the value is known: more is needed
};

struct ReadValue {
    ValueStatus status = ValueStatus::end_of_data;
    std::int16_t value = 0;
};

class ValueReader {
  public:
    // `whole` says whether the bytes are all of the file or only its start.
    explicit ValueReader(std::string_view bytes, bool whole = true)
        : bytes_(bytes), whole_(whole) {}
    // The next value. Once the data have ended every later call says so again.
    ReadValue next();

  private:
    bool at_end() const { return pos_ >= bytes_.size() || bytes_[pos_] == END_OF_FILE_BYTE; }
    void skip_separator();

    std::string_view bytes_;
    bool whole_;
    std::size_t pos_ = 0;
};

inline constexpr int CELL_VALUES = 64;

struct CellValues {
    // `found` when all 64 were read; else what the first value not found came to.
    ValueStatus status = ValueStatus::end_of_data;
    std::array<std::int16_t, CELL_VALUES> values{};
};

// The first 64 values of the bytes (all of a file, or its start); whatever follows the
// text of the 64th is never looked at.
CellValues read_cell_values(std::string_view bytes, bool whole = true);
