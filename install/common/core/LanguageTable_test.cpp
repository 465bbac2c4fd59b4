/*
 * Checks the language functions mostly with tables of inputs and expected results, whose loops
 * print the failing input. Tests that depend on the user's language set it through the fixture's
 * machine profile; the others pass codes or ids directly. The matching tests build their list of
 * available codes with ListOf, so its sorting decides which code counts as first.
 */
#include "core/LanguageTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace {

class LanguageTableTest : public MachineTest {
  protected:
    // Changes the language id in the test machine's profile. The language functions read the
    // system on every call, so the next call already sees the new id.
    static void UseLanguage(uint32_t langId) {
        ChangeProfile([&](auto& profile) { profile.languageId = langId; });
    }
};

struct InfoCase {
    const char* code;
    // Deliberately also takes values outside 0 to 4, for which an empty text is expected.
    int column;
    const char* expected;
};

constexpr InfoCase kInfo[] = {
    {"pt_BR", 2, "0x416"},
    {"PT_br", 2, "0x416"},
    {"pt_AO", 2, "0x16"},  // another country falls back to the language
    {"pt", 0, "Portuguese"},
    {"en", 0, "English"},
    {"en", 1, "en"},
    {"en", 2, "0x09"},
    {"en", 3, "0"},
    {"en", 4, "1252"},
    {"enx", 0, "English"},  // three characters or more fall back to the first two
    {"zh", 0, "Chinese (Simplified)"},
    {"zh_CN", 2, "0x0804"},
    {"zh_HK", 0, "Chinese (Traditional)"},
    {"zh_TW", 4, "950"},
    {"iw", 0, "Hebrew"},
    {"ji", 0, "Yiddish"},
    {"in", 2, "0x21"},
    {"fy", 3, "-1"},
    {"ts", 4, "431"},
    {"hy", 4, "0"},
    {"af", 0, "Afrikaans"},
    {"zu", 0, "Zulu"},
    {"xx", 0, ""},
    {"xx_YY", 0, ""},
    {"e", 0, ""},  // too short to fall back
    {"", 0, ""},
    {"en", 5, ""},
    {"en", -1, ""},
};

// Covers exact rows, the fallback to the first two characters and the inputs that must give an
// empty text.
TEST_F(LanguageTableTest, GetLanguageInfo) {
    for (const InfoCase& c : kInfo) {
        EXPECT_EQ(GetLanguageInfo(c.code, c.column), c.expected) << c.code << " " << c.column;
    }
}

struct LangIdCase {
    uint32_t langId;
    const char* locale;
    int number;
};

constexpr LangIdCase kLangIds[] = {
    {0x0409, "en_US", 0},  {0x0809, "en_UK", 0},  {0x2009, "en_JM", 0},  {0x2409, "en_JM", 0},
    {0x0401, "ar_SA", 0},  {0x0403, "ca_AD", 39}, {0x0404, "zh_TW", 14}, {0x0c04, "zh_HK", 14},
    {0x0804, "zh_CN", 13}, {0x1004, "zh_SG", 13}, {0x0407, "de_DE", 2},  {0x1407, "de_LI", 2},
    {0x040c, "fr_FR", 1},  {0x0c0c, "fr_CA", 1},  {0x140c, "fr_LU", 1},  {0x0410, "it_IT", 3},
    {0x0810, "it_CH", 3},  {0x0406, "da_DK", 5},  {0x0414, "no_NO", 6},  {0x0814, "no_NO", 45},
    {0x0413, "nl_NL", 7},  {0x0813, "nl_BE", 7},  {0x041d, "sv_SE", 8},  {0x081d, "sv_FI", 8},
    {0x040b, "fi_FI", 9},  {0x0816, "pt_PT", 10}, {0x0416, "pt_BR", 21}, {0x0411, "ja_JP", 12},
    {0x0412, "ko_KR", 19}, {0x0812, "ko_KR", 19}, {0x040d, "he_IL", 46}, {0x0421, "in", 35},
    {0x081a, "sr_YU", 30}, {0x0c1a, "sr_YU", 31}, {0x041a, "hr_HR", 38}, {0x0436, "af_ZA", 44},
    {0x0438, "fo_FO", 36}, {0x042a, "vi_VN", 25}, {0x0424, "sl_SI", 29}, {0x041c, "sq_AL", 43},
    {0x0000, "en_US", 0},  {0x0009, "en_US", 0},  {0x7f7f, "en_US", 0},  {0x10407, "en_US", 0},
};

