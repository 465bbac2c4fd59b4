// Languages: the language table, the Windows language ids, the choice of a language, and which
// languages are written right to left or in Chinese, Japanese or Korean characters.
//
// Language codes are an ISO 639 language code, optionally followed by "_" and an ISO 3166
// country code ("en", "fr", "pt_BR", "zh_TW"). The language table gives per language its name,
// ISO code, Windows language id ("0x" and hex digits; the primary language id for most rows, the
// full id for some), Mac language code ("-1" when there is none) and Windows ANSI code page ("0"
// for languages without one, "-1" when none is known), all as texts used unchanged.
//
// The functions hold no state; the user's language is read from the system on every call.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "core/CStdStringList.h"

// Columns of the language table.
inline constexpr int kLanguageColumnName = 0;
inline constexpr int kLanguageColumnIsoCode = 1;
inline constexpr int kLanguageColumnWinCode = 2;
inline constexpr int kLanguageColumnMacCode = 3;
inline constexpr int kLanguageColumnCodePage = 4;

// The text in the column (0 to 4) of the first row whose ISO code equals the code ignoring case;
// when no row has it and the code has three or more characters, of the first row whose ISO code
// equals its first two characters. Empty for a column outside 0 to 4 or when no row matches.
CStdStr GetLanguageInfo(const CStdStr& code, int column);

// The best code of the available list for the requested code (the user's locale code when the
// request is empty): the code itself when the list holds it (ignoring case; the requested case is
// kept), else the first available member of its equivalence group ({zh_HK, zh_TW}, {nb, nn, no},
// {he, iw}, in that order of members), else the same search with the language part alone when
// the code has a country ("_" at position 2). Empty when nothing matches.
CStdStr MatchLanguage(const CStdStringList& available, const CStdStr& requested);

// MatchLanguage, else "en" when the list holds it, else the list's first code, else "en" for an
// empty list. Never empty.
CStdStr SelectLanguage(const CStdStringList& available, const CStdStr& requested);

// The user's default Windows language id (GetUserDefaultLangID).
uint16_t GetUserLangId();

// The user's language code with country: the system's ISO 639 name of the user's locale in
// lower case, "_", and its ISO 3166 name in upper case ("en_US", "fr_CA"; a region number such
// as "029" stays as the system gives it); LangIdToLocaleCode of the user's language id when the
// system cannot name both.
CStdStr GetUserLocaleCode();

// The language code with country of a Windows language id from a fixed list ("de_DE" for
// 0x0407); "en_US" for every id the list lacks. The list's codes are used as they stand, older
// and unusual ones included ("ca_AD", "en_UK", "in", "no_NO", "sr_YU").
CStdStr LangIdToLocaleCode(uint32_t langId);

// The maker's language number of a Windows language id (1 French, 2 German, 28 Spanish, ...);
// 0 for English and every id the list lacks.
int LangIdToLangNumber(uint32_t langId);

// Whether the language of a code is written right to left: its first two characters are "he" or
// "iw" (Hebrew, under both of its codes) or "ar" (Arabic), ignoring case.
bool IsRtlLanguage(const CStdStr& code);
// Whether the code is that of Japanese, Korean or Chinese: its first two characters are "ja",
// "ko" or "zh", ignoring case.
bool IsCjkLanguage(const CStdStr& code);
// IsCjkLanguage or IsRtlLanguage.
bool IsCjkOrRtlLanguage(const CStdStr& code);
