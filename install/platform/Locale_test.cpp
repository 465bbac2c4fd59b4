#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

class LocaleTest : public MachineTest {
  protected:
    static void UseLanguage(uint32_t langId) {
        ChangeProfile([&](auto& profile) { profile.languageId = langId; });
    }

    // The text GetLocaleInfo gives for a query, or "<error N>".
    static std::string Query(uint32_t locale, uint32_t type) {
        char buffer[20];
        std::memset(buffer, 'x', sizeof buffer);
        SetLastError(kSentinel);
        const int written = GetLocaleInfo(locale, type, buffer, sizeof buffer);
        if (written == 0) {
            return "<error " + std::to_string(GetLastError()) + ">";
        }
        EXPECT_EQ(GetLastError(), kSentinel) << "success leaves the last error alone";
        EXPECT_EQ(static_cast<size_t>(written), std::strlen(buffer) + 1);
        return buffer;
    }
};

TEST_F(LocaleTest, UserDefaultLanguageComesFromTheProfile) {
    // GetUserDefaultLangID of an English (United States) installation.
    EXPECT_EQ(GetUserDefaultLangId(), 0x0409);
    UseLanguage(0x0c0c);
    EXPECT_EQ(GetUserDefaultLangId(), 0x0c0c);
    // A language id is 16 bits; higher bits of the profile value are not part of it.
    UseLanguage(0x10407);
    EXPECT_EQ(GetUserDefaultLangId(), 0x0407);
}

struct NamesCase {
    uint32_t locale;
    const char* language;
    const char* country;
};

constexpr NamesCase kNames[] = {
    {0x0409, "en", "US"}, {0x0809, "en", "GB"},  {0x0c0c, "fr", "CA"}, {0x0407, "de", "DE"},
    {0x0c04, "zh", "HK"}, {0x0404, "zh", "TW"},  {0x040d, "he", "IL"}, {0x0414, "nb", "NO"},
    {0x0416, "pt", "BR"}, {0x2409, "en", "029"}, {0x500a, "es", "PR"},
};

TEST_F(LocaleTest, IsoNamesOfKnownLocales) {
    for (const NamesCase& c : kNames) {
        // LOCALE_SISO639LANGNAME and LOCALE_SISO3166CTRYNAME.
        EXPECT_EQ(Query(c.locale, kLocaleSIso639LangName), c.language) << std::hex << c.locale;
        EXPECT_EQ(Query(c.locale, kLocaleSIso3166CtryName), c.country) << std::hex << c.locale;
        EXPECT_EQ(Query(c.locale, kLocaleSIso3166CtryName | kLocaleNoUserOverride), c.country)
            << std::hex << c.locale;
    }
}

TEST_F(LocaleTest, DefaultLocalesStandForTheUsersLanguage) {
    UseLanguage(0x0c0c);
    for (const uint32_t locale : {kLocaleNeutral, kLocaleUserDefault, kLocaleSystemDefault}) {
        EXPECT_EQ(Query(locale, kLocaleSIso639LangName), "fr") << locale;
        EXPECT_EQ(Query(locale, kLocaleSIso3166CtryName), "CA") << locale;
    }
}

TEST_F(LocaleTest, UnknownLocaleOrQueryIsAnInvalidParameter) {
    // A neutral language id (primary language only), an id no Windows has, another sort order
    // and a query type the layer does not answer all fail with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(Query(0x0009, kLocaleSIso639LangName), "<error 87>");
    EXPECT_EQ(Query(0x7f7f, kLocaleSIso639LangName), "<error 87>");
    EXPECT_EQ(Query(0x10409, kLocaleSIso639LangName), "<error 87>");
    EXPECT_EQ(Query(0x0409, 0x2), "<error 87>");
    UseLanguage(0x7f7f);
    EXPECT_EQ(Query(kLocaleUserDefault, kLocaleSIso3166CtryName), "<error 87>");
}

TEST_F(LocaleTest, SizeZeroReportsTheLengthAndWritesNothing) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // With cchData 0 the function returns the size needed, terminating null included.
    EXPECT_EQ(GetLocaleInfo(0x2409, kLocaleSIso3166CtryName, buffer, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
    EXPECT_EQ(GetLocaleInfo(0x2409, kLocaleSIso3166CtryName, nullptr, 0), 4);
}

TEST_F(LocaleTest, TooSmallBufferFailsWithInsufficientBuffer) {
    char buffer[3];
    SetLastError(kSentinel);
    // "029" needs four characters.
    EXPECT_EQ(GetLocaleInfo(0x2409, kLocaleSIso3166CtryName, buffer, 3), 0);
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    char exact[4];
    EXPECT_EQ(GetLocaleInfo(0x2409, kLocaleSIso3166CtryName, exact, 4), 4);
    EXPECT_STREQ(exact, "029");
}

TEST_F(LocaleTest, NullBufferWithASizeIsAnInvalidParameter) {
    SetLastError(kSentinel);
    EXPECT_EQ(GetLocaleInfo(0x0409, kLocaleSIso639LangName, nullptr, 20), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

}  // namespace
}  // namespace platform
