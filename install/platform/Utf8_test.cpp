/*
 * Checks the UTF-8 decoder against a table of good and broken sequences, and the encoder at the
 * limits between its lengths. The table runs as one parameterized test per row. Two further tests
 * cover decoding from inside a text and the way back from encoded bytes to the same code point.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

struct DecodeCase {
    const char* name;
    std::string text;
    char32_t codePoint;
    std::size_t length;
    bool valid;
};

// For an invalid row the code point is the lead byte itself and the length 1. The null byte is
// built with a count, since a plain literal would give an empty string and the decoder needs a
// byte at its position. The literal "\xC3" "A" is split because A would otherwise be read as a
// further hex digit.
const DecodeCase kDecodeCases[] = {
    {"Ascii", "A", U'A', 1, true},
    {"Nul", std::string(1, '\0'), 0, 1, true},
    {"TwoBytes", "\xC3\xBC", 0xFC, 2, true},
    {"ThreeBytes", "\xE2\x82\xAC", 0x20AC, 3, true},
    {"FourBytes", "\xF0\x9F\x96\xA8", 0x1F5A8, 4, true},
    {"LastScalar", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
    // Each invalid byte stands alone: the decoder goes on with the next byte.
    {"StrayContinuation", "\x80", 0x80, 1, false},
    {"LeadAtTheEnd", "\xC3", 0xC3, 1, false},
    {"LeadWithoutContinuation",
     "\xC3"
     "A",
     0xC3, 1, false},
    {"TruncatedThreeBytes", "\xE2\x82", 0xE2, 1, false},
    {"OverlongSlash", "\xC0\xAF", 0xC0, 1, false},
    {"OverlongThreeBytes", "\xE0\x80\xAF", 0xE0, 1, false},
    {"EncodedSurrogate", "\xED\xA0\x80", 0xED, 1, false},
    {"AboveTheLastScalar", "\xF4\x90\x80\x80", 0xF4, 1, false},
    {"FiveByteLead", "\xF8\x88\x80\x80\x80", 0xF8, 1, false},
};

class Utf8DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, DecodesOneSequence) {
    const DecodeCase& c = GetParam();
    const Utf8Char decoded = DecodeUtf8At(c.text, 0);
    EXPECT_EQ(decoded.codePoint, c.codePoint);
    EXPECT_EQ(decoded.length, c.length);
    EXPECT_EQ(decoded.valid, c.valid);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Test, DecodesFromTheGivenPosition) {
    const std::string text = "a\xE2\x82\xAC";
    const Utf8Char decoded = DecodeUtf8At(text, 1);
    EXPECT_EQ(decoded.codePoint, 0x20ACu);
    EXPECT_EQ(decoded.length, 3u);
    // A sequence cut by the end of the text is invalid even when its bytes so far are good.
    EXPECT_FALSE(DecodeUtf8At(std::string_view(text).substr(0, 3), 1).valid);
}

TEST(Utf8Test, AppendsTheShortestFormAndReplacesNonScalars) {
    struct Case {
        char32_t codePoint;
        const char* utf8;
    } const cases[] = {
        {U'A', "A"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        // Surrogates and values above U+10FFFF are not scalars: U+FFFD.
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        // The leading character shows that AppendUtf8 adds to the text instead of replacing it,
        // and puts the encoded bytes at position 1 for the decoding below.
        std::string out = "<";
        AppendUtf8(out, c.codePoint);
        EXPECT_EQ(out, std::string("<") + c.utf8) << std::hex << static_cast<uint32_t>(c.codePoint);
        // Replaced values are left out, as they come back as U+FFFD.
        if (IsUnicodeScalar(c.codePoint)) {
            const Utf8Char back = DecodeUtf8At(out, 1);
            EXPECT_TRUE(back.valid && back.codePoint == c.codePoint)
                << std::hex << static_cast<uint32_t>(c.codePoint);
        }
    }
}

}  // namespace
}  // namespace platform
