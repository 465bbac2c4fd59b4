// Conversions between CStdStr and wide text at the border of the wide exported functions.
//
// Narrow text is in the ANSI code page of the machine profile. Every buffer returned is owned by
// the caller. A conversion that yields nothing gives a null buffer or an empty string.
#pragma once

#include <memory>

#include "core/CStdStr.h"

// The NUL-terminated wide text converted to the ANSI code page, NUL-terminated; null for a null
// text or when a non-empty text converts to nothing.
std::unique_ptr<char[]> WideToNarrow(const wchar_t* text);

// The NUL-terminated narrow text converted from the ANSI code page, NUL-terminated; null for a
// null text or when a non-empty text converts to nothing.
std::unique_ptr<wchar_t[]> NarrowToWide(const char* text);

// A NUL-terminated copy of the text (length + 1 characters).
std::unique_ptr<char[]> CopyToNewBuffer(const CStdStr& text);

// NarrowToWide of the text.
std::unique_ptr<wchar_t[]> ToWide(const CStdStr& text);

// WideToNarrow of the text as a CStdStr; empty when the conversion yields nothing.
CStdStr FromWide(const wchar_t* text);

// The C-string constructor of CStdStr (a null text gives an empty string).
CStdStr FromNarrow(const char* text);
