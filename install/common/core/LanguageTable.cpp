/*
 * Answers questions about languages from constant tables: texts per language, locale codes per
 * Windows language id, and groups of codes that stand for the same language. SelectLanguage builds
 * on MatchLanguage, which takes the user's locale from GetUserLocaleCode when no code is
 * requested. GetUserLocaleCode asks the system for ISO names first and turns to the id table only
 * when it does not get both. The right-to-left and CJK tests use no table; they compare the first
 * two characters of the code. The only lasting state is the list of equivalence groups, built on
 * first use and only read afterwards.
 */
#include "core/LanguageTable.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/Locale.h"

namespace {

using LanguageRow = std::array<const char*, 5>;

// The language table, searched in this order. Columns: "Language", "ISO Code", "Win Code",
// "Mac Code", "CodePage".
// clang-format off
constexpr LanguageRow kLanguages[] = {
    {"Afrikaans", "af", "0x36", "141", "1252"},
    {"Albanian", "sq", "0x1c", "36", "1250"},
    {"Amharic", "am", "0x5e", "85", "-1"},
    {"Arabic", "ar", "0x01", "12", "1256"},
    {"Armenian", "hy", "0x2b", "51", "0"},
    {"Assamese", "as", "0x4d", "68", "-1"},
    {"Azerbaijani", "az", "0x2c", "49", "-1"},
    {"Basque", "eu", "0x2d", "129", "1252"},
    {"Bengali (Bangla)", "bn", "0x45", "67", "-1"},
    {"Bulgarian", "bg", "0x02", "44", "1251"},
    {"Burmese", "my", "0x55", "77", "-1"},
    {"Byelorussian (Belarusian)", "be", "0x23", "46", "1251"},
    {"Cambodian", "km", "0x53", "78", "-1"},
    {"Catalan", "ca", "0x03", "130", "1252"},
    {"Chinese (Simplified)", "zh", "0x0804", "33", "936"},
    {"Chinese (Traditional)", "zh_HK", "0x0404", "19", "950"},
    {"Chinese (Traditional)", "zh_TW", "0x0404", "19", "950"},
    {"Croatian", "hr", "0x1a", "18", "1250"},
    {"Czech", "cs", "0x05", "38", "1250"},
    {"Danish", "da", "0x06", "7", "1252"},
    {"Dutch", "nl", "0x13", "4", "1252"},
    {"English", "en", "0x09", "0", "1252"},
    {"Estonian", "et", "0x25", "27", "1257"},
    {"Faeroese", "fo", "0x38", "30", "1252"},
    {"Farsi", "fa", "0x29", "31", "1256"},
    {"Finnish", "fi", "0x0b", "13", "1252"},
    {"French", "fr", "0x0c", "1", "1252"},
    {"Frisian", "fy", "0x62", "-1", "-1"},
    {"Galician", "gl", "0x56", "140", "1252"},
    {"Gaelic (Scottish)", "gd", "0x3c", "144", "-1"},
    {"Georgian", "ka", "0x37", "52", "0"},
    {"German", "de", "0x07", "2", "1252"},
    {"Greek", "el", "0x08", "14", "1253"},
    {"Guarani", "gn", "0x74", "133", "-1"},
    {"Gujarati", "gu", "0x47", "69", "0"},
    {"Hausa", "ha", "0x68", "-1", "-1"},
    {"Hebrew", "he", "0x0d", "10", "1255"},
    {"Hebrew", "iw", "0x0d", "10", "1255"},
    {"Hindi", "hi", "0x39", "21", "0"},
    {"Hungarian", "hu", "0x0e", "26", "1250"},
    {"Icelandic", "is", "0x0f", "15", "1252"},
    {"Indonesian", "id", "0x21", "81", "1252"},
    {"Indonesian", "in", "0x21", "81", "1252"},
    {"Inuktitut", "iu", "0x5d", "143", "-1"},
    {"Irish", "ga", "0x3c", "35", "-1"},
    {"Italian", "it", "0x10", "3", "1252"},
    {"Japanese", "ja", "0x11", "11", "932"},
    {"Kannada", "kn", "0x4b", "73", "0"},
    {"Kashmiri", "ks", "0x60", "61", "-1"},
    {"Kazakh", "kk", "0x3f", "48", "1251"},
    {"Kirghiz", "ky", "0x40", "54", "1251"},
    {"Korean", "ko", "0x12", "23", "949"},
    {"Laothian", "lo", "0x54", "79", "-1"},
    {"Latin", "la", "0x76", "131", "-1"},
    {"Latvian (Lettish)", "lv", "0x26", "28", "1257"},
    {"Lithuanian", "lt", "0x27", "24", "1257"},
    {"Macedonian", "mk", "0x2f", "43", "-1"},
    {"Malay", "ms", "0x3e", "83", "1252"},
    {"Malayalam", "ml", "0x4c", "72", "-1"},
    {"Maltese", "mt", "0x3a", "16", "-1"},
    {"Marathi", "mr", "0x4e", "66", "0"},
    {"Mongolian", "mn", "0x50", "57", "1251"},
    {"Nepali", "ne", "0x61", "64", "-1"},
    {"Norwegian", "no", "0x14", "9", "1252"},
    {"Oriya", "or", "0x48", "71", "-1"},
    {"Oromo (Afan, Galla)", "om", "0x72", "87", "-1"},
    {"Pashto (Pushto)", "ps", "0x63", "59", "-1"},
    {"Polish", "pl", "0x15", "25", "1250"},
    {"Portuguese", "pt", "0x16", "8", "1252"},
    {"Portuguese (Brazil)", "pt_BR", "0x416", "8", "1252"},
    {"Portuguese (Portugal)", "pt_PT", "0x816", "8", "1252"},
    {"Punjabi", "pa", "0x46", "70", "0"},
    {"Rhaeto-Romance", "rm", "0x17", "-1", "-1"},
    {"Romanian", "ro", "0x18", "37", "-1"},
    {"Russian", "ru", "0x19", "32", "1251"},
    {"Sanskrit", "sa", "0x4f", "65", "0"},
    {"Serbian", "sr", "0x1a", "42", "-1"},
    {"Sindhi", "sd", "0x59", "62", "-1"},
    {"Sinhalese", "si", "0x5b", "76", "-1"},
    {"Slovak", "sk", "0x1b", "39", "1250"},
    {"Slovenian", "sl", "0x24", "40", "1250"},
    {"Somali", "so", "0x77", "88", "-1"},
    {"Spanish", "es", "0x0a", "6", "1252"},
    {"Swahili (Kiswahili)", "sw", "0x41", "89", "1252"},
    {"Swedish", "sv", "0x1d", "5", "1252"},
    {"Tagalog", "tl", "0x64", "82", "-1"},
    {"Tajik", "tg", "0x28", "55", "-1"},
    {"Tamil", "ta", "0x49", "74", "0"},
    {"Tatar", "tt", "0x44", "135", "1251"},
    {"Telugu", "te", "0x4a", "75", "0"},
    {"Thai", "th", "0x1e", "22", "874"},
    {"Tibetan", "bo", "0x51", "63", "-1"},
    {"Tigrinya", "ti", "0x73", "86", "-1"},
    {"Tsonga", "ts", "0x31", "-1", "431"},
    {"Turkish", "tr", "0x1f", "17", "1254"},
    {"Turkmen", "tk", "0x42", "56", "-1"},
    {"Ukrainian", "uk", "0x22", "45", "1251"},
    {"Urdu", "ur", "0x20", "20", "1256"},
    {"Uzbek", "uz", "0x43", "47", "1254"},
    {"Vietnamese", "vi", "0x2a", "80", "1258"},
    {"Welsh", "cy", "0x52", "128", "-1"},
    {"Xhosa", "xh", "0x34", "-1", "-1"},
    {"Yiddish", "yi", "0x3d", "41", "-1"},
    {"Yiddish", "ji", "0x3d", "41", "-1"},
    {"Yoruba", "yo", "0x6a", "-1", "-1"},
    {"Zulu", "zu", "0x35", "-1", "-1"},
};
// clang-format on

// A Windows language id with its language code and the maker's language number (0 for English
// and the languages the maker does not number). Ids absent here give "en_US" and 0.
struct LangIdEntry {
    // The full id, with the primary language in the low ten bits and the sublanguage above them:
    // 0x0c0c is sublanguage 3 of language 0x0c. Each id may stand here once, since a search stops
    // at the first hit.
    uint32_t langId;
    // Not unique, so a code cannot be turned back into one id: 0x0412 and 0x0812 both give
    // "ko_KR".
    const char* localeCode;
    // Usually shared by the countries of a language (2 for de_DE, de_CH and de_AT), but it depends
    // on the id and not on the code: "no_NO" is 6 under 0x0414 and 45 under 0x0814.
    int langNumber;
};

// clang-format off
constexpr LangIdEntry kLangIds[] = {
    {0x0401, "ar_SA", 0},
    {0x0402, "bg_BG", 40},
    {0x0403, "ca_AD", 39},
    {0x0404, "zh_TW", 14},
    {0x0405, "cs_CZ", 15},
    {0x0406, "da_DK", 5},
    {0x0407, "de_DE", 2},
    {0x0408, "el_GR", 16},
    {0x040a, "es_ES", 28},
    {0x040b, "fi_FI", 9},
    {0x040c, "fr_FR", 1},
    {0x040d, "he_IL", 46},
    {0x040e, "hu_HU", 17},
    {0x040f, "is_IS", 18},
    {0x0410, "it_IT", 3},
    {0x0411, "ja_JP", 12},
    {0x0412, "ko_KR", 19},
    {0x0413, "nl_NL", 7},
    {0x0414, "no_NO", 6},
    {0x0415, "pl_PL", 20},
    {0x0416, "pt_BR", 21},
    {0x0418, "ro_RO", 32},
    {0x0419, "ru_RU", 22},
    {0x041a, "hr_HR", 38},
    {0x041b, "sk_SK", 23},
    {0x041c, "sq_AL", 43},
    {0x041d, "sv_SE", 8},
    {0x041e, "th_TH", 27},
    {0x041f, "tr_TR", 24},
    {0x0421, "in", 35},
    {0x0422, "uk_UA", 26},
    {0x0423, "be_BY", 41},
    {0x0424, "sl_SI", 29},
    {0x0425, "et_EE", 37},
    {0x0426, "lv_LV", 34},
    {0x0427, "lt_LT", 33},
    {0x042a, "vi_VN", 25},
    {0x042d, "eu_ES", 42},
    {0x0436, "af_ZA", 44},
    {0x0438, "fo_FO", 36},
    {0x0804, "zh_CN", 13},
    {0x0807, "de_CH", 2},
    {0x0809, "en_UK", 0},
    {0x080a, "es_MX", 28},
    {0x080c, "fr_BE", 1},
    {0x0810, "it_CH", 3},
    {0x0812, "ko_KR", 19},
    {0x0813, "nl_BE", 7},
    {0x0814, "no_NO", 45},
    {0x0816, "pt_PT", 10},
    {0x081a, "sr_YU", 30},
    {0x081d, "sv_FI", 8},
    {0x0c04, "zh_HK", 14},
    {0x0c07, "de_AT", 2},
    {0x0c09, "en_AU", 0},
    {0x0c0a, "es_ES", 28},
    {0x0c0c, "fr_CA", 1},
    {0x0c1a, "sr_YU", 31},
    {0x1004, "zh_SG", 13},
    {0x1007, "de_LU", 2},
    {0x1009, "en_CA", 0},
    {0x100a, "es_GT", 28},
    {0x100c, "fr_CH", 1},
    {0x1407, "de_LI", 2},
    {0x1409, "en_NZ", 0},
    {0x140a, "es_CR", 28},
    {0x140c, "fr_LU", 1},
    {0x1809, "en_IE", 0},
    {0x180a, "es_PA", 28},
    {0x1c09, "en_ZA", 0},
    {0x1c0a, "es_DO", 28},
    {0x2009, "en_JM", 0},
    {0x200a, "es_VE", 28},
    {0x2409, "en_JM", 0},
    {0x240a, "es_CO", 28},
    {0x2809, "en_BZ", 0},
    {0x280a, "es_PE", 28},
    {0x2c09, "en_TT", 0},
    {0x2c0a, "es_AR", 28},
    {0x300a, "es_EC", 28},
    {0x340a, "es_CL", 28},
    {0x380a, "es_UY", 28},
    {0x3c0a, "es_PY", 28},
    {0x400a, "es_BO", 28},
    {0x440a, "es_SV", 28},
    {0x480a, "es_HN", 28},
    {0x4c0a, "es_NI", 28},
    {0x500a, "es_PR", 28},
};
// clang-format on

// Codes that stand for the same language; MatchLanguage visits each group's members in
// ascending order ignoring case.
constexpr std::array<std::array<const char*, 3>, 3> kEquivalentLanguages = {{
    {"zh_HK", "zh_TW", nullptr},
    {"nb", "nn", "no"},
    {"he", "iw", nullptr},
}};

// The groups as string lists, so that MatchLanguage can use Contains and walk the members in list
// order. The static local is initialised once, even when several threads make the first call
// together; the returned reference stays valid until the program ends.
const std::vector<CStdStringList>& EquivalenceGroups() {
    static const std::vector<CStdStringList> groups = [] {
        std::vector<CStdStringList> built;
        for (const auto& members : kEquivalentLanguages) {
            CStdStringList group(CStdStringList::kNoDuplicates);
            for (const char* member : members) {
                // Groups of two members are filled up to the fixed array size with nullptr, which
                // must not reach Add.
                if (member != nullptr) {
                    group.Add(member);
                }
            }
            built.push_back(std::move(group));
        }
        return built;
    }();
    return groups;
}

// Compares the whole code, so "zh" finds only the Simplified row and not "zh_HK". There is no
// fallback here; GetLanguageInfo adds it. The result points into the constant table, or is nullptr
// when no row has the code, as for an empty one.
const LanguageRow* FindLanguageRow(const CStdStr& code) {
    const auto it =
        std::find_if(std::begin(kLanguages), std::end(kLanguages), [&code](const LanguageRow& row) {
            return CompareIgnoreCase(row[kLanguageColumnIsoCode], code.c_str()) == 0;
        });
    return it == std::end(kLanguages) ? nullptr : &*it;
}

// Compares all 32 bits without masking: 0x10407 does not match 0x0407, and the bare primary id
// 0x0009 matches nothing. The callers turn nullptr into their own defaults.
const LangIdEntry* FindLangId(uint32_t langId) {
    const auto it = std::find_if(std::begin(kLangIds), std::end(kLangIds),
                                 [langId](const LangIdEntry& e) { return e.langId == langId; });
    return it == std::end(kLangIds) ? nullptr : &*it;
}

}  // namespace

