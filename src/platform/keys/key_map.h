// What a key read from the terminal means to the game and to the line editor: plain
// logic, testable without a terminal.
#pragma once

#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/keys/terminal_key.h"

// A typed character (a Unicode code point) as the game's keyboard delivers it: by its
// code page 437 code, so Enter is CR (13), and so is a line feed.
Key game_key(char32_t ch);
// F1-F5 deliver the characters "1" to "5"; the arrows, Home, End and Delete their scan
// codes; every other special key an extended code that the game ignores.
Key game_key(SpecialKey key);

// The same keys for typing a line; nothing for keys the line editor has no use for.
std::optional<TextKey> text_key(char32_t ch);
std::optional<TextKey> text_key(SpecialKey key);

// A decoded key for the game and for the line editor. A byte of a single-byte locale is
// a key the game ignores, and one byte of a typed file name. Pasted text is no key at
// all for the game (KeyKind::none); in a typed line only its printable characters and
// bytes count, so a pasted line end or Escape neither ends nor gives up the line.
Key game_key(const TerminalKey& key);
std::optional<TextKey> text_key(const TerminalKey& key);
