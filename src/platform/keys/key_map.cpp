/*
 * Translates one decoded key in two separate ways: the game_key overloads give the code the game
 * acts on, the text_key overloads give an editing action or text for a typed line, or nothing. In
 * both sets the TerminalKey overload is the entry for decoded keys: it deals with pasted keys
 * first, then picks the overload for a code point or a special key by the key's kind. No state is
 * kept between calls, so the same key gives the same result every time.
 */
#include "platform/keys/key_map.h"

#include "platform/screen/cp437.h"
#include "platform/screen/utf8.h"

namespace {

constexpr char32_t LINE_FEED = 10, CARRIAGE_RETURN = 13, ESCAPE = 27, BACKSPACE = 8, DEL = 127;

}  // namespace

Key game_key(char32_t ch) {
    // Enter is CR in most terminals; some send a line feed for the keypad's Enter (tmux
    // with the keypad in numeric mode, alacritty), which is Ctrl+J too, an Enter in most
    // terminal programs.
    if (ch == CARRIAGE_RETURN || ch == LINE_FEED) return character_key(ENTER_CODE);
    // Code 0 is reserved for the start of an extended key.
    if (ch == 0) return extended_key(EXTENDED_OTHER);
    // Must come before the chart lookup, which knows no control codes: Escape (27) would come back
    // from it as '?'.
    if (ch < 0x80) return character_key(static_cast<std::uint8_t>(ch));
    // For example é (U+00E9) becomes 130, its place in the chart; a character the chart lacks
    // becomes '?'.
    return character_key(cp437_from_unicode(ch));
}

Key game_key(SpecialKey key) {
    switch (key) {
        case SpecialKey::up:
            return extended_key(EXTENDED_UP);
        case SpecialKey::down:
            return extended_key(EXTENDED_DOWN);
        case SpecialKey::left:
            return extended_key(EXTENDED_LEFT);
        case SpecialKey::right:
            return extended_key(EXTENDED_RIGHT);
        case SpecialKey::home:
        case SpecialKey::end:
        case SpecialKey::delete_key:
        case SpecialKey::insert:
            break;
        case SpecialKey::backspace:
            return character_key(static_cast<std::uint8_t>(BACKSPACE));
        case SpecialKey::enter:
            return character_key(ENTER_CODE);
        // F1 to F5 give the same result as the typed digits, so the game cannot tell the two
        // apart.
        case SpecialKey::f1:
            return character_key('1');
        case SpecialKey::f2:
            return character_key('2');
        case SpecialKey::f3:
            return character_key('3');
        case SpecialKey::f4:
            return character_key('4');
        case SpecialKey::f5:
            return character_key('5');
        case SpecialKey::other:
            break;
    }
    return extended_key(EXTENDED_OTHER);
}

std::optional<TextKey> text_key(char32_t ch) {
    if (ch == CARRIAGE_RETURN || ch == LINE_FEED) return TextKey{TextKeyKind::enter, {}};
    if (ch == ESCAPE) return TextKey{TextKeyKind::escape, {}};
    if (ch == BACKSPACE || ch == DEL) return TextKey{TextKeyKind::backspace, {}};
    // Control codes not picked out above, such as Tab (9), give nothing, and so do 0x80 to 0x9F;
    // text starts again at 0xA0.
    if (ch < 0x20 || (ch >= 0x80 && ch < 0xA0)) return std::nullopt;
    return TextKey{TextKeyKind::text, utf8_encode(ch)};
}

std::optional<TextKey> text_key(SpecialKey key) {
    switch (key) {
        case SpecialKey::left:
            return TextKey{TextKeyKind::left, {}};
        case SpecialKey::right:
            return TextKey{TextKeyKind::right, {}};
        case SpecialKey::home:
            return TextKey{TextKeyKind::home, {}};
        case SpecialKey::end:
            return TextKey{TextKeyKind::end, {}};
        case SpecialKey::delete_key:
            return TextKey{TextKeyKind::delete_key, {}};
        case SpecialKey::insert:
            return TextKey{TextKeyKind::insert, {}};
        case SpecialKey::backspace:
            return TextKey{TextKeyKind::backspace, {}};
        case SpecialKey::enter:
            return TextKey{TextKeyKind::enter, {}};
        // Up, down, the function keys and `other` end here and give nothing.
        default:
            break;
    }
    return std::nullopt;
}

Key game_key(const TerminalKey& key) {
    if (key.pasted) return Key{};
    switch (key.kind) {
        case TerminalKey::Kind::character:
            return game_key(key.ch);
        case TerminalKey::Kind::byte:
            break;
        case TerminalKey::Kind::special:
            return game_key(key.special);
    }
    return extended_key(EXTENDED_OTHER);
}

std::optional<TextKey> text_key(const TerminalKey& key) {
    if (key.pasted) {
        TerminalKey typed = key;
        // The copy must lose its mark, or the call below would take this branch again without end.
        typed.pasted = false;
        std::optional<TextKey> text = text_key(typed);
        // A pasted CR comes back as enter and is dropped here, while a pasted "A" comes back as
        // text and is kept.
        if (text && text->kind != TextKeyKind::text && text->kind != TextKeyKind::byte)
            return std::nullopt;
        return text;
    }
    switch (key.kind) {
        case TerminalKey::Kind::character:
            return text_key(key.ch);
        case TerminalKey::Kind::byte:
            // The byte stays as it is: 0xE9 gives a string of one byte, where the code point
            // U+00E9 would take two in UTF-8.
            return TextKey{TextKeyKind::byte, std::string(1, static_cast<char>(key.ch))};
        case TerminalKey::Kind::special:
            return text_key(key.special);
    }
    return std::nullopt;
}
