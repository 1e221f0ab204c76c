/*
 * Checks, with no decoder involved, how one key is read by its two users: game_key gives the code
 * the game acts on, and text_key gives the line editor's key or nothing. Each test is a table of
 * inputs and expected results walked by one loop. Characters, special keys and single locale bytes
 * go in through the same two function names, and the same key can mean different things to the two
 * readers.
 */
#include "platform/keys/key_map.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyMap, TypedCharactersAsTheGameReadsThem) {
    struct Case {
        const char* name;
        char32_t ch;
        Key key;
    };
    // Characters outside ASCII go through code page 437, so é becomes 0x82, and one with no place
    // there becomes '?' and is not dropped. CR and LF must give the same key.
    const Case cases[] = {
        // Enter is CR, or the line feed some terminals send for the keypad's Enter.
        {"carriage return", U'\r', character_key(13)},
        {"line feed", U'\n', character_key(13)},
        {"letter", U'q', character_key('q')},
        {"digit", U'3', character_key('3')},
        {"escape", 27, character_key(27)},
        {"delete byte", 127, character_key(127)},
        // 0 would read as the start of an extended key.
        {"NUL", 0, extended_key(EXTENDED_OTHER)},
        {"accented letter", U'é', character_key(0x82)},
        {"shade outside ASCII", U'░', character_key(0xB0)},
        {"no code page 437 form", U'€', character_key('?')},
    };
    for (const Case& c : cases) EXPECT_EQ(game_key(c.ch), c.key) << c.name;
}

TEST(KeyMap, SpecialKeysAsTheGameReadsThem) {
    struct Case {
        SpecialKey special;
        Key key;
    };
    // The arrow codes are written as numbers, so a changed EXTENDED_UP or its like fails here,
    // while tests that use the constants on both sides would still pass. F1 to F5 share the codes
    // of the typed digits, so the game can't tell them apart.
    const Case cases[] = {
        {SpecialKey::up, extended_key(72)},
        {SpecialKey::down, extended_key(80)},
        {SpecialKey::left, extended_key(75)},
        {SpecialKey::right, extended_key(77)},
        {SpecialKey::f1, character_key('1')},
        {SpecialKey::f2, character_key('2')},
        {SpecialKey::f3, character_key('3')},
        {SpecialKey::f4, character_key('4')},
        {SpecialKey::f5, character_key('5')},
        {SpecialKey::enter, character_key(13)},
        {SpecialKey::home, extended_key(EXTENDED_OTHER)},
        {SpecialKey::end, extended_key(EXTENDED_OTHER)},
        {SpecialKey::delete_key, extended_key(EXTENDED_OTHER)},
        {SpecialKey::insert, extended_key(EXTENDED_OTHER)},
        {SpecialKey::backspace, character_key(8)},
        {SpecialKey::other, extended_key(EXTENDED_OTHER)},
    };
    // A special key has no name to print, so a failure shows its enum value.
    for (const Case& c : cases)
        EXPECT_EQ(game_key(c.special), c.key) << "special key " << static_cast<int>(c.special);
}

TEST(KeyMap, KeysOfATypedLine) {
    struct Case {
        const char* name;
        std::optional<TextKey> got;
        std::optional<TextKeyKind> kind;  // nothing: the key is not for the line editor
        // The bytes the key types; empty for kinds that act and type nothing.
        std::string text;
    };
    // é is U+00E9, whose UTF-8 form is C3 A9, and as a character it must give both bytes. The same
    // value as a typed byte stays the single byte E9 and has a kind of its own, so the editor can
    // tell the two.
    const Case cases[] = {
        {"letter", text_key(U'a'), TextKeyKind::text, "a"},
        {"two-byte character", text_key(U'é'), TextKeyKind::text, "\xC3\xA9"},
        {"four-byte character", text_key(U'\U0001F600'), TextKeyKind::text, "\xF0\x9F\x98\x80"},
        {"carriage return", text_key(U'\r'), TextKeyKind::enter, ""},
        {"line feed", text_key(U'\n'), TextKeyKind::enter, ""},
        {"escape", text_key(27), TextKeyKind::escape, ""},
        {"control-H", text_key(8), TextKeyKind::backspace, ""},
        {"DEL byte", text_key(127), TextKeyKind::backspace, ""},
        {"tab", text_key(U'\t'), std::nullopt, ""},
        {"C1 control", text_key(0x85), std::nullopt, ""},
        {"backspace key", text_key(SpecialKey::backspace), TextKeyKind::backspace, ""},
        {"delete key", text_key(SpecialKey::delete_key), TextKeyKind::delete_key, ""},
        {"left", text_key(SpecialKey::left), TextKeyKind::left, ""},
        {"right", text_key(SpecialKey::right), TextKeyKind::right, ""},
        {"home", text_key(SpecialKey::home), TextKeyKind::home, ""},
        {"end", text_key(SpecialKey::end), TextKeyKind::end, ""},
        {"keypad enter", text_key(SpecialKey::enter), TextKeyKind::enter, ""},
        {"insert", text_key(SpecialKey::insert), TextKeyKind::insert, ""},
        {"byte of a single-byte locale", text_key(typed_byte(0xE9)), TextKeyKind::byte, "\xE9"},
        {"Alt key", text_key(special_key(SpecialKey::other)), std::nullopt, ""},
        {"up", text_key(SpecialKey::up), std::nullopt, ""},
        {"F1", text_key(SpecialKey::f1), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Must be an ASSERT, since the lines below read through both optionals. Once it holds,
        // either both have a value or neither does, and the continue skips the case where there is
        // nothing to compare.
        ASSERT_EQ(c.got.has_value(), c.kind.has_value()) << c.name;
        if (!c.got) continue;
        EXPECT_EQ(c.got->kind, *c.kind) << c.name;
        EXPECT_EQ(c.got->text, c.text) << c.name;
    }
}

}  // namespace
