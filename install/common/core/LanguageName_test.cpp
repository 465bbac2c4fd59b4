/*
 * Checks how a locale code becomes a language name through LangConv.ini, and that the code itself
 * comes back when the file or a usable value is missing.
 */
#include "core/LanguageName.h"

#include <gtest/gtest.h>

#include "core/SystemPath.h"
#include "core/testsupport/SystemTestSupport.h"

namespace {

class LanguageNameTest : public systemtest::SystemTest {
  protected:
    void SetUp() override {
        SystemTest::SetUp();
        // The configuration folder is expected beside this folder, so kConversion must keep the
        // same parent, C:\Pkg\install.
        SystemPath::SetWorkingDir("C:\\Pkg\\install\\x64");
    }
    static constexpr char kConversion[] = "C:\\Pkg\\install\\Config\\NLS\\LangConv.ini";
};

struct LanguageNameCase {
    const char* locale;
    const char* name;
};

constexpr LanguageNameCase kNames[] = {
    {"de_DE", "German"},
    // Codes are looked up ignoring case.
    {"DE_de", "German"},
    {"zh_TW", "Chinese Traditional"},
    // Missing, empty, or listed in another section: the code itself.
    {"xx_YY", "xx_YY"},
    {"fr_FR", "fr_FR"},
    {"it_IT", "it_IT"},
    {"", ""},
};

TEST_F(LanguageNameTest, NamesTheLocaleFromTheConversionFileElseKeepsTheCode) {
    // it_IT stands in another section and fr_FR has an empty value, so both must come back
    // unchanged.
    ASSERT_TRUE(WriteFile(kConversion,
                          "[Conversion]\nit_IT=Italian\n"
                          "[LocaleToName]\n; a comment\nde_DE = German\n"
                          "zh_TW=Chinese Traditional\nfr_FR=\n"));
    for (const LanguageNameCase& c : kNames) {
        EXPECT_EQ(LocaleToLanguageName(c.locale), c.name) << c.locale;
    }
}

// Writes no conversion file, so the lookup ends at the existence test.
TEST_F(LanguageNameTest, WithoutTheFileTheCodeStays) {
    EXPECT_EQ(LocaleToLanguageName("de_DE"), "de_DE");
}

}  // namespace
