#include "ui/line_editor.h"

#include <algorithm>
#include <cassert>

#include "platform/screen/cp437.h"
#include "platform/screen/utf8.h"

namespace {

// The code point of a text that is exactly one well-formed UTF-8 character.
std::optional<char32_t> single_code_point(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const Utf8Char c = decode_utf8(text);
    // The length test rejects longer text: "ab" decodes to one character of length 1, but its size
    // is 2.
    if (c.status != Utf8Char::Status::whole || c.length != text.size()) return std::nullopt;
    return c.code_point;
}

bool printable(char32_t cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
}

// Keys taken at most before the line is drawn again.
constexpr int KEYS_PER_DRAW = 4096;

ScreenPoint field_cell(const TextField& field, int i) {
    return screen_point(screen_index(field.start) + i);
}

}  // namespace

LineEditor::Step LineEditor::apply(const TextKey& key) {
    switch (key.kind) {
        case TextKeyKind::text: {
            const auto cp = single_code_point(key.text);
            if (cp && printable(*cp)) type(Char{key.text, cp437_from_unicode(*cp)});
            break;
        }
        case TextKeyKind::byte:
            // Whatever the byte means in the locale, the name gets it as typed; it shows
            // as the Latin-1 letter of that byte.
            if (key.text.size() == 1)
                type(Char{key.text, cp437_from_unicode(static_cast<unsigned char>(key.text[0]))});
            break;
        case TextKeyKind::insert:
            overwrite_ = !overwrite_;
            break;
        case TextKeyKind::backspace:
            // The cursor steps back before the erase: at 3 it becomes 2, and character 2 is
            // removed.
            if (cursor_ > 0) chars_.erase(chars_.begin() + --cursor_);
            break;
        case TextKeyKind::delete_key:
            if (cursor_ < length()) chars_.erase(chars_.begin() + cursor_);
            break;
        case TextKeyKind::left:
            cursor_ = std::max(0, cursor_ - 1);
            break;
        case TextKeyKind::right:
            cursor_ = std::min(length(), cursor_ + 1);
            break;
        case TextKeyKind::home:
            cursor_ = 0;
            break;
        case TextKeyKind::end:
            cursor_ = length();
            break;
        case TextKeyKind::enter:
            return Step::entered;
        case TextKeyKind::escape:
            return Step::cancelled;
        case TextKeyKind::closed:
            return Step::cancelled;
    }
    return Step::editing;
}

void LineEditor::type(const Char& typed) {
    // Overwriting keeps the length, so it works even in a full line. At the end of the line there
    // is nothing to replace, so typing over falls through to insertion and its limit.
    if (overwrite_ && cursor_ < length())
        chars_[cursor_] = typed;
    else if (length() < max_chars_)
        chars_.insert(chars_.begin() + cursor_, typed);
    else
        return;
    ++cursor_;
}

std::string LineEditor::text() const {
    std::string all;
    for (const Char& c : chars_) all += c.bytes;
    return all;
}

void LineEditor::show(TextScreen& screen, const TextField& field) {
    assert(field.cells > 0);
    assert(field_cell(field, field.cells - 1).row < SCREEN_ROWS);
    // Scroll as little as possible: keep the editing point in the field, and leave no
    // blank tail while characters are hidden on the left.
    first_shown_ = std::min(first_shown_, std::max(0, length() - field.cells + 1));
    // One cell is kept for the caret after the last character. With 10 characters, 8 cells and the
    // cursor at 10, the first shown index becomes 3: characters 3 to 9 fill seven cells and the
    // caret takes the eighth.
    first_shown_ = std::clamp(first_shown_, cursor_ - field.cells + 1, cursor_);
    for (int i = 0; i < field.cells; ++i) {
        const ScreenPoint p = field_cell(field, i);
        const int k = first_shown_ + i;
        // Each cell is placed on its own, so nothing wraps or scrolls past the field.
        screen.locate(p.row, p.col);
        const char glyph = k < length() ? static_cast<char>(chars_[k].glyph) : ' ';
        screen.write(std::string_view(&glyph, 1));
    }
    const ScreenPoint caret = field_cell(field, cursor_ - first_shown_);
    screen.show_caret(caret.row, caret.col);
}

std::optional<std::string> read_edited_line(Keyboard& keyboard, TextScreen& screen,
                                            const TextField& field, int max_chars) {
    LineEditor editor(max_chars);
    editor.show(screen, field);
    for (;;) {
        TextKey key = keyboard.read_text_key();
        // Every key that has come meanwhile (a paste, fast typing) is taken before the
        // line is drawn again, so a paste of any length costs what its bytes cost; a
        // stream that never pauses is still drawn now and then.
        for (int taken = 1;; ++taken) {
            if (key.kind == TextKeyKind::closed) {
                screen.hide_caret();
                return std::nullopt;
            }
            const LineEditor::Step step = editor.apply(key);
            if (step != LineEditor::Step::editing) {
                screen.hide_caret();
                return step == LineEditor::Step::entered ? editor.text() : std::string();
            }
            std::optional<TextKey> next;
            if (taken == KEYS_PER_DRAW || !(next = keyboard.ready_text_key())) break;
            key = std::move(*next);
        }
        editor.show(screen, field);
    }
}