CStdStr GetLanguageInfo(const CStdStr& code, int column) {
    // The column is used as an array index below without another check, so negative and too large
    // numbers have to stop here.
    if (column < kLanguageColumnName || column > kLanguageColumnCodePage) {
        return CStdStr();
    }
    const LanguageRow* row = FindLanguageRow(code);
    // The full code goes first so that a country row wins: "pt_BR" gives Windows code "0x416",
    // while "pt_AO" has no row and takes "0x16" from "pt". A code of two characters is not tried
    // again, as its first two characters are the code just searched. No "_" is needed: "enx" ends
    // at "en".
    if (row == nullptr && code.GetLength() >= 3) {
        row = FindLanguageRow(code.Left(2));
    }
    return row == nullptr ? CStdStr() : CStdStr((*row)[column]);
}

// Tries a candidate in at most two passes: first the full code, then its two-character language
// part. Each pass looks for the candidate itself and then for the members of its group. With only
// "no" available, "nb_NO" is neither in the list nor in a group; it is cut to "nb", whose group
// {nb, nn, no} leads to "no". With only "zh" available, "zh_HK" finds no member of its group and
// matches as "zh" in the second pass.
CStdStr MatchLanguage(const CStdStringList& available, const CStdStr& requested) {
    CStdStr candidate = requested.empty() ? GetUserLocaleCode() : requested;
    for (;;) {
        if (available.Contains(candidate)) {
            // Returns the candidate and not the list's own entry, so "FR" requested from a list
            // with "fr" gives "FR". A caller that needs the list's spelling has to look it up.
            return candidate;
        }
        for (const CStdStringList& group : EquivalenceGroups()) {
            if (!group.Contains(candidate)) {
                continue;
            }
            for (const CStdStr& member : group) {
                if (available.Contains(member)) {
                    // The spelling comes from the group table here: "iw" requested from a list
                    // with "he" gives "he".
                    return member;
                }
            }
            // No code stands in two groups, so the remaining ones need no look once the
            // candidate's group has failed.
            break;
        }
        // After the cut the length is 2, so this condition fails in the second pass and the loop
        // ends. Everything behind the first "_" goes at once: "de_DE_x" becomes "de". A code such
        // as "fr-CA" has no "_" at position 2 and is not cut.
        if (candidate.GetLength() > 2 && candidate[2] == '_') {
            candidate = candidate.Left(2);
            continue;
        }
        return CStdStr();
    }
}

