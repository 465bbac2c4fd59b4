/*
 * Turns a language code into an encoding, a charset name and a font. All three rest on one table,
 * so the encoding and the charset of a language come from the same row, and a code without a row
 * gets the defaults. Making a font first lists the system's faces, then settles on one of them,
 * and only then builds the font with the language's encoding.
 */
#include "framework/base/LanguageFont.h"

#include <wx/settings.h>

#include <initializer_list>

#include "core/DebugLog.h"
#include "framework/base/FrontEndFontEnumerator.h"
#include "framework/base/WxBridge.h"
#include "platform/AsciiText.h"

namespace {

// A row of the language table: the codes it matches (whole codes, or the first two letters of a
// code), and what it gives.
struct LanguageRow {
    bool wholeCode;
    std::initializer_list<const char*> codes;
    wxFontEncoding encoding;
    const char* charset;
};

// The order counts, as the first match wins: the whole codes zh_TW and zh_HK must stand before zh,
// whose two letters match them too. So zh_TW gives Windows-950, while zh_CN falls through to
// Windows-936.
const LanguageRow kLanguages[] = {
    {false, {"ja"}, wxFONTENCODING_CP932, "Shift-JIS"},
    {true, {"zh_TW", "zh_HK"}, wxFONTENCODING_CP950, "Windows-950"},
    {false, {"zh"}, wxFONTENCODING_CP936, "Windows-936"},
    {false, {"ko"}, wxFONTENCODING_CP949, "Windows-949"},
    {false, {"th"}, wxFONTENCODING_CP874, "Windows-874"},
    {false, {"ru", "bg"}, wxFONTENCODING_CP1251, "Windows-1251"},
    {false, {"pl", "cs", "hu", "ro", "sl"}, wxFONTENCODING_CP1250, "Windows-1250"},
    {false, {"el"}, wxFONTENCODING_CP1253, "Windows-1253"},
    {false, {"he"}, wxFONTENCODING_CP1255, "Windows-1255"},
    {false, {"ar"}, wxFONTENCODING_CP1256, "windows-1256"},
    {false, {"tr"}, wxFONTENCODING_CP1254, "windows-1254"},
};

constexpr wxFontEncoding kOtherEncoding = wxFONTENCODING_DEFAULT;
constexpr const char* kOtherCharset = "Windows-1252";
constexpr const char* kDefaultFace = "Arial";

const LanguageRow* FindLanguage(const CStdStr& language) {
    // A code of fewer than two letters is its own prefix; an empty one matches no row.
    const std::string_view prefix = std::string_view(language).substr(0, 2);
    for (const LanguageRow& row : kLanguages) {
        for (const char* code : row.codes) {
            if (platform::EqualIgnoringCase(row.wholeCode ? std::string_view(language) : prefix,
                                            code)) {
                return &row;
            }
        }
    }
    return nullptr;
}

// Upper and lower case count as the same, so a request for arial finds Arial.
bool IsListed(const wxArrayString& faces, const wxString& face) {
    for (const wxString& listed : faces) {
        if (listed.IsSameAs(face, false)) {
            return true;
        }
    }
    return false;
}

}  // namespace

wxFontEncoding LanguageToEncoding(const CStdStr& language) {
    const LanguageRow* row = FindLanguage(language);
    return row != nullptr ? row->encoding : kOtherEncoding;
}

CStdStr LanguageToCharset(const CStdStr& language) {
    const LanguageRow* row = FindLanguage(language);
    return row != nullptr ? row->charset : kOtherCharset;
}

std::unique_ptr<wxFont> MakeLanguageFont(const CStdStr& language, const CStdStr& faceName,
                                         int pointSize) {
    FrontEndFontEnumerator enumerator;
    // Lists the faces of every encoding, fixed-width and proportional alike; the language plays no
    // part in the choice of a face.
    enumerator.EnumerateFacenames(wxFONTENCODING_SYSTEM, false);
    const wxArrayString& faces = enumerator.GetFaceNames();
    // The last fallback below takes faces[0], which an empty list does not have. This is the one
    // case that gives null, and callers must be ready for it.
    if (faces.empty()) {
        GetDebugLog() << "MakeLanguageFont: no font face is available for the language " << language
                      << std::endl;
        return nullptr;
    }
    // The face asked for, or Arial when none is named, is tried first, then the face of the
    // system's GUI font, then the first one listed.
    wxString face = ToWxString(faceName.empty() ? CStdStr(kDefaultFace) : faceName);
    if (!IsListed(faces, face)) {
        const wxString guiFace = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
        face = IsListed(faces, guiFace) ? guiFace : faces[0];
    }
    return std::make_unique<wxFont>(pointSize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                                    wxFONTWEIGHT_NORMAL, false, face, LanguageToEncoding(language));
}
