// What the game sees of the machine: the text screen, the keyboard, files, the printer,
// the clock and the random source. main builds the real one; tests build a scripted one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"
#include "platform/random.h"
#include "platform/screen/text_screen.h"

// One key as a poll delivers it. A character carries its code 1-255; an extended key is
// the code 0 followed by a scan code, kept in `code`: 72, 80, 75, 77 for the arrows.
// `closed` means the run must end (terminal gone, a signal, or a script used up).
enum class KeyKind : std::uint8_t { none, character, extended, closed };

struct Key {
    KeyKind kind = KeyKind::none;
    std::uint8_t code = 0;
    bool operator==(const Key&) const = default;
};

// The scan codes of the extended keys the game reads; every other special key is one.
inline constexpr std::uint8_t EXTENDED_UP = 72;
inline constexpr std::uint8_t EXTENDED_DOWN = 80;
inline constexpr std::uint8_t EXTENDED_LEFT = 75;
inline constexpr std::uint8_t EXTENDED_RIGHT = 77;
inline constexpr std::uint8_t EXTENDED_OTHER = 1;  // any special key the game ignores
// The character Enter delivers.
inline constexpr std::uint8_t ENTER_CODE = 13;

inline constexpr Key character_key(std::uint8_t code) {
    return {KeyKind::character, code};
}
inline constexpr Key extended_key(std::uint8_t scan) {
    return {KeyKind::extended, scan};
}

struct WaitResult {
    Key key;             // none when the polls ran out
    int polls_used = 0;  // including the poll that delivered the key
};

// A key while a line of text is typed (the file-name prompt).
enum class TextKeyKind : std::uint8_t {
    text,  // `text` holds one character in UTF-8
    byte,  // `text` holds one byte from 0x80 up, as typed in a single-byte locale
    backspace,
    delete_key,
    left,
    right,
    home,
    end,
    insert,  // switches between inserting and typing over
    enter,
    escape,
    closed,
};

struct TextKey {
    TextKeyKind kind = TextKeyKind::closed;
    std::string text;
};

class Keyboard {
  public:
    virtual ~Keyboard() = default;
    // Up to max_polls polls in one blocking wait; the real keyboard paces a poll at about
    // a millisecond without burning CPU, a scripted one takes no time at all.
    virtual WaitResult wait(int max_polls) = 0;
    // Blocks for the next key of a typed line.
    virtual TextKey read_text_key() = 0;
    // The next key of a typed line when it has come already, without waiting and without
    // drawing, so that a paste is taken whole and the line drawn once. A keyboard that
    // cannot tell says nothing, and the line is drawn after every key.
    virtual std::optional<TextKey> ready_text_key() { return std::nullopt; }
    // True once the run must end; every later poll yields `closed`.
    virtual bool closed() const = 0;
};

// Outcome of a file or printer operation; the game shows only that it failed.
struct IoResult {
    bool ok = false;
    // Why it failed, which the tests name; never shown on the board.
    std::string reason;
    // The system's errno behind the failure, or 0 when it was refused for a reason of
    // the program's own; the files decide by it how else to go on.
    int system_error = 0;
};

class Files {
  public:
    virtual ~Files() = default;
    // Replaces `name` (relative to the working directory) with `bytes` as a whole:
    // on failure any earlier file of that name is left as it was.
    virtual IoResult replace_file(const std::string& name, std::string_view bytes) = 0;
    // Told what has been read of a file from its start, and whether that is all of it;
    // true once that is enough.
    using ReadEnough = std::function<bool(std::string_view start, bool whole)>;
    // Reads a regular file from its start in growing pieces, handing all that has been
    // read to `enough` after each, until it says that is enough, the file ends or
    // max_bytes have been read. A failure when the file cannot be read at all.
    virtual IoResult read_file(const std::string& name, std::size_t max_bytes,
                               const ReadEnough& enough) = 0;
};

class Printer {
  public:
    virtual ~Printer() = default;
    virtual IoResult print(std::string_view text) = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime now() = 0;
};

struct Console {
    TextScreen& screen;
    Keyboard& keyboard;
    Files& files;
    Printer& printer;
    Clock& clock;
    Random& random;
};
