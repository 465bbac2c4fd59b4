// Language fonts: the font encoding and the HTML charset of a language, and the GUI font of a
// language.
//
// A language code is a two-letter language, optionally followed by "_" and a two-letter country
// ("zh_TW"); codes are compared ignoring case. The first row of this table that matches decides:
//
//   the language (first two letters) "ja"              CP932   "Shift-JIS"
//   the whole code "zh_TW" or "zh_HK"                  CP950   "Windows-950"
//   "zh"                                               CP936   "Windows-936"
//   "ko"                                               CP949   "Windows-949"
//   "th"                                               CP874   "Windows-874"
//   "ru", "bg"                                         CP1251  "Windows-1251"
//   "pl", "cs", "hu", "ro", "sl"                       CP1250  "Windows-1250"
//   "el"                                               CP1253  "Windows-1253"
//   "he"                                               CP1255  "Windows-1255"
//   "ar"                                               CP1256  "windows-1256"
//   "tr"                                               CP1254  "windows-1254"
//   any other                                          default "Windows-1252"
//
// The charset names are written as they stand (two in lower case): the pages of the text windows
// name them, and the pages' readers take them as written.
//
// GUI thread only (the font).
#pragma once

#include <wx/font.h>

#include <memory>

#include "core/CStdStr.h"

// The font encoding of the language (see above).
wxFontEncoding LanguageToEncoding(const CStdStr& language);
// The HTML charset name of the language (see above).
CStdStr LanguageToCharset(const CStdStr& language);

// A new font for the language: of the point size, default family, normal style and weight, not
// underlined, with the language's encoding and the face name ("Arial" when it is empty). A face
// that the toolkit lists (ignoring case) is used as given; a face it does not list is replaced by
// the default GUI face when that is listed, else by the first face listed. The toolkit lists the
// faces for the system's encoding: on GTK it lists none for any other. Null, logged, when the
// toolkit lists no face at all.
std::unique_ptr<wxFont> MakeLanguageFont(const CStdStr& language, const CStdStr& faceName,
                                         int pointSize);
