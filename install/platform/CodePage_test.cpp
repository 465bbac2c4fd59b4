#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class CodePageTest : public MachineTest {
  protected:
    static void UseCodePage(uint32_t codePage) {
        ChangeProfile([&](auto& profile) { profile.codePage = codePage; });
    }
};

struct RoundTrip {
    uint32_t codePage;
    const char* ansi;
    const wchar_t* wide;
};

constexpr RoundTrip kRoundTrips[] = {
    {65001, "plain ASCII", L"plain ASCII"},
    {65001,
     "Gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC",
     L"Gr\u00FC\u00DFe \u20AC"},
    {65001, "\xF0\x9F\x96\xA8 printer", L"\U0001F5A8 printer"},
    {1252,
     "Gr\xFC\xDF"
     "e \x80",
     L"Gr\u00FC\u00DFe \u20AC"},
    {1252, "caf\xE9 \x93quoted\x94", L"caf\u00E9 \u201Cquoted\u201D"},
    {1251, "\xCF\xF0\xE8\xED\xF2\xE5\xF0", L"\u041F\u0440\u0438\u043D\u0442\u0435\u0440"},
    {932, "\x83\x76\x83\x8A\x83\x93\x83\x5E", L"\u30D7\u30EA\u30F3\u30BF"},
};

TEST_F(CodePageTest, AnsiAndWideRoundTripInTheProfilesCodePage) {
    for (const RoundTrip& c : kRoundTrips) {
        UseCodePage(c.codePage);
        // MultiByteToWideChar and WideCharToMultiByte over the system's ANSI code page.
        EXPECT_EQ(AnsiToWide(c.ansi), c.wide) << "code page " << c.codePage << " " << c.ansi;
        EXPECT_EQ(WideToAnsi(c.wide), c.ansi) << "code page " << c.codePage << " " << c.ansi;
        EXPECT_EQ(Utf16LeToAnsi(AnsiToUtf16Le(c.ansi)), c.ansi) << "code page " << c.codePage;
    }
}

TEST_F(CodePageTest, DefaultCodePageIsUtf8) {
    EXPECT_EQ(AnsiCodePage(), kCodePageUtf8);
}

TEST_F(CodePageTest, UnmappableCharacterBecomesQuestionMark) {
    UseCodePage(1252);
    // WideCharToMultiByte writes the default character "?" for a character the code page lacks.
    EXPECT_EQ(WideToAnsi(L"a\u0416b\U0001F5A8c"), "a?b?c");
}

TEST_F(CodePageTest, InvalidBytesBecomeReplacementCharacter) {
    // MultiByteToWideChar with UTF-8 turns invalid sequences into U+FFFD.
    EXPECT_EQ(AnsiToWide("a\xFF"
                         "b\xC3"),
              L"a\uFFFDb\uFFFD");
    EXPECT_EQ(AnsiToWide("\xC0\xAF"), L"\uFFFD\uFFFD");            // overlong "/"
    EXPECT_EQ(AnsiToWide("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD");  // a surrogate
    UseCodePage(1252);
    // 0x81 has no character in code page 1252.
    EXPECT_EQ(AnsiToWide("x\x81y"), L"x\uFFFDy");
}

TEST_F(CodePageTest, Utf16LeBytesWithSurrogatePairs) {
    const std::string bytes("P\0r\0\x3D\xD8\xA8\xDD", 8);
    // UTF-16LE: "Pr" and U+1F5A8 as the surrogate pair D83D DDA8.
    EXPECT_EQ(Utf16LeToAnsi(bytes), "Pr\xF0\x9F\x96\xA8");
    EXPECT_EQ(AnsiToUtf16Le("Pr\xF0\x9F\x96\xA8"), bytes);
    // A trailing odd byte is not a unit.
    EXPECT_EQ(Utf16LeToAnsi(std::string("A\0B", 3)), "A");
    // A lone surrogate becomes U+FFFD.
    EXPECT_EQ(Utf16LeToAnsi(std::string("\x3D\xD8"
                                        "A\0",
                                        4)),
              "\xEF\xBF\xBD"
              "A");
}

TEST_F(CodePageTest, UnknownCodePageFailsWithInvalidParameter) {
    UseCodePage(4242);
    SetLastError(0xdeadbeef);
    // An unknown code page: no text, ERROR_INVALID_PARAMETER.
    EXPECT_EQ(WideToAnsi(L"abc"), "");
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(AnsiToWide("abc"), L"");
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

TEST_F(CodePageTest, SuccessLeavesLastErrorAlone) {
    UseCodePage(1252);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(AnsiToWide("abc"), L"abc");
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
}

TEST_F(CodePageTest, ExplicitCodePageConversions) {
    EXPECT_EQ(MultiByteToWide(28591, "\xE9"), L"\u00E9");
    EXPECT_EQ(WideToMultiByte(1252, L"\u20AC"), "\x80");
    EXPECT_EQ(WideToMultiByte(65001, L"\u20AC"), "\xE2\x82\xAC");
}

struct BoundaryCase {
    uint32_t codePage;
    std::string text;
    std::size_t maxBytes;
    std::size_t expected;
};

// A cut ends before the character that would not fit whole (CharNextExA steps over a lead byte
// and its trail byte together).
TEST(CharacterBoundaryTest, ACutNeverSplitsACharacter) {
    std::string letters;
    for (int i = 0; i < 600; ++i) {
        letters += "\xC3\xA9";
    }
    const BoundaryCase cases[] = {
        {65001, "abc", 5, 3},
        {65001, "abc", 3, 3},
        {65001, letters, 511, 510},
        {65001, "a\xE2\x82\xAC", 3, 1},
        {65001, "\xF0\x9F\x96\xA8!", 4, 4},
        {65001, "\xF0\x9F\x96\xA8!", 3, 0},
        // Bytes that begin no character count one by one.
        {65001, "\xFF\xFF\xFF", 2, 2},
        {65001, "\x82\xA9x", 1, 1},
        // Shift-JIS: a trail byte may lie in the ASCII range.
        {932, "\x83\x5E\x83\x5E", 3, 2},
        {932, "a\x83\x76", 2, 1},
        {932, "\xA0\xA0\xA0", 2, 2},
        {936, "\xC4\xE3\xBA\xC3", 3, 2},
        {949, "a\xC7\xD1", 2, 1},
        {950, "\xA6\x4C\xA6\x4C", 1, 0},
        {1361, "\x88\x61\x88\x61", 3, 2},
        // A lead byte before a NUL stands alone.
        {932, std::string("\x83\0x", 3), 1, 1},
        {1252, "\xE9\xE9\xE9", 2, 2},
    };
    for (const BoundaryCase& c : cases) {
        EXPECT_EQ(CharacterBoundary(c.codePage, c.text, c.maxBytes), c.expected)
            << c.codePage << " " << c.text.size() << " bytes, at most " << c.maxBytes;
    }
}

}  // namespace
}  // namespace platform
