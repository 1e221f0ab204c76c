// Editing one line of typed text in a fixed field of the text screen, as the file-name
// prompt does. The field never scrolls the screen: a line longer than the field scrolls
// inside it, and the terminal's own cursor (the caret) shows the editing point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/screen/text_screen.h"

// `cells` screen cells from `start` on, running on across row ends.
struct TextField {
    ScreenPoint start;
    int cells = 0;
};

class LineEditor {
  public:
    enum class Step { editing, entered, cancelled };

    explicit LineEditor(int max_chars) : max_chars_(max_chars) {}

    // Printable characters are inserted at the editing point (beyond max_chars they are
    // dropped), or type over the character there once Insert has switched to typing
    // over; Insert switches back. Backspace and Delete remove the character before or
    // under the point; Left, Right, Home and End move it; Enter ends the line wherever it
    // stands; Escape gives the line up. A byte of a single-byte locale is typed as it
    // is. Control characters and text that is not one UTF-8 character are ignored.
    Step apply(const TextKey& key);

    // The line as typed: its bytes are the bytes of the keys typed.
    std::string text() const;
    int length() const { return static_cast<int>(chars_.size()); }
    int cursor() const { return cursor_; }

    // Draws the part of the line that fits the field, blanks after it, and puts the
    // caret on the editing point. Characters code page 437 lacks show as a stand-in.
    void show(TextScreen& screen, const TextField& field);

  private:
    struct Char {
        std::string bytes;
        std::uint8_t glyph;
    };
    // Puts one character at the editing point and moves past it.
    void type(const Char& typed);

    std::vector<Char> chars_;
    int cursor_ = 0;
    int first_shown_ = 0;
    int max_chars_;
    bool overwrite_ = false;
};

// Reads one line in the field, starting empty. An empty string when the line was empty
// or given up; nothing when the keyboard closed. The caret is hidden again at the end.
std::optional<std::string> read_edited_line(Keyboard& keyboard, TextScreen& screen,
                                            const TextField& field, int max_chars);
