// The bytes a terminal sends, and the keys the game and the line editor get from them.
#include "platform/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/key_map.h"

namespace {

// Between two arrivals: the escape delay passes with nothing more.
const std::string PAUSE = "<pause>";
// Between two arrivals: the time a paste's end is waited for passes with nothing more.
const std::string PASTE_OVER = "<paste over>";
// Before an arrival: it came after the escape delay of what was held had passed, unseen.
const std::string LATE = "<late>";

const Key UP = extended_key(EXTENDED_UP), DOWN = extended_key(EXTENDED_DOWN);
const Key LEFT = extended_key(EXTENDED_LEFT), RIGHT = extended_key(EXTENDED_RIGHT);
// The game ignores the editing keys; only the line editor tells them apart.
const Key OTHER = extended_key(EXTENDED_OTHER), HOME = OTHER, END = OTHER, DEL = OTHER;
// ESC is a character key with code 27, while an Alt combination comes out as OTHER, so the game's
// list alone tells a lone Escape from an Escape that was joined to what followed.
const Key ENTER = character_key(ENTER_CODE), ESC = character_key(27);

// The cast matters for bytes from 0x80 up: where char is signed, '\x82' is -126, and going through
// uint8_t makes it 130, the code the game's é is compared with.
Key ch(char c) {
    return character_key(static_cast<std::uint8_t>(c));
}

// A line editor's key as text: what it types, or its name in angle brackets.
std::string shown(const TextKey& key) {
    // There is no default, so a kind not listed here can draw a compiler warning. A byte key's
    // text is a raw byte, not UTF-8, and goes into the result as it is.
    switch (key.kind) {
        case TextKeyKind::text:
        case TextKeyKind::byte:
            return key.text;
        case TextKeyKind::backspace:
            return "<bs>";
        case TextKeyKind::delete_key:
            return "<del>";
        case TextKeyKind::left:
            return "<left>";
        case TextKeyKind::right:
            return "<right>";
        case TextKeyKind::home:
            return "<home>";
        case TextKeyKind::end:
            return "<end>";
        case TextKeyKind::insert:
            return "<ins>";
        case TextKeyKind::enter:
            return "<enter>";
        case TextKeyKind::escape:
            return "<esc>";
        case TextKeyKind::closed:
            break;
    }
    return "<closed>";
}

// Two readings of one stream of keys. Their lengths need not agree: Up adds a game key and no
// text, and a paste adds one game key and a run of text.
struct Decoded {
    std::vector<Key> game;
    std::string text;  // the line editor's keys, shown; keys it has no use for leave nothing
};

// Feeds each arrival and takes every whole key after it; the escape delay passes at each
// PAUSE and after the last arrival.
Decoded decode(const std::vector<std::string>& arrivals, bool utf8 = true) {
    // Each call has a decoder of its own, so bytes held or a paste left open by one case can't
    // reach the next.
    KeyDecoder decoder(utf8);
    Decoded out;
    // Drains the decoder until take() has no whole key left; what it still holds then is
    // unfinished. Each key is put to both game_key and text_key. A key that is none for the game
    // adds no entry to the list, but its text is still recorded.
    const auto take_all = [&] {
        while (const std::optional<TerminalKey> key = decoder.take()) {
            if (const Key game = game_key(*key); game.kind != KeyKind::none)
                out.game.push_back(game);
            if (const std::optional<TextKey> text = text_key(*key)) out.text += shown(*text);
        }
    };
    for (const std::string& bytes : arrivals) {
        // The markers are told from real bytes by their text alone, so an arrival that equals
        // "<pause>" or begins with "<late>" can't be used as terminal input in a case.
        if (bytes == PAUSE)
            decoder.time_passed();
        else if (bytes == PASTE_OVER)
            decoder.paste_timed_out();
        else if (bytes.starts_with(LATE))
            decoder.feed_after_delay(bytes.substr(LATE.size()));
        else
            decoder.feed(bytes);
        // Taking after each arrival, not once at the end, means that the next arrival meets only
        // bytes that could not yet be a key. That is what makes a split sequence a test of
        // holding: after "\x1B" nothing comes out, and a "q" in time then turns it into one Alt
        // key.
        take_all();
    }
    // A lone Escape at the end is still held here, since more bytes could make it Alt or an arrow.
    // Only the passing delay turns it into ESC, so the keys have to be taken once more.
    decoder.time_passed();
    take_all();
    // Once the delay has passed, nothing may stay held. An open paste with no bytes pending does
    // not count as waiting: the case that sends just "\x1B[200~" passes this check too.
    EXPECT_FALSE(decoder.waiting());
    return out;
}

// Filled by position, so the order of the fields matters to every table below. The last field may
// be left out; false there makes the decoder read single bytes, not UTF-8.
struct Case {
    const char* name;
    std::vector<std::string> arrivals;
    std::vector<Key> game;
    std::string text;
    bool utf8 = true;
};

// Both checks go on after a mismatch, so one run shows every failing case by name, and whether the
// game's reading, the editor's or both went wrong.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Decoded got = decode(c.arrivals, c.utf8);
        EXPECT_EQ(got.game, c.game) << c.name;
        EXPECT_EQ(got.text, c.text) << c.name;
    }
}

}  // namespace

