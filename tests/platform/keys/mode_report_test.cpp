// A terminal's answer about one of its modes comes in the same stream as the keys, and is
// no key: never a typed character, however its bytes arrive.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/keys/key_decoder.h"

namespace {

std::vector<TerminalKey> decoded(const std::vector<std::string>& arrivals) {
    KeyDecoder decoder(true);
    std::vector<TerminalKey> keys;
    for (const std::string& bytes : arrivals) {
        decoder.feed(bytes);
        while (std::optional<TerminalKey> key = decoder.take()) keys.push_back(*key);
    }
    decoder.time_passed();
    while (std::optional<TerminalKey> key = decoder.take()) keys.push_back(*key);
    return keys;
}

TEST(ModeReport, IsOneReportAndNoKey) {
    const TerminalKey other = special_key(SpecialKey::other);
    const struct {
        const char* name;
        std::vector<std::string> arrivals;
        std::vector<TerminalKey> keys;
    } cases[] = {
        {"set", {"\x1b[?1007;1$y"}, {mode_report(1007, MODE_SET)}},
        {"reset", {"\x1b[?1007;2$y"}, {mode_report(1007, MODE_RESET)}},
        {"unknown to the terminal", {"\x1b[?1007;0$y"}, {mode_report(1007, MODE_UNKNOWN)}},
        {"byte by byte",
         {"\x1b", "[", "?", "1", "0", "0", "7", ";", "1", "$", "y"},
         {mode_report(1007, MODE_SET)}},
        {"between typed keys",
         {"a\x1b[?2004;1$yb"},
         {typed_key('a'), mode_report(2004, MODE_SET), typed_key('b')}},
        // No state a terminal reports: one ignored key, still whole.
        {"a state out of range", {"\x1b[?1007;7$y"}, {other}},
        // The answer about the terminal's attributes, after one about a mode or alone.
        {"attributes after a mode",
         {"\x1b[?1007;2$y\x1b[?62;22c"},
         {mode_report(1007, MODE_RESET), mode_report(ATTRIBUTES_REPORT, MODE_UNKNOWN)}},
        {"attributes of a VT100", {"\x1b[?1;2c"}, {mode_report(ATTRIBUTES_REPORT, MODE_UNKNOWN)}},
        // rxvt's Shift forms end in '$' after plain parameters, as before.
        {"rxvt's Shift-Insert", {"\x1b[2$"}, {other}},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.arrivals), c.keys) << c.name;
}

}  // namespace