// The last ids of the table are absent from the fixed list and must give the defaults; 0x10407
// would be taken for German if the id were cut to 16 bits.
TEST_F(LanguageTableTest, LocaleCodeAndLanguageNumberOfALanguageId) {
    for (const LangIdCase& c : kLangIds) {
        EXPECT_EQ(LangIdToLocaleCode(c.langId), c.locale) << std::hex << c.langId;
        EXPECT_EQ(LangIdToLangNumber(c.langId), c.number) << std::hex << c.langId;
    }
}

TEST_F(LanguageTableTest, EverySpanishIdIsNumber28) {
    // The step 0x400 raises the sublanguage by one and keeps the primary language 0x0a, so the
    // loop visits 20 ids, from 0x040a to 0x500a.
    for (uint32_t langId = 0x040a; langId <= 0x500a; langId += 0x400) {
        EXPECT_EQ(LangIdToLangNumber(langId), 28) << std::hex << langId;
        EXPECT_EQ(LangIdToLocaleCode(langId).Left(3), "es_") << std::hex << langId;
    }
    // The next id after the loop's last one has no entry, so it gets the defaults even though its
    // primary language is Spanish.
    EXPECT_EQ(LangIdToLangNumber(0x540a), 0);
    EXPECT_EQ(LangIdToLocaleCode(0x540a), "en_US");
}

TEST_F(LanguageTableTest, UserLanguageAndLocaleCodeFollowTheMachine) {
    // Relies on the language a fresh test machine starts with, so it has to run before the first
    // UseLanguage.
    EXPECT_EQ(GetUserLangId(), 0x0409);
    EXPECT_EQ(GetUserLocaleCode(), "en_US");

    struct {
        // Must fit into 16 bits, because GetUserLangId returns uint16_t and is compared with this
        // value.
        uint32_t langId;
        const char* code;
    } const cases[] = {
        {0x0c0c, "fr_CA"},  {0x0407, "de_DE"}, {0x0809, "en_GB"},  // the system's ISO names
        {0x2409, "en_029"},                                        // a region number as given
        {0x0414, "nb_NO"},  {0x0812, "ko_KR"},  // a locale the system does not know: from the fixed
                                                // list
        {0x7f7f, "en_US"},
    };
    for (const auto& c : cases) {
        UseLanguage(c.langId);
        EXPECT_EQ(GetUserLangId(), c.langId);
        EXPECT_EQ(GetUserLocaleCode(), c.code) << std::hex << c.langId;
    }
}

// The list sorts its codes, so the order in a test case does not matter: {"fr", "de"} has "de" at
// the front.
CStdStringList ListOf(const std::vector<std::string>& codes) {
    CStdStringList list(CStdStringList::kNoDuplicates);
    for (const std::string& code : codes) {
        list.Add(code);
    }
    return list;
}

// Text of the available codes for failure messages, in the order of the test case and not of the
// sorted list.
std::string Show(const std::vector<std::string>& codes) {
    std::string shown = "{";
    for (const std::string& code : codes) {
        shown += " " + code;
    }
    return shown + " }";
}

struct MatchCase {
    std::vector<std::string> available;
    const char* requested;
    // Empty when MatchLanguage finds nothing; the next field then shows which default
    // SelectLanguage takes.
    const char* matched;
    const char* selected;
};

