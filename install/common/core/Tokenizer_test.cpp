/*
 * Checks the tokenizer mainly through a table: each row's text, delimiter and flags go through
 * GetAllTokens, and the result must equal the listed tokens. The remaining tests call NextToken
 * step by step, to see what it leaves in its output at the end and how it treats white space.
 */
#include "core/Tokenizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TokenCase {
    const char* text;
    char delimiter;
    uint32_t flags;
    std::vector<CStdStr> tokens;
};

// The flags are written as numbers: 1 is kQuotes, 2 kSkipLeadingSpace and 4 kEscapes, so 3 and 6
// are pairs of them. In the row a\,,b the first comma, at 2, loses its backslash; the search
// resumes at 2 of the shortened a,,b and splits there, giving "a," and "b".
const TokenCase kTokenCases[] = {
    // Flags 0.
    {"a,b", ',', 0, {"a", "b"}},
    {"a,,b", ',', 0, {"a", "", "b"}},
    {"a,", ',', 0, {"a"}},
    {",", ',', 0, {""}},
    {",a", ',', 0, {"", "a"}},
    {"", ',', 0, {}},
    {nullptr, ',', 0, {}},
    {" a , b ", ',', 0, {" a", "b "}},
    {"\"x,y\"", ',', 0, {"\"x", "y\""}},
    {"a\\,b", ',', 0, {"a\\", "b"}},
    {"name = value", '=', 0, {"name", "value"}},
    {"1.2.3", '.', 0, {"1", "2", "3"}},
    {"C:\\a\\b", '\\', 0, {"C:", "a", "b"}},
    // Flags 1: quoted tokens.
    {"'a;b';c", ';', 1, {"a;b", "c"}},
    {"\"a,b\"x,c", ',', 1, {"\"a,b\"x", "c"}},
    {"\"\"", ',', 1, {""}},
    {"\"", ',', 1, {"\""}},
    {"\"a'", ',', 1, {"\"a'"}},
    {" \"a,b\"", ',', 1, {" \"a", "b\""}},
    // Flags 2: leading white space skipped.
    {"  a, b", ',', 2, {"a", "b"}},
    {" \t ", ',', 2, {}},
    // Flags 3.
    {"\"x,y\" , z", ',', 3, {"x,y", "z"}},
    {"\"x,y", ',', 3, {"\"x", "y"}},
    {"  'p q' r", ' ', 3, {"p q", "r"}},
    // Flags 6: backslash escapes of the delimiter.
    {"a\\,b,c", ',', 6, {"a,b", "c"}},
    {"a\\,,b", ',', 6, {"a,", "b"}},
    {"\\,a", ',', 6, {",a"}},
    {",a", ',', 6, {"", "a"}},
    {"a\\b,c", ',', 6, {"a\\b", "c"}},
    {"a\\,b\\,c", ',', 6, {"a,b,c"}},
    {"  x\\,y", ',', 6, {"x,y"}},
};

TEST(Tokenizer, SplitsByFlags) {
    for (const auto& c : kTokenCases) {
        Tokenizer tokenizer(c.text, c.delimiter, c.flags);
        // The old entry must be gone afterwards, which shows that the vector is emptied and not
        // appended to.
        std::vector<CStdStr> tokens{"stale"};
        tokenizer.GetAllTokens(tokens);
        EXPECT_EQ(tokens, c.tokens) << '"' << (c.text ? c.text : "(null)") << "\" flags " << c.flags
                                    << " delimiter '" << c.delimiter << "'";
        EXPECT_FALSE(tokenizer.HasMoreTokens());
    }
}

TEST(Tokenizer, NextTokenEmptiesTheOutputAtTheEnd) {
    Tokenizer tokenizer("a", ',', 0);
    CStdStr token("sentinel");
    EXPECT_TRUE(tokenizer.HasMoreTokens());
    EXPECT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(token, "a");
    // A filled output makes the clearing on a false return visible.
    token = "sentinel";
    EXPECT_FALSE(tokenizer.NextToken(token));
    EXPECT_TRUE(token.IsEmpty());
}

TEST(Tokenizer, WhiteSpaceOnlyTextGivesNoTokenWithFlag2) {
    Tokenizer tokenizer("   ", ',', Tokenizer::kSkipLeadingSpace);
    // HasMoreTokens looks only at the length, so it is true until NextToken has trimmed the text
    // away.
    EXPECT_TRUE(tokenizer.HasMoreTokens());
    CStdStr token("sentinel");
    EXPECT_FALSE(tokenizer.NextToken(token));
    EXPECT_TRUE(token.IsEmpty());
    EXPECT_FALSE(tokenizer.HasMoreTokens());
}

TEST(Tokenizer, TokensAfterTheFirstLoseLeadingWhiteSpace) {
    Tokenizer tokenizer("a,  \t b,c", ',', 0);
    CStdStr token;
    ASSERT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(token, "a");
    ASSERT_TRUE(tokenizer.HasMoreTokens());
    ASSERT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(token, "b");
}

}  // namespace
