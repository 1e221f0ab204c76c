// Turns the bytes a terminal sends into whole keys, the way a terminal emulator reads its
// own input: a control sequence is always taken whole, known or not, so no byte of an
// unknown key is ever seen as a typed character. Plain logic: the terminal feeds it what
// it reads and tells it when the escape delay has passed; tests and the fuzzer do the
// same without a terminal.
//
// The sequences it reads whole:
//   CSI      Escape [  parameter bytes 30-3F, intermediate bytes 20-2F, one final 40-7E
//   SS3      Escape O  parameter bytes 30-3F (a modified key), one final 40-7E
//   console  Escape [ [ and one final (the Linux console's F1-F5)
// Escape followed at once by a whole key (a character, a control byte such as CR, Tab or
// DEL, Escape itself, or a whole sequence, itself Escape-prefixed or not) is that key
// with Alt: one key the game ignores. A lone Escape, once the delay has passed, is Escape.
//
// A bracketed paste (Escape [ 200 ~ ... Escape [ 201 ~) is its opening sequence, one
// ignored key, then its text as pasted characters, however long; the closing sequence
// gives no key. A paste whose closing sequence does not come ends when the terminal says
// so (a time without bytes), and what follows is read as typed keys again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys/terminal_key.h"

class KeyDecoder {
  public:
    // In a UTF-8 locale characters are decoded from UTF-8 and any byte that is not part
    // of a well-formed character is one ignored key; otherwise every byte from 0x80 up is
    // a key of its own, kept as typed.
    explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

    // A terminal's own sequence for a key, as its terminal database names it. It counts
    // only where the standard forms give the sequence no meaning, so that every key means
    // the same under every TERM, and only when it is one whole control sequence.
    void add_key(std::string_view sequence, SpecialKey key);

    void feed(std::string_view bytes);
    // As feed, for bytes that came after the escape delay of those held had passed,
    // though nobody told the decoder (the game was busy): what is held is resolved on its
    // own, as if the delay had been seen, and never joined with these.
    void feed_after_delay(std::string_view bytes);
    // The next whole key, or nothing until more bytes come or the escape delay passes.
    std::optional<TerminalKey> take();
    // True while bytes wait for the rest of their key (once take has given nothing). Inside
    // a paste the escape delay means nothing: the rest of its closing sequence may come
    // late over a slow link, and nothing else waits there.
    bool waiting() const { return start_ < pending_.size() && !pasting_; }
    // The escape delay has passed with no more bytes: what is held is all there is, and
    // take resolves it (a lone Escape is Escape, a cut sequence one ignored key).
    void time_passed() { expired_ = true; }
    // Forgets every byte held, as if none had come.
    void discard() {
        pending_.clear();
        start_ = 0;
        held_end_ = std::string::npos;
        expired_ = skipping_ = pasting_ = false;
    }
    // Inside a paste, until its closing sequence.
    bool pasting() const { return pasting_; }
    // The paste's closing sequence is not coming: what follows is keys again, and what
    // is held of a closing sequence begun is one ignored key.
    void paste_timed_out() {
        pasting_ = false;
        expired_ = true;
    }

  private:
    struct Parsed {
        std::size_t length = 0;  // 0: not whole yet
        TerminalKey key;
        bool overlong = false;  // a control sequence too long to hold; the rest is skipped
    };
    Parsed parse(std::string_view bytes) const;
    Parsed parse_escape(std::string_view bytes) const;
    Parsed parse_sequence(std::string_view bytes) const;
    Parsed parse_utf8(std::string_view bytes) const;
    Parsed parse_character(std::string_view bytes) const;
    Parsed parse_pasted(std::string_view bytes) const;
    TerminalKey sequence_key(std::string_view sequence) const;
    bool skip_overlong_byte();

    bool utf8_;
    std::string pending_;
    std::size_t start_ = 0;
    // Where the bytes end whose escape delay has passed already; npos when there are none.
    std::size_t held_end_ = std::string::npos;
    bool expired_ = false;
    bool skipping_ = false;
    bool pasting_ = false;
    std::vector<std::pair<std::string, SpecialKey>> terminal_keys_;
};
