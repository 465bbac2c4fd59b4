// The user's language and the names of a locale.
//
// Windows tells a program the user's default language (GetUserDefaultLangID: a 16-bit language
// id, primary language in the low 10 bits, sub-language above, such as 0x0409 for English
// (United States)) and answers questions about a locale (GetLocaleInfo), among them its ISO 639
// language name and ISO 3166 country name. Here the user's language is the machine profile's
// `languageId`, and the locale data comes from a table of the locales that Windows of the
// emulated families knows (the table in Locale.cpp).
//
// GetLocaleInfo as Windows does it: a locale id is a language id with a sort id above bit 16;
// LOCALE_NEUTRAL (0), LOCALE_USER_DEFAULT (0x0400) and LOCALE_SYSTEM_DEFAULT (0x0800) stand for
// the profile's language. The result is the number of characters written including the
// terminating null; with a size of 0 it is the number needed and nothing is written. It fails
// with 0 and last error 122 (insufficient buffer) when the text does not fit, and with 0 and
// last error 87 (invalid parameter) for a locale that the table lacks, a query type it does not
// answer, or a null buffer with a non-zero size.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint32_t kLocaleNeutral = 0x0000;
inline constexpr uint32_t kLocaleUserDefault = 0x0400;
inline constexpr uint32_t kLocaleSystemDefault = 0x0800;

// Query types of GetLocaleInfo.
inline constexpr uint32_t kLocaleSIso639LangName = 0x59;
inline constexpr uint32_t kLocaleSIso3166CtryName = 0x5A;
// A flag that may be combined with a query type; the stand-in has no user overrides.
inline constexpr uint32_t kLocaleNoUserOverride = 0x80000000;

// GetUserDefaultLangID: the low 16 bits of the profile's language id.
uint16_t GetUserDefaultLangId();

// GetLocaleInfoA: see above. `data` receives a null-terminated text of at most `size` chars.
int GetLocaleInfo(uint32_t locale, uint32_t type, char* data, int size);

}  // namespace platform
