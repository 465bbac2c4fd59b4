// LangIdToHex: a Windows language id as the hexadecimal digits of language-specific section names.
//
// INF files and the driver list name their language variants after the language id in four
// lower-case hexadecimal digits ("Strings.0409", "Strings.0009"). Pure function; any thread.
#pragma once

#include "core/CStdStr.h"

// The number in lower-case hexadecimal, padded on the left with "0" to four digits; a number of
// more than four digits is given whole (1033 gives "0409", 9 gives "0009", 0x12345 "12345").
CStdStr LangIdToHex(unsigned int langId);
