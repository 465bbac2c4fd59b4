// The message texts of Windows error codes.
//
// Windows gives the text of a system error code in the user's language, each ending with a
// carriage return and line feed ("The system cannot find the file specified.\r\n"); a code
// without a message text gives nothing. This machine speaks English: the table holds the standard
// English texts of the codes that the system meets (files, registry, services, spooler, network).
// Texts with inserts keep them unexpanded ("%1 is not a valid Win32 application.\r\n").
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The message text of the code, ending in "\r\n"; empty for a code without a text.
std::string SystemErrorText(uint32_t code);

// FormatMessage flags: the text from the system's message table, inserts left as they stand.
inline constexpr uint32_t kFormatMessageIgnoreInserts = 0x00000200;
inline constexpr uint32_t kFormatMessageFromSystem = 0x00001000;

// Language ids of FormatMessage: the neutral search, the user's and the system's default
// language, and the primary language that the system's texts are written in.
inline constexpr uint32_t kLangNeutral = 0x0000;
inline constexpr uint32_t kLangUserDefault = 0x0400;
inline constexpr uint32_t kLangSystemDefault = 0x0800;
inline constexpr uint32_t kLangEnglish = 0x09;
inline constexpr uint32_t kPrimaryLanguageMask = 0x03FF;

// FormatMessage of a system error code, which Windows answers from its message table in its own
// (display) language: flags must hold kFormatMessageFromSystem and kFormatMessageIgnoreInserts
// (else 87). The neutral search, the user's or the system's default language and any English
// language id give the English text of SystemErrorText, written to text with its "\r\n", and the
// number of characters written; another language gives 0 with 15100 (no texts in that language),
// a code without a text 0 with 317 (message not found). text is untouched on failure.
uint32_t FormatMessage(uint32_t flags, uint32_t messageId, uint32_t languageId, std::string& text);

}  // namespace platform
