// Editing a typed line in a screen field that never scrolls the screen.
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/cp437.h"
#include "support/scripted_console.h"

namespace {

// The field of the file-name prompt: row 23 after a 15-character prompt, and row 24 up
// to column 70.
const TextField NAME_FIELD{{23, 16}, 135};

TextKey text(const char* utf8) {
    return {TextKeyKind::text, utf8};
}
TextKey key(TextKeyKind kind) {
    return {kind, {}};
}

// Makes one key of each byte, so it is for ASCII only; a character of several bytes must go
// through text() to stay in one key.
std::vector<TextKey> typed(const std::string& ascii) {
    std::vector<TextKey> keys;
    for (char c : ascii) keys.push_back({TextKeyKind::text, std::string(1, c)});
    return keys;
}

// Gives the keys to a fresh editor with room for 255 characters and returns the text. The result
// of each step is not looked at, so use it for keys that only edit.
std::string edited(const std::vector<TextKey>& keys) {
    LineEditor editor(255);
    for (const TextKey& k : keys) editor.apply(k);
    return editor.text();
}

// Joins key lists so that a case reads in typing order. The left list is taken by value and
// extended, so the caller's own list stays as it was.
std::vector<TextKey> operator+(std::vector<TextKey> a, const std::vector<TextKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LineEditor, EditingKeys) {
    using K = TextKeyKind;
    // Each case starts from an empty line in insert mode. In "GAXME" three lefts take the point
    // from 5 to 2, just before the X, and delete removes it. In "GAXE" two lefts reach the same
    // place, and typing over puts the M where the X was.
    const struct {
        const char* name;
        std::vector<TextKey> keys;
        std::string text;
    } cases[] = {
        {"plain typing", typed("GAME"), "GAME"},
        {"blanks, commas and quotes are kept", typed(" a, \"b\" "), " a, \"b\" "},
        {"backspace removes before the point",
         typed("GAMX") + std::vector{key(K::backspace)} + typed("E"), "GAME"},
        {"backspace at the start does nothing", std::vector{key(K::backspace)} + typed("A"), "A"},
        {"left then insert", typed("GME") + std::vector{key(K::left), key(K::left)} + typed("A"),
         "GAME"},
        {"delete removes under the point",
         typed("GAXME") + std::vector{key(K::left), key(K::left), key(K::left), key(K::delete_key)},
         "GAME"},
        {"delete at the end does nothing", typed("AB") + std::vector{key(K::delete_key)}, "AB"},
        {"home and end",
         typed("AME") + std::vector{key(K::home)} + typed("G") + std::vector{key(K::end)} +
             typed("S"),
         "GAMES"},
        {"left stops at the start, right at the end",
         typed("B") + std::vector{key(K::left), key(K::left)} + typed("A") +
             std::vector{key(K::right), key(K::right), key(K::right)} + typed("C"),
         "ABC"},
        {"UTF-8 characters count as one",
         std::vector{text("é")} + std::vector{key(K::backspace)} + typed("e"), "e"},
        {"control characters are ignored",
         typed("A\tB\x07") + std::vector{text("\x7F"), text("\xC2\x85")}, "AB"},
        {"Insert switches to typing over",
         typed("GAXE") + std::vector{key(K::left), key(K::left), key(K::insert)} + typed("M"),
         "GAME"},
        {"typing over at the end adds", typed("GA") + std::vector{key(K::insert)} + typed("ME"),
         "GAME"},
        {"Insert again switches back",
         typed("AME") + std::vector{key(K::home), key(K::insert), key(K::insert)} + typed("G"),
         "GAME"},
        {"bytes of a single-byte locale are kept as typed",
         typed("f") + std::vector{TextKey{K::byte, "\xFC"}} + typed("r"), "f\xFCr"},
        {"malformed UTF-8 is ignored",
         std::vector{text("\xC3"), text("\xC0\xAF"), text("\xED\xA0\x80"), text("ab"), text("")},
         ""},
    };
    for (const auto& c : cases) EXPECT_EQ(edited(c.keys), c.text) << c.name;
}

// Keys at the two ends of the line, on an empty line and at the length limit: the text
// and where the editing point stands afterwards.
TEST(LineEditor, KeysAtTheEdgesOfTheLine) {
    using K = TextKeyKind;
    // Turns a list of kinds into keys without text, for the editing keys that the cases mix with
    // typed letters.
    const auto keys = [](std::initializer_list<K> kinds) {
        std::vector<TextKey> v;
        for (K k : kinds) v.push_back(key(k));
        return v;
    };
    const struct {
        const char* name;
        int max_chars;
        std::vector<TextKey> keys;
        std::string text;
        // Where the editing point must end, counted in characters from 0. For "XAB" it is 1, just
        // after the inserted X; for "é€" it is 2, although the text takes five bytes.
        int cursor;
    } cases[] = {
        // At the start.
        {"backspace at the start keeps the line", 255, typed("AB") + keys({K::home, K::backspace}),
         "AB", 0},
        {"backspace at the start of an empty line", 255, keys({K::backspace}), "", 0},
        {"left at the start stays there", 255, typed("AB") + keys({K::home, K::left}) + typed("X"),
         "XAB", 1},
        {"delete at the start removes the first", 255, typed("AB") + keys({K::home, K::delete_key}),
         "B", 0},
        // At the end.
        {"delete at the end keeps the line", 255, typed("AB") + keys({K::delete_key}), "AB", 2},
        {"right at the end stays there", 255, typed("AB") + keys({K::right}) + typed("C"), "ABC",
         3},
        {"backspace at the end removes the last", 255, typed("ABC") + keys({K::backspace}), "AB",
         2},
        {"typing over at the end adds", 255, typed("AB") + keys({K::insert}) + typed("CD"), "ABCD",
         4},
        {"typing over the last character, then past it", 255,
         typed("ABC") + keys({K::left, K::insert}) + typed("XY"), "ABXY", 4},
        // An empty line.
        {"home and end on an empty line", 255,
         keys({K::home, K::end, K::home}) + typed("AB") + keys({K::home}) + typed("X"), "XAB", 1},
        {"end, delete and right on an empty line", 255,
         keys({K::end, K::delete_key, K::right, K::left}), "", 0},
        // The length limit.
        {"typing at the limit is dropped", 4, typed("ABCDE"), "ABCD", 4},
        {"inserting inside a full line is dropped", 4, typed("ABCD") + keys({K::home}) + typed("X"),
         "ABCD", 0},
        {"typing over inside a full line replaces", 4,
         typed("ABCD") + keys({K::home, K::insert}) + typed("XY"), "XYCD", 2},
        {"typing over at the end of a full line is dropped", 4,
         typed("ABCD") + keys({K::insert}) + typed("E"), "ABCD", 4},
        {"room made by backspace is filled again", 4,
         typed("ABCD") + keys({K::backspace}) + typed("XY"), "ABCX", 4},
        {"the limit counts characters, not bytes", 2, std::vector{text("é"), text("€"), text("e")},
         "é€", 2},
    };
    for (const auto& c : cases) {
        // A new editor for each case, so neither the text nor the typing-over mode carries over,
        // and each case can set its own limit.
        LineEditor editor(c.max_chars);
        for (const TextKey& k : c.keys) editor.apply(k);
        EXPECT_EQ(editor.text(), c.text) << c.name;
        EXPECT_EQ(editor.cursor(), c.cursor) << c.name;
    }
}

TEST(LineEditor, StopsAt255Characters) {
    LineEditor editor(255);
    // One-byte and two-byte characters alternate, so a limit counted in bytes would stop well
    // before 255 characters. The last 45 keys must be dropped.
    for (int i = 0; i < 300; ++i) editor.apply(text(i % 2 ? "é" : "a"));
    EXPECT_EQ(editor.length(), 255);
    editor.apply(key(TextKeyKind::backspace));
    // The backspace makes room for just one character, so the z is taken as the last one and the
    // length is 255 again.
    editor.apply(text("z"));
    EXPECT_EQ(editor.text().back(), 'z');
    EXPECT_EQ(editor.length(), 255);
}

TEST(LineEditor, EnterEndsAnywhereAndEscapeGivesUp) {
    LineEditor editor(255);
    for (const TextKey& k : typed("GAME")) EXPECT_EQ(editor.apply(k), LineEditor::Step::editing);
    editor.apply(key(TextKeyKind::home));
    // Enter is pressed with the point at the start, and the text must still be whole: the line
    // does not end at the point. The editor goes on taking keys afterwards, which lets the same
    // one be tried with Escape.
    EXPECT_EQ(editor.apply(key(TextKeyKind::enter)), LineEditor::Step::entered);
    EXPECT_EQ(editor.text(), "GAME");
    EXPECT_EQ(editor.apply(key(TextKeyKind::escape)), LineEditor::Step::cancelled);
}

TEST(LineEditor, EchoAndCaretStayInTheField) {
    TextScreen screen;
    // The field has 65 cells on row 23, columns 16 to 80, and 70 on row 24. Column 71 is therefore
    // the first cell past its end, and text put there shows whether drawing the field goes too
    // far.
    screen.locate(24, 71);
    screen.write("keep");
    LineEditor editor(255);
    // Drawn while still empty: the caret must stand on the first cell of the field.
    editor.show(screen, NAME_FIELD);
    EXPECT_EQ(screen.caret(), (ScreenPoint{23, 16}));
    for (const TextKey& k : typed("AB")) editor.apply(k);
    editor.apply(text("€"));  // not in code page 437
    editor.apply(text("é"));
    editor.show(screen, NAME_FIELD);
    // The row is read as code page 437 bytes, one for each cell: é is 82 hex, and the euro sign,
    // which the page lacks, shows as a question mark. Offset 15 is column 16.
    EXPECT_EQ(screen.row_bytes(23).substr(15, 5), "AB?\x82 ");
    // Four characters after column 16 put the caret on column 20, so each takes one cell, whatever
    // its length in UTF-8.
    EXPECT_EQ(screen.caret(), (ScreenPoint{23, 20}));
    editor.apply(key(TextKeyKind::home));
    editor.show(screen, NAME_FIELD);
    EXPECT_EQ(screen.caret(), (ScreenPoint{23, 16}));
    EXPECT_EQ(screen.row_bytes(24).substr(70, 4), "keep");
}

TEST(LineEditor, LongLineScrollsInsideTheField) {
    TextScreen screen;
    screen.locate(1, 1);
    screen.write("top row");
    LineEditor editor(255);
    // 200 characters: more than the 135 cells, so the start scrolls out to the left.
    std::string all;
    for (int i = 0; i < 200; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        all += c;
        editor.apply({TextKeyKind::text, std::string(1, c)});
        // Drawn after each key, as when someone types, so the field has to scroll one character at
        // a time once the line outgrows it.
        editor.show(screen, NAME_FIELD);
    }
    // The end of the line fills the field; the caret rests on the last cell, after it.
    const std::string shown = screen.row_bytes(23).substr(15) + screen.row_bytes(24).substr(0, 70);
    // The caret needs a cell of its own after the text, which leaves 134 of the 135 for
    // characters. Those shown run from index 66 to 199, and a blank follows.
    EXPECT_EQ(shown, all.substr(200 - 134) + " ");
    EXPECT_EQ(screen.caret(), (ScreenPoint{24, 70}));
    EXPECT_EQ(screen.row_bytes(24).substr(70), std::string(10, ' '));
    EXPECT_EQ(screen.row_bytes(1).substr(0, 7), "top row") << "the screen scrolled";

    // Home shows the start again; End the end.
    editor.apply(key(TextKeyKind::home));
    editor.show(screen, NAME_FIELD);
    // After Home the first 65 characters fill the part of the field on row 23, so nothing is
    // hidden on the left any more.
    EXPECT_EQ(screen.row_bytes(23).substr(15), all.substr(0, 65));
    EXPECT_EQ(screen.caret(), (ScreenPoint{23, 16}));
    editor.apply(key(TextKeyKind::end));
    editor.show(screen, NAME_FIELD);
    EXPECT_EQ(screen.caret(), (ScreenPoint{24, 70}));

    // Deleting from the end brings hidden characters back instead of leaving blanks.
    for (int i = 0; i < 100; ++i) editor.apply(key(TextKeyKind::backspace));
    editor.show(screen, NAME_FIELD);
    const std::string after = screen.row_bytes(23).substr(15) + screen.row_bytes(24).substr(0, 70);
    // The remaining 100 characters fit, so all of them show, with 35 blanks behind. Had the view
    // stayed at index 66, only 34 would be seen.
    EXPECT_EQ(after, all.substr(0, 100) + std::string(35, ' '));
    EXPECT_EQ(screen.row_bytes(1).substr(0, 7), "top row");
}

TEST(ReadEditedLine, ReturnsTheLineAndHidesTheCaret) {
    ScriptedConsole sc;
    sc.keyboard.keys("GAMX<bs>E<enter>");
    // The backspace takes the X away before the E is typed, so the returned line is the edited one
    // and not the keys as they came.
    EXPECT_EQ(read_edited_line(sc.keyboard, sc.screen, NAME_FIELD, 255), "GAME");
    EXPECT_EQ(sc.screen.caret(), std::nullopt);
    sc.keyboard.keys("AB<esc>");
    // Escape gives an empty line, the same result as Enter with nothing typed, so a caller can
    // treat both as a cancelled name.
    EXPECT_EQ(read_edited_line(sc.keyboard, sc.screen, NAME_FIELD, 255), "");
    // Keys used up: the keyboard closed while the line was typed.
    EXPECT_EQ(read_edited_line(sc.keyboard, sc.screen, NAME_FIELD, 255), std::nullopt);
    EXPECT_EQ(sc.screen.caret(), std::nullopt);
}

// A paste of `length` letters that has come whole, then Enter after a pause. A real
// keyboard draws the screen before each read_text_key; this one counts those moments and
// keeps what the name's field showed at the last.
class PastingKeyboard final : public Keyboard {
  public:
    PastingKeyboard(const TextScreen& screen, long length) : screen_(screen), left_(length) {}

