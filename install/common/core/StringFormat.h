// FormatWithString: fills one piece of a script's format text with one value, the way the
// scripts' printf-style formatting commands use it, without ever handing script text to printf.
//
// In the piece, a string conversion "%s" - with an optional "-" flag, a width and a precision,
// as in "%-8.3s" - takes the value: the precision cuts the value to that many characters, the
// width pads it with blanks (on the right with "-", else on the left). "%%" gives "%". Any other
// conversion ("%d", "%n", "%x", "%*s", a lone "%" at the end) is copied as written, and only the
// first string conversion takes the value; later ones are copied too.
#pragma once

#include <string_view>

#include "core/CStdStr.h"

// The widest padding a width may ask for; a larger width pads to this.
inline constexpr size_t kMaxFormatWidth = 65536;

CStdStr FormatWithString(std::string_view piece, std::string_view value);