// Printing a Key in a failure message.
void PrintTo(const Key& key, std::ostream* os) {
    *os << (key.kind == KeyKind::extended ? "scan " : "char ") << static_cast<int>(key.code);
}

namespace {

TEST(KeyDecoder, TypedCharactersAndEscape) {
    // The two readings differ on purpose: the bytes C3 A9 are é, which the game gets as 0x82, its
    // code page 437 byte, while the editor keeps the UTF-8. DEL is code 127 for the game but a
    // backspace for the editor, and Ctrl-S is a game key that types nothing.
    check({
        {"letter", {"q"}, {ch('q')}, "q"},
        {"carriage return", {"\r"}, {ENTER}, "<enter>"},
        {"DEL byte", {"\x7F"}, {ch(127)}, "<bs>"},
        {"Ctrl-S and Ctrl-Q are keys like any other", {"\x13\x11"}, {ch(0x13), ch(0x11)}, ""},
        {"UTF-8 letter", {"\xC3\xA9"}, {ch('\x82')}, "é"},
        {"UTF-8 letter over two reads", {"\xC3", "\xA9"}, {ch('\x82')}, "é"},
        {"lone Escape", {"\x1B"}, {ESC}, "<esc>"},
        {"Escape, later an arrow", {"\x1B", PAUSE, "\x1B[C"}, {ESC, RIGHT}, "<esc><right>"},
        {"two Escapes at once are Alt-Escape", {"\x1B\x1B"}, {OTHER}, ""},
        {"two Escapes apart", {"\x1B", PAUSE, "\x1B"}, {ESC, ESC}, "<esc><esc>"},
        {"Alt-Escape, then a letter", {"\x1B\x1Bq"}, {OTHER, ch('q')}, "q"},
        {"Alt-q", {"\x1Bq"}, {OTHER}, ""},
        {"Alt-M", {"\x1BM"}, {OTHER}, ""},
        {"Alt with a UTF-8 letter", {"\x1B\xC3\xA9"}, {OTHER}, ""},
        {"Alt-[ alone", {"\x1B["}, {OTHER}, ""},
        {"Alt-O alone", {"\x1BO"}, {OTHER}, ""},
    });
}

// Bytes that came after the escape delay of those held had passed, while nobody looked:
// what was held is resolved on its own, and the late bytes are keys of their own.
TEST(KeyDecoder, BytesAfterTheDelayNeverJoinThoseHeld) {
    // In the cut sequence, "\x1B[" is held, the late arrival first settles it as Alt-[, one OTHER,
    // and "A" is then a letter; in time, the same bytes would be Up. A paste is the exception: its
    // closing sequence may be split by the delay, so "\x1B" and a late "[201~" still end it and q
    // is typed.
    check({
        {"Escape, then a letter in time, is Alt", {"\x1B", "q"}, {OTHER}, ""},
        {"Escape, then a letter late", {"\x1B", LATE + "q"}, {ESC, ch('q')}, "<esc>q"},
        {"Escape, then an arrow late", {"\x1B", LATE + "\x1B[A"}, {ESC, UP}, "<esc>"},
        {"a cut sequence, then its end late", {"\x1B[", LATE + "A"}, {OTHER, ch('A')}, "A"},
        {"two late arrivals",
         {"\x1B", LATE + "\x1B", LATE + "q"},
         {ESC, ESC, ch('q')},
         "<esc><esc>q"},
        {"late with nothing held", {"a", LATE + "\x1BOA"}, {ch('a'), UP}, "a"},
        {"late, then in time", {"\x1B", LATE + "\x1B", "q"}, {ESC, OTHER}, "<esc>"},
        {"inside a paste", {"\x1B[200~a\x1B", LATE + "[201~q"}, {OTHER, ch('q')}, "aq"},
    });
}

// What terminals send for a key with Alt: Escape, then the key's own bytes. Each is one
// key whether it comes in one read or two, cut after the first Escape.
TEST(KeyDecoder, EscapeBeforeAWholeKeyIsThatKeyWithAlt) {
    struct Alt {
        const char* name;
        // The bytes the key sends without Alt; the loop below puts the extra Escape in front.
        std::string key;
    };
    const Alt alts[] = {
        {"Enter", "\r"},
        {"Escape", "\x1B"},
        {"Ctrl-J", "\n"},
        {"Tab", "\t"},
        {"Backspace", "\x7F"},
        {"Ctrl-H", "\x08"},
        {"Ctrl-L", "\x0C"},
        {"Up, CSI", "\x1B[A"},
        {"Down, SS3", "\x1BOB"},
        {"keypad Enter", "\x1BOM"},
        {"F1, CSI", "\x1B[11~"},
        {"F5", "\x1B[15~"},
        {"Delete", "\x1B[3~"},
        {"Ctrl-Up", "\x1B[1;5A"},
        {"Linux console F1", "\x1B[[A"},
        {"an unknown sequence", "\x1B[99z"},
    };
    for (const Alt& alt : alts) {
        // For Up the three cases feed "\x1B\x1B[Aq" whole, then cut after one byte, then cut after
        // two. The last cut leaves two Escapes held, which only the next byte can settle: "[" goes
        // on to Alt-Up, while "q" shows that they were Alt-Escape. For a one-byte key such as
        // Enter, substr(2) starts at the string's end and gives an empty arrival, which must
        // change nothing.
        const std::string bytes = "\x1B" + alt.key;
        // A letter after it shows that nothing of the key was left over.
        check({
            {alt.name, {bytes + "q"}, {OTHER, ch('q')}, "q"},
            {alt.name, {"\x1B", bytes.substr(1) + "q"}, {OTHER, ch('q')}, "q"},
            {alt.name, {bytes.substr(0, 2), bytes.substr(2), "q"}, {OTHER, ch('q')}, "q"},
        });
    }
    // A sequence cut by the delay or grown too long still counts as one ignored key. None of its
    // digits, nor the final A of the long one, may come out as typed text.
    check({
        {"Alt-Up cut short by the delay", {"\x1B\x1B[1;", PAUSE, "q"}, {OTHER, ch('q')}, "q"},
        {"Alt with a sequence too long to hold",
         {"\x1B\x1B[" + std::string(100, '1') + "Aq"},
         {OTHER, ch('q')},
         "q"},
        {"Escape, a pause, then Alt-Up", {"\x1B", PAUSE, "\x1B\x1B[A"}, {ESC, OTHER}, "<esc>"},
    });
}

// A pasted block is one ignored key for the game; a typed line gets its printable text,
// and no line end, Escape or Backspace in it acts.
TEST(KeyDecoder, BracketedPasteIsOneKeyAndText) {
    const std::string start = "\x1B[200~", end = "\x1B[201~";
    // Carriage return, Escape, DEL and tab are dropped one by one, not as sequences. The arrow at
    // the end loses just its Escape, so its "[A" stays as text and the result is "quitsave é[A".
    const std::string prose = "quit\r\x1B\x7F\tsave é\x1B[A";
    std::string arrows, arrows_text;
    // Makes 6000 pasted bytes in one arrival, which must come out as 4000 characters of text and a
    // single game key, with the real Up after them still acting.
    for (int i = 0; i < 2000; ++i) {
        arrows += "\x1B[B";
        arrows_text += "[B";
    }
    // A pause alone never ends a paste: after "\x1B[20" and a pause, "1~" still closes it. The
    // time-out does end it, and a closing sequence begun by then becomes an ignored key of its
    // own, hence the second OTHER before q in that case.
    check({
        {"prose", {start + prose + end + "m"}, {OTHER, ch('m')}, "quitsave é[Am"},
        {"prose, byte by byte",
         [&] {
             // One byte per arrival also splits é between two reads and both paste markers over
             // six, so nothing in the block reaches the decoder whole.
             std::vector<std::string> reads;
             for (const char c : start + prose + end + "m") reads.emplace_back(1, c);
             return reads;
         }(),
         {OTHER, ch('m')},
         "quitsave é[Am"},
        {"thousands of arrows", {start + arrows + end, "\x1B[A"}, {OTHER, UP}, arrows_text},
        {"the closing sequence cut by a pause",
         {start + "ab\x1B[20", PAUSE, "1~c"},
         {OTHER, ch('c')},
         "abc"},
        {"an Escape pasted after a pause", {start + "a\x1B", PAUSE, "b" + end}, {OTHER}, "ab"},
        {"a paste opening inside a paste",
         {start + "a" + start + "b" + end + "q"},
         {OTHER, ch('q')},
         "a[200~bq"},
        {"the closing sequence alone", {end + "q"}, {OTHER, ch('q')}, "q"},
        {"no closing sequence: keys again once the paste is over",
         {start + "ab", PAUSE, "c", PASTE_OVER, "q\x1B"},
         {OTHER, ch('q'), ESC},
         "abcq<esc>"},
        {"a closing sequence begun when the paste is over",
         {start + "ab\x1B[20", PASTE_OVER, "q"},
         {OTHER, OTHER, ch('q')},
         "abq"},
        {"C locale: pasted bytes as typed", {start + "f\xFCr\r" + end}, {OTHER}, "f\xFCr", false},
    });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
    // HOME, END and DEL are the same value as OTHER, so only the text column proves that these
    // keys are told apart. A parameter of 1 is a plain arrow, but a modifier such as the 5 in
    // "1;5C" makes it an ignored key that must not move the editor's cursor.
    check({
        {"arrows, CSI", {"\x1B[A\x1B[B\x1B[C\x1B[D"}, {UP, DOWN, RIGHT, LEFT}, "<right><left>"},
        {"arrows, SS3", {"\x1BOA\x1BOB\x1BOC\x1BOD"}, {UP, DOWN, RIGHT, LEFT}, "<right><left>"},
        {"arrow with parameter 1", {"\x1B[1C"}, {RIGHT}, "<right>"},
        {"Home, all forms",
         {"\x1B[1~\x1B[7~\x1B[H\x1BOH"},
         {HOME, HOME, HOME, HOME},
         "<home><home><home><home>"},
        {"End, all forms",
         {"\x1B[4~\x1B[8~\x1B[F\x1BOF"},
         {END, END, END, END},
         "<end><end><end><end>"},
        {"Insert", {"\x1B[2~"}, {OTHER}, "<ins>"},
        {"Delete", {"\x1B[3~"}, {DEL}, "<del>"},
        {"Page Up and Down", {"\x1B[5~\x1B[6~"}, {OTHER, OTHER}, ""},
        {"Ctrl-Right", {"\x1B[1;5C"}, {OTHER}, ""},
        {"Shift-Up", {"\x1B[1;2A"}, {OTHER}, ""},
        {"Alt-Left", {"\x1B[1;3D"}, {OTHER}, ""},
        {"Ctrl-Right, older SS3 form", {"\x1BO5C"}, {OTHER}, ""},
        {"Ctrl-Delete", {"\x1B[3;5~"}, {OTHER}, ""},
        {"Ctrl-End", {"\x1B[1;5F"}, {OTHER}, ""},
        {"rxvt Shift-Up and Ctrl-Up", {"\x1B[a\x1BOa"}, {OTHER, OTHER}, ""},
        {"rxvt Shift-Insert", {"\x1B[2$"}, {OTHER}, ""},
        {"rxvt Ctrl-Page Up", {"\x1B[5^"}, {OTHER}, ""},
        // rxvt's finals $ and ^ end the key, so what follows in the same read acts.
        {"rxvt Shift-Insert, then a letter", {"\x1B[2$q"}, {OTHER, ch('q')}, "q"},
        {"rxvt Shift-Delete, then an arrow", {"\x1B[3$\x1B[B"}, {OTHER, DOWN}, ""},
        {"rxvt Shift-Home over two reads, then Enter",
         {"\x1B[7", "$\r"},
         {OTHER, ENTER},
         "<enter>"},
        {"rxvt Ctrl-Page Down, then a letter", {"\x1B[6^m"}, {OTHER, ch('m')}, "m"},
        {"Shift-Tab", {"\x1B[Z"}, {OTHER}, ""},
    });
}

TEST(KeyDecoder, FunctionKeysAndTheKeypad) {
    // Function keys reach the game as digits but type nothing, while keypad digits do both:
    // "\x1BOP" and "\x1BOq" are each '1' for the game, and only the second leaves text. The
    // keypad's final byte less 0x40 is its character: q is 0x71, giving 0x31 or '1', k gives '+',
    // and M gives 13, Enter. X for '=' does not follow this.
    check({
        {"F1-F4, SS3", {"\x1BOP\x1BOQ\x1BOR\x1BOS"}, {ch('1'), ch('2'), ch('3'), ch('4')}, ""},
        {"F1-F5, CSI",
         {"\x1B[11~\x1B[12~\x1B[13~\x1B[14~\x1B[15~"},
         {ch('1'), ch('2'), ch('3'), ch('4'), ch('5')},
         ""},
        {"F1-F5, Linux console",
         {"\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E"},
         {ch('1'), ch('2'), ch('3'), ch('4'), ch('5')},
         ""},
        {"F6, F11, F12", {"\x1B[17~\x1B[23~\x1B[24~"}, {OTHER, OTHER, OTHER}, ""},
        {"Shift-F1", {"\x1B[1;2P"}, {OTHER}, ""},
        {"Shift-F5", {"\x1B[15;2~"}, {OTHER}, ""},
        {"keypad digits",
         {"\x1BOp\x1BOq\x1BOr\x1BOs\x1BOy"},
         {ch('0'), ch('1'), ch('2'), ch('3'), ch('9')},
         "01239"},
        {"keypad Enter", {"\x1BOM"}, {ENTER}, "<enter>"},
        {"keypad operators",
         {"\x1BOk\x1BOm\x1BOj\x1BOo\x1BOn\x1BOl\x1BOX"},
         {ch('+'), ch('-'), ch('*'), ch('/'), ch('.'), ch(','), ch('=')},
         "+-*/.,="},
        {"keypad 5 without NumLock", {"\x1BOE\x1B[E\x1B[G"}, {OTHER, OTHER, OTHER}, ""},
    });
}

TEST(KeyDecoder, UnknownSplitAndBrokenSequences) {
    // A byte that cuts a sequence short is not lost with it: "\x1B[12\r" gives one OTHER for the
    // broken part, then Enter. An overlong sequence is swallowed up to its final byte, even when
    // its 80 parameter bytes come over several reads, so only the q after it is typed.
    check({
        {"unknown CSI", {"\x1B[200~"}, {OTHER}, ""},
        {"private CSI", {"\x1B[?1;2c"}, {OTHER}, ""},
        {"mouse-like CSI", {"\x1B[<0;1;1M"}, {OTHER}, ""},
        {"CSI with intermediate", {"\x1B[1 q"}, {OTHER}, ""},
        {"unknown SS3", {"\x1BOz"}, {OTHER}, ""},
        {"split after Escape", {"\x1B", "[1;5", "C"}, {OTHER}, ""},
        {"split in the middle", {"\x1B[2", "4~"}, {OTHER}, ""},
        {"SS3 split", {"\x1BO", "q"}, {ch('1')}, "1"},
        {"sequence then a letter", {"\x1B[Cq"}, {RIGHT, ch('q')}, "<right>q"},
        {"F12 then a letter", {"\x1B[24~m"}, {OTHER, ch('m')}, "m"},
        {"two sequences in one read", {"\x1BOA\x1BOB"}, {UP, DOWN}, ""},
        {"cut short by Escape", {"\x1B[1;\x1B[A"}, {OTHER, UP}, ""},
        {"cut short by a control", {"\x1B[12\r"}, {OTHER, ENTER}, "<enter>"},
        {"cut short by the delay", {"\x1B[1;5", PAUSE, "s"}, {OTHER, ch('s')}, "s"},
        {"console form cut short", {"\x1B[[\r"}, {OTHER, ENTER}, "<enter>"},
        {"too long to hold, then a letter",
         {"\x1B[" + std::string(100, '1') + "Aq"},
         {OTHER, ch('q')},
         "q"},
        {"too long, over many reads",
         {"\x1B[", std::string(40, ';'), std::string(40, '9'), "~", "q"},
         {OTHER, ch('q')},
         "q"},
    });
}

TEST(KeyDecoder, BytesTheLocaleCannotDecode) {
    // A valid start that is cut short is one ignored key, so E2 96 before b gives one OTHER. Bytes
    // that can't belong together count singly: 90 may not follow F4, so that case gives four. Some
    // literals are in two pieces because a hex escape takes in every hex digit after it, and
    // "\xE9a" would be a single escape.
    check({
        {"Latin-1 é in UTF-8", {"\xE9"}, {OTHER}, ""},
        {"eight Latin-1 é", {std::string(8, '\xE9')}, std::vector<Key>(8, OTHER), ""},
        {"Latin-1 é before a letter",
         {"\xE9"
          "a"},
         {OTHER, ch('a')},
         "a"},
        {"lone continuation byte", {"\x80"}, {OTHER}, ""},
        {"overlong slash", {"\xC0\xAF"}, {OTHER, OTHER}, ""},
        {"surrogate", {"\xED\xA0\x80"}, {OTHER, OTHER, OTHER}, ""},
        {"past U+10FFFF", {"\xF4\x90\x80\x80"}, {OTHER, OTHER, OTHER, OTHER}, ""},
        {"cut short by a letter",
         {"\xE2\x96"
          "b"},
         {OTHER, ch('b')},
         "b"},
        {"Escape before an invalid byte", {"\x1B\xFF"}, {ESC, OTHER}, "<esc>"},
        {"C locale: bytes as typed", {"f\xFCr"}, {ch('f'), OTHER, ch('r')}, "f\xFCr", false},
        {"C locale: Cyrillic UTF-8 bytes", {"\xD0\xB8"}, {OTHER, OTHER}, "\xD0\xB8", false},
        {"C locale: Alt with a byte", {"\x1B\xE9"}, {OTHER}, "", false},
        {"C locale: sequences as ever", {"\x1BOq\x1B[D"}, {ch('1'), LEFT}, "1<left>", false},
    });
}

// The terminal database adds what the standard forms do not know, and never changes them:
// vt100 names keypad 4's sequence F5.
TEST(KeyDecoder, TerminalDatabaseKeysOnlyAdd) {
    // Built here and not through decode(), which makes its own decoder and has no way to add keys
    // to it.
    KeyDecoder decoder(true);
    decoder.add_key("\x1B[200z", SpecialKey::f1);
    decoder.add_key("\x1BOt", SpecialKey::f5);
    decoder.add_key("\x1B[4~", SpecialKey::home);
    decoder.add_key("\x08", SpecialKey::left);
    decoder.add_key("\x1Bx", SpecialKey::up);
    decoder.feed("\x1B[200z\x1BOt\x1B[4~\x08\x1Bx");
    std::vector<Key> got;
    std::string text;
    while (const std::optional<TerminalKey> key = decoder.take()) {
        // Unlike decode(), this keeps every key, even one that is none for the game, so the list
        // must hold exactly one entry for each of the five sequences.
        got.push_back(game_key(*key));
        if (const std::optional<TextKey> typed = text_key(*key)) text += shown(*typed);
    }
    // Only "\x1B[200z" takes its added meaning, F1, read as '1'. The others keep their standard
    // ones: keypad 4, End, backspace as code 8, and Alt-x. The game can't tell End from Home, so
    // the text below is what shows that "\x1B[4~" did not change.
    EXPECT_EQ(got, (std::vector<Key>{ch('1'), ch('4'), END, ch(8), OTHER}));
    EXPECT_EQ(text, "4<end><bs>");
}

}  // namespace