    WaitResult wait(int) override { return {{KeyKind::closed, 0}, 1}; }
    TextKey read_text_key() override {
        ++draws;
        shown = screen_.row_bytes(23).substr(15) + screen_.row_bytes(24).substr(0, 70);
        caret = screen_.caret();
        return next();
    }
    std::optional<TextKey> ready_text_key() override {
        if (left_ == 0) return std::nullopt;
        return next();
    }
    bool closed() const override { return false; }

    static char letter(long i) { return static_cast<char>('a' + i % 26); }

    long draws = 0;
    std::string shown;
    std::optional<ScreenPoint> caret;

  private:
    TextKey next() {
        if (left_ == 0) return key(TextKeyKind::enter);
        --left_;
        return {TextKeyKind::text, std::string(1, letter(sent_++))};
    }

    const TextScreen& screen_;
    long left_;
    long sent_ = 0;
};

// A paste of any length costs what its bytes cost: the line keeps its first 255
// characters and is drawn once the paste has been taken, not once per key (ten million
// drawings of the field would take minutes).
TEST(ReadEditedLine, APasteOfTenMillionCharactersIsTakenWholeAndDrawnRarely) {
    const long length = 10'000'000;
    std::string first;
    for (long i = 0; i < 255; ++i) first += PastingKeyboard::letter(i);
    TextScreen screen;
    PastingKeyboard keyboard(screen, length);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read_edited_line(keyboard, screen, NAME_FIELD, 255), first);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    // Drawn at the start, now and then while the paste streams in, and once it is in.
    EXPECT_LE(keyboard.draws, 2 + length / 1000);
    // What was drawn before Enter: the end of the name, the caret after it.
    EXPECT_EQ(keyboard.shown, first.substr(255 - 134) + " ");
    EXPECT_EQ(keyboard.caret, (ScreenPoint{24, 70}));
}

}  // namespace
