// Conversion between the ANSI code page and wide text.
//
// Windows keeps 8-bit text in the system's ANSI code page and converts it to and from UTF-16
// (MultiByteToWideChar, WideCharToMultiByte). A character that the code page cannot hold becomes
// the default character "?"; a byte sequence that is not valid in the code page becomes U+FFFD.
// A code page that the system does not know fails with error 87 (invalid parameter).
//
// The ANSI code page here is the machine profile's (`MachineProfile::codePage`, UTF-8 = 65001 by
// default); other code pages are converted with the C library's iconv ("CP1252", "CP932", ...).
// Wide text is std::wstring (UTF-32 on this host); UTF-16LE text is given as its bytes.
//
// All functions may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr uint32_t kCodePageUtf8 = 65001;

// The machine profile's ANSI code page.
uint32_t AnsiCodePage();

// Wide text to the ANSI code page; empty and last error 87 when the code page is unknown.
std::string WideToAnsi(std::wstring_view text);
// ANSI text to wide text; empty and last error 87 when the code page is unknown.
std::wstring AnsiToWide(std::string_view text);
// UTF-16LE bytes (a trailing odd byte is ignored; no byte-order mark is expected or removed) to
// the ANSI code page.
std::string Utf16LeToAnsi(std::string_view bytes);
// ANSI text to UTF-16LE bytes, without a byte-order mark.
std::string AnsiToUtf16Le(std::string_view text);

// The same conversions with an explicit code page.
std::string WideToMultiByte(uint32_t codePage, std::wstring_view text);
std::wstring MultiByteToWide(uint32_t codePage, std::string_view text);

// The length in bytes of the longest start of text that holds at most maxBytes bytes and splits
// no character of the code page: a UTF-8 sequence, or a lead byte and its trail byte in the
// double-byte code pages (932, 936, 949, 950, 1361; lead bytes as IsDBCSLeadByteEx knows them).
// A byte that begins no valid character counts as a character of its own; in every other code
// page a byte is a character.
std::size_t CharacterBoundary(uint32_t codePage, std::string_view text, std::size_t maxBytes);

}  // namespace platform
