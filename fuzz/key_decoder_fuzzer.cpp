// Any bytes given to the key decoder: it must not crash, must give at most one key per
// byte, must hold nothing once the escape delay has passed, and must give the same keys
// however the bytes are split into reads. A stream made of whole encoded keys, split
// anywhere, must give exactly those keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys/key_decoder.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

void take_all(KeyDecoder& decoder, std::vector<TerminalKey>& keys) {
    while (const std::optional<TerminalKey> key = decoder.take()) keys.push_back(*key);
}

// The bytes in reads of the given lengths (cycled), then the escape delay.
std::vector<TerminalKey> decode(std::string_view bytes, bool utf8,
                                const std::vector<std::size_t>& reads) {
    KeyDecoder decoder(utf8);
    std::vector<TerminalKey> keys;
    for (std::size_t i = 0, r = 0; i < bytes.size(); ++r) {
        const std::size_t n = std::min(bytes.size() - i, reads[r % reads.size()]);
        decoder.feed(bytes.substr(i, n));
        take_all(decoder, keys);
        i += n;
    }
    decoder.time_passed();
    take_all(decoder, keys);
    require(!decoder.waiting());
    return keys;
}

void any_bytes(std::string_view bytes, bool utf8) {
    const std::vector<TerminalKey> whole = decode(bytes, utf8, {bytes.size() + 1});
    require(whole.size() <= bytes.size());
    require(decode(bytes, utf8, {1}) == whole);
    require(decode(bytes, utf8, {3, 1, 7}) == whole);
}

struct Encoded {
    std::string_view bytes;
    TerminalKey key;
    bool pause_after = false;  // a lone Escape is one only when nothing follows at once
    bool utf8 = true, single_byte = true;
    // A bracketed paste: `bytes` holds this text (ASCII) between the paste's sequences,
    // and each of its bytes is a pasted character after `key`.
    std::string_view pasted = {};
};

TerminalKey pasted_character(char c) {
    TerminalKey key = typed_key(static_cast<unsigned char>(c));
    key.pasted = true;
    return key;
}

const TerminalKey OTHER = special_key(SpecialKey::other);

const Encoded ENCODED[] = {
    {"q", typed_key('q')},
    {"\r", typed_key('\r')},
    {"\x7F", typed_key(0x7F)},
    {"\x13", typed_key(0x13)},
    {"\x1B", typed_key(0x1B), true},
    {"\x1Bq", OTHER},
    {"\x1B[A", special_key(SpecialKey::up)},
    {"\x1BOB", special_key(SpecialKey::down)},
    {"\x1B[1;5C", OTHER},
    {"\x1BO5D", OTHER},
    {"\x1B[1~", special_key(SpecialKey::home)},
    {"\x1BOF", special_key(SpecialKey::end)},
    {"\x1B[2~", special_key(SpecialKey::insert)},
    {"\x1B[3~", special_key(SpecialKey::delete_key)},
    {"\x1B[5~", OTHER},
    {"\x1BOP", special_key(SpecialKey::f1)},
    {"\x1B[15~", special_key(SpecialKey::f5)},
    {"\x1B[[C", special_key(SpecialKey::f3)},
    {"\x1B[24~", OTHER},
    {"\x1BOq", typed_key('1')},
    {"\x1BOM", special_key(SpecialKey::enter)},
    {"\x1BOm", typed_key('-')},
    {"\x1B[200~a\r\x1B[B\x1Bq\x1B[201~", OTHER, false, true, true, "a\r\x1B[B\x1Bq"},
    {"\x1B[200~\x1B[201~", OTHER, false, true, true, ""},
    {"\x1B[201~", OTHER},
    {"\x1B\r", OTHER},
    {"\x1B\t", OTHER},
    {"\x1B\x7F", OTHER},
    {"\x1B\x1B", OTHER},
    {"\x1B\x1B[A", OTHER},
    {"\x1B\x1BOM", OTHER},
    {"\x1B\x1B[11~", OTHER},
    {"\x1B[?1;2c", mode_report(ATTRIBUTES_REPORT, MODE_UNKNOWN)},
    {"\x1BOz", OTHER},
    {"\x1B[2$", OTHER},
    {"\x1B[1111111111111111111111111111111111111111A", OTHER},
    {"\xC3\xA9", typed_key(0xE9), false, true, false},
    {"\xE2\x96\x91", typed_key(0x2591), false, true, false},
    {"\xF0\x9F\x98\x80", typed_key(0x1F600), false, true, false},
    {"\x1B\xC3\xA9", OTHER, false, true, false},
    {"\xE9", OTHER, false, true, false},
    {"\xFF", OTHER, false, true, false},
    {"\xFC", typed_byte(0xFC), false, false, true},
    {"\x1B\xE9", OTHER, false, false, true},
};

// Keys chosen by the input's bytes, each sent whole, with the reads cut where the input's
// high bits say; the delay passes only after a lone Escape and at the end.
void chosen_keys(std::string_view input, bool utf8) {
    KeyDecoder decoder(utf8);
    std::vector<TerminalKey> want, got;
    std::string unread;
    const auto arrive = [&] {
        decoder.feed(unread);
        unread.clear();
        take_all(decoder, got);
    };
    for (const char c : input) {
        const auto choice = static_cast<unsigned char>(c);
        const Encoded& e = ENCODED[(choice & 0x7F) % std::size(ENCODED)];
        if (!(utf8 ? e.utf8 : e.single_byte)) continue;
        want.push_back(e.key);
        for (const char p : e.pasted) want.push_back(pasted_character(p));
        for (const char b : e.bytes) {
            unread += b;
            if ((choice & 0x80) != 0) arrive();
        }
        if (e.pause_after) {
            arrive();
            decoder.time_passed();
            take_all(decoder, got);
        }
    }
    arrive();
    decoder.time_passed();
    take_all(decoder, got);
    require(got == want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool utf8 = (data[0] & 1) == 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    any_bytes(bytes, utf8);
    chosen_keys(bytes, utf8);
    return 0;
}
