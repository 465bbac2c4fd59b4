/*
 * Runs FormatWithString over a table of pieces, covering padding, precision, literal percent signs
 * and conversions that must stay as written, then over very large input.
 */
#include "core/StringFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PieceCase {
    const char* piece;
    const char* value;
    const char* expected;
};

// For "%-6.3s|" the precision cuts "abcdef" to "abc", and the width then adds three blanks on the
// right.
const PieceCase kPieceCases[] = {
    {"a=%s, b=", "1", "a=1, b="},
    {"%-4s|", "2", "2   |"},
    {"%5s", "b", "    b"},
    {"%.2s!", "abcdef", "ab!"},
    {"%-6.3s|", "abcdef", "abc   |"},
    {"100%% %s", "x", "100% x"},
    {"no conversion", "x", "no conversion"},
    // Other conversions are copied as written and never read an argument.
    {"%d %n %x", "x", "%d %n %x"},
    {"%d%n", "x", "%d%n"},
    {"%*s", "x", "%*s"},
    {"%+5s", "x", "%+5s"},
    {"tail %", "x", "tail %"},
    {"%", "x", "%"},
    // Only the first string conversion takes the value.
    {"%s and %s", "v", "v and %s"},
    {"%s", "", ""},
    {"", "x", ""},
};

TEST(StringFormatTest, APieceTakesItsValueOnlyThroughAStringConversion) {
    for (const PieceCase& c : kPieceCases) {
        EXPECT_EQ(FormatWithString(c.piece, c.value), c.expected) << c.piece;
    }
}

TEST(StringFormatTest, HugeWidthsAndManyPercentSignsStayBounded) {
    // The width is capped while its digits are read, so the result is 65535 blanks and the "x".
    EXPECT_EQ(FormatWithString("%99999999999999999999s", "x").size(), kMaxFormatWidth);
    const std::string percents(10000, '%');
    EXPECT_EQ(FormatWithString(percents, "x"), std::string(5000, '%'));
    // The 10000 signs pair up completely, which leaves no "%" to start a conversion with the final
    // "s".
    EXPECT_EQ(FormatWithString(percents + "s", "x"), std::string(5000, '%') + "s");
}

}  // namespace
