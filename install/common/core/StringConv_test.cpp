/*
 * Checks the string conversions against a simulated machine whose ANSI code page can be changed.
 * The fixture tests compare both directions, the null and failure results and the stop at the
 * terminator. The last two tests need no machine, because copying a buffer and building from
 * narrow text involve no code page.
 */
#include "core/StringConv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace {

class StringConvTest : public MachineTest {
  protected:
    // Call this before converting: it changes the machine profile that the later conversions in
    // the same test read.
    void UseCodePage(uint32_t codePage) {
        ChangeProfile([&](auto& profile) { profile.codePage = codePage; });
    }
};

struct RoundTripCase {
    const wchar_t* wide;
    const char* narrow;
};

// The machine's default ANSI code page is UTF-8.
const RoundTripCase kUtf8Cases[] = {
    {L"", ""},
    {L"abc", "abc"},
    {L"C:\\Program Files\\Vantrel", "C:\\Program Files\\Vantrel"},
    {L"Gr\u00fc\u00dfe",
     "Gr\xC3\xBC\xC3\x9F"
     "e"},
    {L"\u2603 \U0001F600", "\xE2\x98\x83 \xF0\x9F\x98\x80"},
};

TEST_F(StringConvTest, RoundTripsThroughUtf8) {
    for (const auto& c : kUtf8Cases) {
        const auto narrow = WideToNarrow(c.wide);
        // The assertion ends the test here, because the next check dereferences the buffer.
        ASSERT_NE(narrow, nullptr) << c.narrow;
        EXPECT_STREQ(narrow.get(), c.narrow);

        // Feeds the converted buffer back in, so the pair has to restore the original text as well
        // as match the expected bytes.
        const auto wide = NarrowToWide(narrow.get());
        ASSERT_NE(wide, nullptr) << c.narrow;
        EXPECT_STREQ(wide.get(), c.wide) << c.narrow;

        EXPECT_EQ(FromWide(c.wide), c.narrow);
        const auto viaString = ToWide(CStdStr(c.narrow));
        ASSERT_NE(viaString, nullptr) << c.narrow;
        EXPECT_STREQ(viaString.get(), c.wide) << c.narrow;
    }
}

TEST_F(StringConvTest, UsesTheMachinesAnsiCodePage) {
    UseCodePage(1252);
    const auto narrow = WideToNarrow(L"caf\u00e9");
    ASSERT_NE(narrow, nullptr);
    // In code page 1252 the accented letter is the single byte E9; in UTF-8 it would be the two
    // bytes C3 A9.
    EXPECT_STREQ(narrow.get(), "caf\xE9");
    const auto wide = NarrowToWide("caf\xE9");
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide.get(), L"caf\u00e9");
}

TEST_F(StringConvTest, NullOrUnconvertibleTextGivesNoBuffer) {
    EXPECT_EQ(WideToNarrow(nullptr), nullptr);
    EXPECT_EQ(NarrowToWide(nullptr), nullptr);
    EXPECT_TRUE(FromWide(nullptr).IsEmpty());

    // A code page the system does not know converts nothing.
    UseCodePage(12345);
    EXPECT_EQ(WideToNarrow(L"abc"), nullptr);
    EXPECT_EQ(NarrowToWide("abc"), nullptr);
    EXPECT_EQ(ToWide(CStdStr("abc")), nullptr);
    EXPECT_TRUE(FromWide(L"abc").IsEmpty());
}

TEST_F(StringConvTest, ConversionStopsAtTheTerminator) {
    // The array holds five characters and its terminator, but only a pointer is passed on, so the
    // text ends at the embedded NUL.
    const wchar_t wide[] = L"ab\0cd";
    const auto narrow = WideToNarrow(wide);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow.get(), "ab");
}

TEST(CopyToNewBuffer, CopiesTheTextWithItsTerminator) {
    const CStdStr texts[] = {"", "abc", CStdStr(std::string("a\0b", 3))};
    for (const auto& text : texts) {
        const auto buffer = CopyToNewBuffer(text);
        ASSERT_NE(buffer, nullptr);
        EXPECT_NE(buffer.get(), text.c_str());
        // memcmp compares past an embedded NUL where a string comparison would stop: for the three
        // characters of "a\0b" it checks four bytes, terminator included.
        EXPECT_EQ(std::memcmp(buffer.get(), text.c_str(), text.size() + 1), 0) << text;
    }
}

TEST(FromNarrow, IsTheCStringConstructor) {
    EXPECT_EQ(FromNarrow("abc"), "abc");
    EXPECT_TRUE(FromNarrow(nullptr).IsEmpty());
}

}  // namespace