// Turns "no match" into a usable default. An empty result of MatchLanguage means just that, since
// it returns a code only after finding it in the list.
CStdStr SelectLanguage(const CStdStringList& available, const CStdStr& requested) {
    CStdStr chosen = MatchLanguage(available, requested);
    if (!chosen.empty()) {
        return chosen;
    }
    // The test for an empty list must come before front(), which needs at least one element. For
    // the list {de, en} and request "fr_CA" the result is "en"; for {de} alone it is "de".
    if (available.empty() || available.Contains("en")) {
        return "en";
    }
    return available.front();
}

uint16_t GetUserLangId() {
    return platform::GetUserDefaultLangId();
}

// The system's names take precedence and can differ from the fixed list: 0x0809 gives "en_GB" here
// but "en_UK" from LangIdToLocaleCode. Code that compares the two results must allow for this.
CStdStr GetUserLocaleCode() {
    const uint16_t langId = GetUserLangId();
    char country[20] = {};
    char language[20] = {};
    // Both names are required. If either call fails, the whole code comes from the fixed list, so
    // a system language is never joined to a country from the table.
    if (platform::GetLocaleInfo(langId, platform::kLocaleSIso3166CtryName, country,
                                sizeof country) > 0 &&
        platform::GetLocaleInfo(langId, platform::kLocaleSIso639LangName, language,
                                sizeof language) > 0) {
        CStdStr languageName(language);
        CStdStr countryName(country);
        CStdStr code;
        code.Format("%s_%s", languageName.MakeLower().c_str(), countryName.MakeUpper().c_str());
        return code;
    }
    return LangIdToLocaleCode(langId);
}

