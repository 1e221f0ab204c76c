#include "platform/screen/cp437.h"

#include <array>

#include "platform/screen/utf8.h"

namespace {

// The code page 437 chart: each byte's character as UTF-8 and the ASCII character that looks
// most like it ('?' where none does), with the character's name.
constexpr std::array<Cp437Glyph, 256> glyphs{{
    {"\x20", ' '},          // 00 null, shown as a blank
    {"\xE2\x98\xBA", '?'},  // 01 white smiling face
    {"\xE2\x98\xBB", '?'},  // 02 black smiling face
    {"\xE2\x99\xA5", '?'},  // 03 black heart suit
    {"\xE2\x99\xA6", '?'},  // 04 black diamond suit
    {"\xE2\x99\xA3", '?'},  // 05 black club suit
    {"\xE2\x99\xA0", '?'},  // 06 black spade suit
    {"\xE2\x80\xA2", '?'},  // 07 bullet
    {"\xE2\x97\x98", '?'},  // 08 inverse bullet
    {"\xE2\x97\x8B", '?'},  // 09 white circle
    {"\xE2\x97\x99", '?'},  // 0A inverse white circle
    {"\xE2\x99\x82", '?'},  // 0B male sign
    {"\xE2\x99\x80", '?'},  // 0C female sign
    {"\xE2\x99\xAA", '?'},  // 0D eighth note
    {"\xE2\x99\xAB", '?'},  // 0E beamed eighth notes
    {"\xE2\x98\xBC", '?'},  // 0F white sun with rays
    {"\xE2\x96\xBA", '?'},  // 10 black right-pointing pointer
    {"\xE2\x97\x84", '?'},  // 11 black left-pointing pointer
    {"\xE2\x86\x95", '?'},  // 12 up down arrow
    {"\xE2\x80\xBC", '?'},  // 13 double exclamation mark
    {"\xC2\xB6", '?'},      // 14 pilcrow sign
    {"\xC2\xA7", '?'},      // 15 section sign
    {"\xE2\x96\xAC", '?'},  // 16 black rectangle
    {"\xE2\x86\xA8", '?'},  // 17 up down arrow with base
    {"\xE2\x86\x91", '?'},  // 18 upwards arrow
    {"\xE2\x86\x93", '?'},  // 19 downwards arrow
    {"\xE2\x86\x92", '?'},  // 1A rightwards arrow
    {"\xE2\x86\x90", '?'},  // 1B leftwards arrow
    {"\xE2\x88\x9F", '?'},  // 1C right angle
    {"\xE2\x86\x94", '?'},  // 1D left right arrow
    {"\xE2\x96\xB2", '?'},  // 1E black up-pointing triangle
    {"\xE2\x96\xBC", '?'},  // 1F black down-pointing triangle
    {" ", ' '},             // 20 space
    {"!", '!'},             // 21 exclamation mark
    {"\"", '"'},            // 22 quotation mark
    {"#", '#'},             // 23 number sign
    {"$", '$'},             // 24 dollar sign
    {"%", '%'},             // 25 percent sign
    {"&", '&'},             // 26 ampersand
    {"'", '\''},            // 27 apostrophe
    {"(", '('},             // 28 left parenthesis
    {")", ')'},             // 29 right parenthesis
    {"*", '*'},             // 2A asterisk
    {"+", '+'},             // 2B plus sign
    {",", ','},             // 2C comma
    {"-", '-'},             // 2D hyphen-minus
    {".", '.'},             // 2E full stop
    {"/", '/'},             // 2F solidus
    {"0", '0'},             // 30 digit zero
    {"1", '1'},             // 31 digit one
    {"2", '2'},             // 32 digit two
    {"3", '3'},             // 33 digit three
    {"4", '4'},             // 34 digit four
    {"5", '5'},             // 35 digit five
    {"6", '6'},             // 36 digit six
    {"7", '7'},             // 37 digit seven
    {"8", '8'},             // 38 digit eight
    {"9", '9'},             // 39 digit nine
    {":", ':'},             // 3A colon
    {";", ';'},             // 3B semicolon
    {"<", '<'},             // 3C less-than sign
    {"=", '='},             // 3D equals sign
    {">", '>'},             // 3E greater-than sign
    {"?", '?'},             // 3F question mark
    {"@", '@'},             // 40 commercial at
    {"A", 'A'},             // 41 latin capital letter a
    {"B", 'B'},             // 42 latin capital letter b
    {"C", 'C'},             // 43 latin capital letter c
    {"D", 'D'},             // 44 latin capital letter d
    {"E", 'E'},             // 45 latin capital letter e
    {"F", 'F'},             // 46 latin capital letter f
    {"G", 'G'},             // 47 latin capital letter g
    {"H", 'H'},             // 48 latin capital letter h
    {"I", 'I'},             // 49 latin capital letter i
    {"J", 'J'},             // 4A latin capital letter j
    {"K", 'K'},             // 4B latin capital letter k
    {"L", 'L'},             // 4C latin capital letter l
    {"M", 'M'},             // 4D latin capital letter m
    {"N", 'N'},             // 4E latin capital letter n
    {"O", 'O'},             // 4F latin capital letter o
    {"P", 'P'},             // 50 latin capital letter p
    {"Q", 'Q'},             // 51 latin capital letter q
    {"R", 'R'},             // 52 latin capital letter r
    {"S", 'S'},             // 53 latin capital letter s
    {"T", 'T'},             // 54 latin capital letter t
    {"U", 'U'},             // 55 latin capital letter u
    {"V", 'V'},             // 56 latin capital letter v
    {"W", 'W'},             // 57 latin capital letter w
    {"X", 'X'},             // 58 latin capital letter x
    {"Y", 'Y'},             // 59 latin capital letter y
    {"Z", 'Z'},             // 5A latin capital letter z
    {"[", '['},             // 5B left square bracket
    {"\\", '\\'},           // 5C reverse solidus
    {"]", ']'},             // 5D right square bracket
    {"^", '^'},             // 5E circumflex accent
    {"_", '_'},             // 5F low line
    {"`", '`'},             // 60 grave accent
    {"a", 'a'},             // 61 latin small letter a
    {"b", 'b'},             // 62 latin small letter b
    {"c", 'c'},             // 63 latin small letter c
    {"d", 'd'},             // 64 latin small letter d
    {"e", 'e'},             // 65 latin small letter e
    {"f", 'f'},             // 66 latin small letter f
    {"g", 'g'},             // 67 latin small letter g
    {"h", 'h'},             // 68 latin small letter h
    {"i", 'i'},             // 69 latin small letter i
    {"j", 'j'},             // 6A latin small letter j
    {"k", 'k'},             // 6B latin small letter k
    {"l", 'l'},             // 6C latin small letter l
    {"m", 'm'},             // 6D latin small letter m
    {"n", 'n'},             // 6E latin small letter n
    {"o", 'o'},             // 6F latin small letter o
    {"p", 'p'},             // 70 latin small letter p
    {"q", 'q'},             // 71 latin small letter q
    {"r", 'r'},             // 72 latin small letter r
    {"s", 's'},             // 73 latin small letter s
    {"t", 't'},             // 74 latin small letter t
    {"u", 'u'},             // 75 latin small letter u
    {"v", 'v'},             // 76 latin small letter v
    {"w", 'w'},             // 77 latin small letter w
    {"x", 'x'},             // 78 latin small letter x
    {"y", 'y'},             // 79 latin small letter y
    {"z", 'z'},             // 7A latin small letter z
    {"{", '{'},             // 7B left curly bracket
    {"|", '|'},             // 7C vertical line
    {"}", '}'},             // 7D right curly bracket
    {"~", '~'},             // 7E tilde
    {"\xE2\x8C\x82", '?'},  // 7F house
    {"\xC3\x87", 'C'},      // 80 latin capital letter c with cedilla
    {"\xC3\xBC", 'u'},      // 81 latin small letter u with diaeresis
    {"\xC3\xA9", 'e'},      // 82 latin small letter e with acute
    {"\xC3\xA2", 'a'},      // 83 latin small letter a with circumflex
    {"\xC3\xA4", 'a'},      // 84 latin small letter a with diaeresis
    {"\xC3\xA0", 'a'},      // 85 latin small letter a with grave
    {"\xC3\xA5", 'a'},      // 86 latin small letter a with ring above
    {"\xC3\xA7", 'c'},      // 87 latin small letter c with cedilla
    {"\xC3\xAA", 'e'},      // 88 latin small letter e with circumflex
    {"\xC3\xAB", 'e'},      // 89 latin small letter e with diaeresis
    {"\xC3\xA8", 'e'},      // 8A latin small letter e with grave
    {"\xC3\xAF", 'i'},      // 8B latin small letter i with diaeresis
    {"\xC3\xAE", 'i'},      // 8C latin small letter i with circumflex
    {"\xC3\xAC", 'i'},      // 8D latin small letter i with grave
    {"\xC3\x84", 'A'},      // 8E latin capital letter a with diaeresis
    {"\xC3\x85", 'A'},      // 8F latin capital letter a with ring above
    {"\xC3\x89", 'E'},      // 90 latin capital letter e with acute
    {"\xC3\xA6", '?'},      // 91 latin small letter ae
    {"\xC3\x86", '?'},      // 92 latin capital letter ae
    {"\xC3\xB4", 'o'},      // 93 latin small letter o with circumflex
    {"\xC3\xB6", 'o'},      // 94 latin small letter o with diaeresis
    {"\xC3\xB2", 'o'},      // 95 latin small letter o with grave
    {"\xC3\xBB", 'u'},      // 96 latin small letter u with circumflex
    {"\xC3\xB9", 'u'},      // 97 latin small letter u with grave
    {"\xC3\xBF", 'y'},      // 98 latin small letter y with diaeresis
    {"\xC3\x96", 'O'},      // 99 latin capital letter o with diaeresis
    {"\xC3\x9C", 'U'},      // 9A latin capital letter u with diaeresis
    {"\xC2\xA2", '?'},      // 9B cent sign
    {"\xC2\xA3", '?'},      // 9C pound sign
    {"\xC2\xA5", '?'},      // 9D yen sign
    {"\xE2\x82\xA7", '?'},  // 9E peseta sign
    {"\xC6\x92", '?'},      // 9F latin small letter f with hook
    {"\xC3\xA1", 'a'},      // A0 latin small letter a with acute
    {"\xC3\xAD", 'i'},      // A1 latin small letter i with acute
    {"\xC3\xB3", 'o'},      // A2 latin small letter o with acute
    {"\xC3\xBA", 'u'},      // A3 latin small letter u with acute
    {"\xC3\xB1", 'n'},      // A4 latin small letter n with tilde
    {"\xC3\x91", 'N'},      // A5 latin capital letter n with tilde
    {"\xC2\xAA", '?'},      // A6 feminine ordinal indicator
    {"\xC2\xBA", '?'},      // A7 masculine ordinal indicator
    {"\xC2\xBF", '?'},      // A8 inverted question mark
    {"\xE2\x8C\x90", '?'},  // A9 reversed not sign
    {"\xC2\xAC", '?'},      // AA not sign
    {"\xC2\xBD", '?'},      // AB vulgar fraction one half
    {"\xC2\xBC", '?'},      // AC vulgar fraction one quarter
    {"\xC2\xA1", '?'},      // AD inverted exclamation mark
    {"\xC2\xAB", '?'},      // AE left-pointing double angle quotation mark
    {"\xC2\xBB", '?'},      // AF right-pointing double angle quotation mark
    {"\xE2\x96\x91", '?'},  // B0 light shade
    {"\xE2\x96\x92", '%'},  // B1 medium shade
    {"\xE2\x96\x93", '?'},  // B2 dark shade
    {"\xE2\x94\x82", '|'},  // B3 box drawings light vertical
    {"\xE2\x94\xA4", '+'},  // B4 box drawings light vertical and left
    {"\xE2\x95\xA1", '+'},  // B5 box drawings vertical single and left double
    {"\xE2\x95\xA2", '+'},  // B6 box drawings vertical double and left single
    {"\xE2\x95\x96", '+'},  // B7 box drawings down double and left single
    {"\xE2\x95\x95", '+'},  // B8 box drawings down single and left double
    {"\xE2\x95\xA3", '+'},  // B9 box drawings double vertical and left
    {"\xE2\x95\x91", '|'},  // BA box drawings double vertical
    {"\xE2\x95\x97", '+'},  // BB box drawings double down and left
    {"\xE2\x95\x9D", '+'},  // BC box drawings double up and left
    {"\xE2\x95\x9C", '+'},  // BD box drawings up double and left single
    {"\xE2\x95\x9B", '+'},  // BE box drawings up single and left double
    {"\xE2\x94\x90", '+'},  // BF box drawings light down and left
    {"\xE2\x94\x94", '+'},  // C0 box drawings light up and right
    {"\xE2\x94\xB4", '+'},  // C1 box drawings light up and horizontal
    {"\xE2\x94\xAC", '+'},  // C2 box drawings light down and horizontal
    {"\xE2\x94\x9C", '+'},  // C3 box drawings light vertical and right
    {"\xE2\x94\x80", '-'},  // C4 box drawings light horizontal
    {"\xE2\x94\xBC", '+'},  // C5 box drawings light vertical and horizontal
    {"\xE2\x95\x9E", '+'},  // C6 box drawings vertical single and right double
    {"\xE2\x95\x9F", '+'},  // C7 box drawings vertical double and right single
    {"\xE2\x95\x9A", '+'},  // C8 box drawings double up and right
    {"\xE2\x95\x94", '+'},  // C9 box drawings double down and right
    {"\xE2\x95\xA9", '+'},  // CA box drawings double up and horizontal
    {"\xE2\x95\xA6", '+'},  // CB box drawings double down and horizontal
    {"\xE2\x95\xA0", '+'},  // CC box drawings double vertical and right
    {"\xE2\x95\x90", '='},  // CD box drawings double horizontal
    {"\xE2\x95\xAC", '+'},  // CE box drawings double vertical and horizontal
    {"\xE2\x95\xA7", '+'},  // CF box drawings up single and horizontal double
    {"\xE2\x95\xA8", '+'},  // D0 box drawings up double and horizontal single
    {"\xE2\x95\xA4", '+'},  // D1 box drawings down single and horizontal double
    {"\xE2\x95\xA5", '+'},  // D2 box drawings down double and horizontal single
    {"\xE2\x95\x99", '+'},  // D3 box drawings up double and right single
    {"\xE2\x95\x98", '+'},  // D4 box drawings up single and right double
    {"\xE2\x95\x92", '+'},  // D5 box drawings down single and right double
    {"\xE2\x95\x93", '+'},  // D6 box drawings down double and right single
    {"\xE2\x95\xAB", '+'},  // D7 box drawings vertical double and horizontal single
    {"\xE2\x95\xAA", '+'},  // D8 box drawings vertical single and horizontal double
    {"\xE2\x94\x98", '+'},  // D9 box drawings light up and left
    {"\xE2\x94\x8C", '+'},  // DA box drawings light down and right
    {"\xE2\x96\x88", '#'},  // DB full block
    {"\xE2\x96\x84", '_'},  // DC lower half block
    {"\xE2\x96\x8C", '['},  // DD left half block
    {"\xE2\x96\x90", ']'},  // DE right half block
    {"\xE2\x96\x80", '^'},  // DF upper half block
    {"\xCE\xB1", '?'},      // E0 greek small letter alpha
    {"\xC3\x9F", '?'},      // E1 latin small letter sharp s
    {"\xCE\x93", '?'},      // E2 greek capital letter gamma
    {"\xCF\x80", '?'},      // E3 greek small letter pi
    {"\xCE\xA3", '?'},      // E4 greek capital letter sigma
    {"\xCF\x83", '?'},      // E5 greek small letter sigma
    {"\xC2\xB5", '?'},      // E6 micro sign
    {"\xCF\x84", '?'},      // E7 greek small letter tau
    {"\xCE\xA6", '?'},      // E8 greek capital letter phi
    {"\xCE\x98", '?'},      // E9 greek capital letter theta
    {"\xCE\xA9", '?'},      // EA greek capital letter omega
    {"\xCE\xB4", '?'},      // EB greek small letter delta
    {"\xE2\x88\x9E", '?'},  // EC infinity
    {"\xCF\x86", '?'},      // ED greek small letter phi
    {"\xCE\xB5", '?'},      // EE greek small letter epsilon
    {"\xE2\x88\xA9", '?'},  // EF intersection
    {"\xE2\x89\xA1", '?'},  // F0 identical to
    {"\xC2\xB1", '?'},      // F1 plus-minus sign
    {"\xE2\x89\xA5", '?'},  // F2 greater-than or equal to
    {"\xE2\x89\xA4", '?'},  // F3 less-than or equal to
    {"\xE2\x8C\xA0", '?'},  // F4 top half integral
    {"\xE2\x8C\xA1", '?'},  // F5 bottom half integral
    {"\xC3\xB7", '?'},      // F6 division sign
    {"\xE2\x89\x88", '?'},  // F7 almost equal to
    {"\xC2\xB0", 'o'},      // F8 degree sign
    {"\xE2\x88\x99", '.'},  // F9 bullet operator
    {"\xC2\xB7", '.'},      // FA middle dot
    {"\xE2\x88\x9A", '?'},  // FB square root
    {"\xE2\x81\xBF", '?'},  // FC superscript latin small letter n
    {"\xC2\xB2", '?'},      // FD superscript two
    {"\xE2\x96\xA0", '#'},  // FE black square
    {"\xC2\xA0", ' '},      // FF no-break space
}};

}  // namespace

const Cp437Glyph& cp437_glyph(std::uint8_t byte) {
    return glyphs[byte];
}

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) out += glyphs[static_cast<unsigned char>(ch)].utf8;
    return out;
}

std::uint8_t cp437_from_unicode(char32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<std::uint8_t>(code_point);
    for (int i = 128; i < 256; ++i)
        if (decode_utf8(glyphs[i].utf8).code_point == code_point)
            return static_cast<std::uint8_t>(i);
    return '?';
}
