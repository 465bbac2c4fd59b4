/*
 * Checks both lookups against one table of language codes, then the fonts made for a language. The
 * font tests ask the toolkit's enumerator which faces it lists and compare with that, so they
 * expect no fixed face name, but they need a system that lists at least one face.
 */
#include "framework/base/LanguageFont.h"

#include <gtest/gtest.h>

#include "framework/base/FrontEndFontEnumerator.h"
#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"

namespace {

using LanguageFontTest = guitest::GuiTest;

struct LanguageCase {
    const char* language;
    wxFontEncoding encoding;
    const char* charset;
};

// The rows probe the edges of the matching: "JA_jp" and "ZH_hk" ignore case, "zh_CN" misses the
// whole-code row and falls to the two letters "zh", and "" and "j", too short to hold a language,
// must give the default.
const LanguageCase kLanguages[] = {
    {"ja", wxFONTENCODING_CP932, "Shift-JIS"},
    {"JA_jp", wxFONTENCODING_CP932, "Shift-JIS"},
    {"zh_TW", wxFONTENCODING_CP950, "Windows-950"},
    {"zh_HK", wxFONTENCODING_CP950, "Windows-950"},
    {"ZH_hk", wxFONTENCODING_CP950, "Windows-950"},
    {"zh_CN", wxFONTENCODING_CP936, "Windows-936"},
    {"zh", wxFONTENCODING_CP936, "Windows-936"},
    {"zh_TWN", wxFONTENCODING_CP936, "Windows-936"},  // only the whole code "zh_TW" is Taiwan's
    {"ko", wxFONTENCODING_CP949, "Windows-949"},
    {"th_TH", wxFONTENCODING_CP874, "Windows-874"},
    {"ru", wxFONTENCODING_CP1251, "Windows-1251"},
    {"bg", wxFONTENCODING_CP1251, "Windows-1251"},
    {"pl", wxFONTENCODING_CP1250, "Windows-1250"},
    {"cs", wxFONTENCODING_CP1250, "Windows-1250"},
    {"hu", wxFONTENCODING_CP1250, "Windows-1250"},
    {"ro", wxFONTENCODING_CP1250, "Windows-1250"},
    {"sl", wxFONTENCODING_CP1250, "Windows-1250"},
    {"el", wxFONTENCODING_CP1253, "Windows-1253"},
    {"he", wxFONTENCODING_CP1255, "Windows-1255"},
    {"ar", wxFONTENCODING_CP1256, "windows-1256"},
    {"ar_SA", wxFONTENCODING_CP1256, "windows-1256"},
    {"tr_TR", wxFONTENCODING_CP1254, "windows-1254"},
    {"de", wxFONTENCODING_DEFAULT, "Windows-1252"},
    {"en_US", wxFONTENCODING_DEFAULT, "Windows-1252"},
    {"iw", wxFONTENCODING_DEFAULT, "Windows-1252"},
    {"", wxFONTENCODING_DEFAULT, "Windows-1252"},
    {"j", wxFONTENCODING_DEFAULT, "Windows-1252"},
};

TEST_F(LanguageFontTest, ALanguageHasItsEncodingAndCharset) {
    for (const LanguageCase& c : kLanguages) {
        // The code goes into the failure message, since the loop would not show otherwise which
        // row failed.
        EXPECT_EQ(LanguageToEncoding(c.language), c.encoding) << c.language;
        EXPECT_EQ(LanguageToCharset(c.language), c.charset) << c.language;
    }
}

// A face that the toolkit lists.
wxString ListedFace() {
    FrontEndFontEnumerator enumerator;
    enumerator.EnumerateFacenames();
    // An empty string means that no face is listed; the caller asserts on it first.
    return enumerator.GetFaceNames().empty() ? wxString() : enumerator.GetFaceNames()[0];
}

TEST_F(LanguageFontTest, AListedFaceIsUsedAsGivenInAnyCase) {
    const wxString face = ListedFace();
    ASSERT_FALSE(face.empty());
    // Upper case usually differs from the listed spelling, so the face is found only when case is
    // ignored; the font must still keep the spelling it was given.
    const std::unique_ptr<wxFont> font = MakeLanguageFont("zh_CN", FromWxString(face.Upper()), 10);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsOk());
    EXPECT_EQ(font->GetFaceName(), face.Upper());
    EXPECT_EQ(font->GetPointSize(), 10);
    EXPECT_EQ(font->GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(font->GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(font->GetUnderlined());
}

TEST_F(LanguageFontTest, AFaceNotListedGivesWayToAListedOne) {
    FrontEndFontEnumerator enumerator;
    enumerator.EnumerateFacenames();
    // The empty name stands for "Arial", which may or may not be listed here, so the test asks
    // only that the resulting face is a listed one.
    for (const char* face : {"No Such Face 12345", ""}) {
        const std::unique_ptr<wxFont> font = MakeLanguageFont("de", face, 12);
        ASSERT_NE(font, nullptr) << face;
        EXPECT_NE(enumerator.GetFaceNames().Index(font->GetFaceName(), false), wxNOT_FOUND)
            << font->GetFaceName();
        EXPECT_EQ(font->GetPointSize(), 12);
    }
}

}  // namespace