// English (United States), 0x0409, has no entry of its own and gets its code from this default, so
// changing the default changes that language too.
CStdStr LangIdToLocaleCode(uint32_t langId) {
    const LangIdEntry* entry = FindLangId(langId);
    return entry == nullptr ? CStdStr("en_US") : CStdStr(entry->localeCode);
}

// A result of 0 does not prove that the id is missing: 0x0401 and the English ids in the list
// carry 0 as well.
int LangIdToLangNumber(uint32_t langId) {
    const LangIdEntry* entry = FindLangId(langId);
    return entry == nullptr ? 0 : entry->langNumber;
}

namespace {

// Whether the code's first two characters are one of the two-letter codes, ignoring case.
bool StartsWithLanguage(const CStdStr& code, std::initializer_list<std::string_view> languages) {
    // A code of fewer than two characters names no language, so "h" and an empty code give false.
    if (code.size() < 2) {
        return false;
    }
    // Only two characters count and the rest is ignored, whether or not "_" follows. The view
    // refers to the characters of code and copies nothing.
    const std::string_view start = std::string_view(code).substr(0, 2);
    return std::any_of(languages.begin(), languages.end(), [&](std::string_view language) {
        return platform::EqualIgnoringCase(start, language);
    });
}

}  // namespace

// Codes are not normalised beforehand, so Hebrew has to be listed under both "he" and "iw".
// "HE_il" gives true, "hr" false.
bool IsRtlLanguage(const CStdStr& code) {
    return StartsWithLanguage(code, {"he", "iw", "ar"});
}

// Covers the variants with a country too: "zh_TW" and "zh_HK" both start with "zh".
bool IsCjkLanguage(const CStdStr& code) {
    return StartsWithLanguage(code, {"ja", "ko", "zh"});
}

bool IsCjkOrRtlLanguage(const CStdStr& code) {
    return IsCjkLanguage(code) || IsRtlLanguage(code);
}