const MatchCase kMatches[] = {
    {{"de", "en", "fr"}, "fr_CA", "fr", "fr"},
    {{"de", "en"}, "fr_CA", "", "en"},
    {{"de"}, "fr_CA", "", "de"},
    {{"fr", "de"}, "xx", "", "de"},  // the list's first code in its ascending order
    {{}, "fr", "", "en"},
    {{"zh_TW"}, "zh_HK", "zh_TW", "zh_TW"},
    {{"zh_HK", "zh_TW"}, "zh_TW", "zh_TW", "zh_TW"},
    {{"zh"}, "zh_HK", "zh", "zh"},  // no member of the group available: the language alone
    {{"he"}, "iw", "he", "he"},
    {{"iw"}, "he", "iw", "iw"},
    {{"no"}, "nb_NO", "no", "no"},
    {{"nn", "no"}, "nb", "nn", "nn"},
    {{"fr"}, "FR", "FR", "FR"},  // the request's case is kept
    {{"FR"}, "fr", "fr", "fr"},
    {{"pt", "pt_BR"}, "pt_BR", "pt_BR", "pt_BR"},
    {{"pt", "pt_BR"}, "pt_PT", "pt", "pt"},
    {{"en", "fr"}, "fr-CA", "", "en"},  // no "_" at position 2: no language part to try
    {{"de", "en"}, "de_DE_x", "de", "de"},
};

// Runs both functions on the same list, so each row also shows that SelectLanguage keeps a match
// and replaces only an empty one.
TEST_F(LanguageTableTest, MatchAndSelectLanguage) {
    for (const MatchCase& c : kMatches) {
        const CStdStringList available = ListOf(c.available);
        EXPECT_EQ(MatchLanguage(available, c.requested), c.matched)
            << c.requested << " " << Show(c.available);
        EXPECT_EQ(SelectLanguage(available, c.requested), c.selected)
            << c.requested << " " << Show(c.available);
    }
}

TEST_F(LanguageTableTest, EmptyRequestTriesTheUsersLocaleThenItsLanguage) {
    // 0x0c0c makes the user's locale "fr_CA". The lists below then take away first the full code
    // and then "fr", until nothing matches and only SelectLanguage still gives a code.
    UseLanguage(0x0c0c);
    EXPECT_EQ(MatchLanguage(ListOf({"fr_CA", "fr", "en"}), ""), "fr_CA");
    EXPECT_EQ(MatchLanguage(ListOf({"fr", "en"}), ""), "fr");
    EXPECT_EQ(MatchLanguage(ListOf({"de", "en"}), ""), "");
    EXPECT_EQ(SelectLanguage(ListOf({"de", "en"}), ""), "en");
}

struct ScriptCase {
    const char* code;
    bool rtl;
    bool cjk;
};

constexpr ScriptCase kScripts[] = {
    {"he", true, false},     {"iw", true, false},    {"HE_il", true, false}, {"ar_SA", true, false},
    {"zh_TW", false, true},  {"zh_HK", false, true}, {"JA", false, true},    {"ko", false, true},
    {"en", false, false},    {"h", false, false},    {"z", false, false},    {"", false, false},
    {"fr_CA", false, false}, {"hr", false, false},
};

// Needs no test machine, as these functions look only at the text of the code. The expected value
// of the combined function is worked out from the two flags, so a row cannot contradict itself.
TEST(LanguageScriptTest, RightToLeftAndCjkLanguagesByTheirFirstTwoLetters) {
    for (const ScriptCase& c : kScripts) {
        EXPECT_EQ(IsRtlLanguage(c.code), c.rtl) << c.code;
        EXPECT_EQ(IsCjkLanguage(c.code), c.cjk) << c.code;
        EXPECT_EQ(IsCjkOrRtlLanguage(c.code), c.rtl || c.cjk) << c.code;
    }
}

}  // namespace
