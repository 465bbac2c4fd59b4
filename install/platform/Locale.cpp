/*
 * Answers locale queries from a constant table of ISO names keyed by 16-bit language id.
 * GetLocaleInfo checks the buffer arguments, then the locale, then the query type, and only then
 * the size, so asking for a length fails for an unknown locale just as a real query does.
 * FindLocale turns the default locale ids into the profile's language before it searches. The
 * profile is read on each such call, so a changed language counts from the next query on.
 */
#include "platform/Locale.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {
namespace {

// The id is the key; the names are not unique. 0x040a and 0x0c0a both give "es" and "ES", so a
// search by name would be ambiguous.
struct LocaleNames {
    uint16_t langId;
    const char* language;  // ISO 639
    const char* country;   // ISO 3166, or the region number Windows gives
};

// The locales this layer's Windows knows, by language id.
constexpr LocaleNames kLocales[] = {
    {0x0401, "ar", "SA"}, {0x0402, "bg", "BG"}, {0x0403, "ca", "ES"},  {0x0404, "zh", "TW"},
    {0x0405, "cs", "CZ"}, {0x0406, "da", "DK"}, {0x0407, "de", "DE"},  {0x0408, "el", "GR"},
    {0x0409, "en", "US"}, {0x040a, "es", "ES"}, {0x040b, "fi", "FI"},  {0x040c, "fr", "FR"},
    {0x040d, "he", "IL"}, {0x040e, "hu", "HU"}, {0x040f, "is", "IS"},  {0x0410, "it", "IT"},
    {0x0411, "ja", "JP"}, {0x0412, "ko", "KR"}, {0x0413, "nl", "NL"},  {0x0414, "nb", "NO"},
    {0x0415, "pl", "PL"}, {0x0416, "pt", "BR"}, {0x0418, "ro", "RO"},  {0x0419, "ru", "RU"},
    {0x041a, "hr", "HR"}, {0x041b, "sk", "SK"}, {0x041c, "sq", "AL"},  {0x041d, "sv", "SE"},
    {0x041e, "th", "TH"}, {0x041f, "tr", "TR"}, {0x0420, "ur", "PK"},  {0x0421, "id", "ID"},
    {0x0422, "uk", "UA"}, {0x0423, "be", "BY"}, {0x0424, "sl", "SI"},  {0x0425, "et", "EE"},
    {0x0426, "lv", "LV"}, {0x0427, "lt", "LT"}, {0x0429, "fa", "IR"},  {0x042a, "vi", "VN"},
    {0x042b, "hy", "AM"}, {0x042d, "eu", "ES"}, {0x042f, "mk", "MK"},  {0x0436, "af", "ZA"},
    {0x0437, "ka", "GE"}, {0x0438, "fo", "FO"}, {0x0439, "hi", "IN"},  {0x043e, "ms", "MY"},
    {0x0441, "sw", "KE"}, {0x0801, "ar", "IQ"}, {0x0804, "zh", "CN"},  {0x0807, "de", "CH"},
    {0x0809, "en", "GB"}, {0x080a, "es", "MX"}, {0x080c, "fr", "BE"},  {0x0810, "it", "CH"},
    {0x0813, "nl", "BE"}, {0x0814, "nn", "NO"}, {0x0816, "pt", "PT"},  {0x081a, "sr", "CS"},
    {0x081d, "sv", "FI"}, {0x0c04, "zh", "HK"}, {0x0c07, "de", "AT"},  {0x0c09, "en", "AU"},
    {0x0c0a, "es", "ES"}, {0x0c0c, "fr", "CA"}, {0x0c1a, "sr", "CS"},  {0x1004, "zh", "SG"},
    {0x1007, "de", "LU"}, {0x1009, "en", "CA"}, {0x100a, "es", "GT"},  {0x100c, "fr", "CH"},
    {0x1407, "de", "LI"}, {0x1409, "en", "NZ"}, {0x140a, "es", "CR"},  {0x140c, "fr", "LU"},
    {0x1809, "en", "IE"}, {0x180a, "es", "PA"}, {0x1c09, "en", "ZA"},  {0x1c0a, "es", "DO"},
    {0x2009, "en", "JM"}, {0x200a, "es", "VE"}, {0x2409, "en", "029"}, {0x240a, "es", "CO"},
    {0x2809, "en", "BZ"}, {0x280a, "es", "PE"}, {0x2c09, "en", "TT"},  {0x2c0a, "es", "AR"},
    {0x300a, "es", "EC"}, {0x340a, "es", "CL"}, {0x380a, "es", "UY"},  {0x3c0a, "es", "PY"},
    {0x400a, "es", "BO"}, {0x440a, "es", "SV"}, {0x480a, "es", "HN"},  {0x4c0a, "es", "NI"},
    {0x500a, "es", "PR"},
};

// Gives a pointer into the constant table, valid for the whole run, or nullptr for a locale it
// lacks.
const LocaleNames* FindLocale(uint32_t locale) {
    // The whole value is compared, so a default id with a sort id, such as 0x10400, is not
    // replaced and fails below.
    if (locale == kLocaleNeutral || locale == kLocaleUserDefault ||
        locale == kLocaleSystemDefault) {
        // Replaced once only: a profile language that is itself 0 or 0x0400 is searched as it is
        // and not found.
        locale = GetUserDefaultLangId();
    }
    // Only the default sort order (sort id 0) is known.
    if ((locale & 0xFFFF0000u) != 0) {
        return nullptr;
    }
    // A linear search, so entries may be added in any order.
    const auto it = std::find_if(std::begin(kLocales), std::end(kLocales),
                                 [locale](const LocaleNames& l) { return l.langId == locale; });
    return it == std::end(kLocales) ? nullptr : &*it;
}

}  // namespace

uint16_t GetUserDefaultLangId() {
    // A profile value of 0x10407 gives 0x0407.
    return static_cast<uint16_t>(Machine::Local().Profile().languageId & 0xFFFF);
}

int GetLocaleInfo(uint32_t locale, uint32_t type, char* data, int size) {
    // A null buffer is allowed only with size 0, which asks for the length.
    if (size < 0 || (size > 0 && data == nullptr)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const LocaleNames* names = FindLocale(locale);
    if (names == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    std::string_view text;
    // The flag is cleared first, so 0x8000005A is answered like 0x5A.
    switch (type & ~kLocaleNoUserOverride) {
        case kLocaleSIso639LangName:
            text = names->language;
            break;
        case kLocaleSIso3166CtryName:
            text = names->country;
            break;
        default:
            SetLastError(kErrorInvalidParameter);
            return 0;
    }
    // The terminating null counts: "en" needs 3 characters, "029" needs 4.
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0) {
        return needed;
    }
    // A text that does not fit is not cut short; the buffer stays as it was.
    if (size < needed) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    // Here size is at least `needed`, so the buffer is not null and has room for the null. Success
    // leaves the last error alone.
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    return needed;
}

}  // namespace platform
