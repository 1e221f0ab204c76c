/*
 * Checks that utf8_encode gives UTF-8 bytes for valid code points and U+FFFD for invalid ones.
 */
#include "platform/screen/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, EncodingReplacesInvalidCodePoints) {
    EXPECT_EQ(utf8_encode(U'A'), "A");
    EXPECT_EQ(utf8_encode(U'\u2591'), "\xE2\x96\x91");
    EXPECT_EQ(utf8_encode(0xD800), "\xEF\xBF\xBD") << "a lone surrogate";
    EXPECT_EQ(utf8_encode(0x110000), "\xEF\xBF\xBD") << "beyond Unicode";
}

}  // namespace
