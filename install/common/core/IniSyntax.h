// IniSyntax: the line rules of INI text, shared by the INI model (IniFile) and the quick
// single-value reader (QuickReadIniString).
//
// A caller strips a line at both ends first; a section header is "[" name "]" with its first "]"
// last; any other line is a value line, split at its first "=". White space is what the ctype
// facet given (the global locale's, for the forms without one) calls space or blank. Pure
// functions; any thread.
#pragma once

#include <locale>
#include <string_view>

#include "core/CStdStr.h"

namespace inisyntax {

using CType = std::ctype<char>;

// The text without white space at its start.
std::string_view TrimLeft(std::string_view text, const CType& ct);
// The text without white space at its end.
std::string_view TrimRight(std::string_view text, const CType& ct);
// The text without white space at both ends.
std::string_view Trim(std::string_view text, const CType& ct);
// White space stripped at both ends, then one pair of enclosing double quotes when the text has
// at least two characters and begins and ends with one.
std::string_view TrimValue(std::string_view text, const CType& ct);

// True when a stripped line is a section header: it begins with "[" and its first "]" is its last
// character ("[XP]Action,...,[x]" is a value line).
bool IsSectionHeader(std::string_view line);

// Splits a stripped value line at its first "=": the name right-trimmed, the value through
// TrimValue. No "=": the line is the name, the value empty, true. "=" first: both empty, false.
// The views point into line.
bool SplitNameValue(std::string_view line, const CType& ct, std::string_view& name,
                    std::string_view& value);
// The same split into copies, with the global locale's white space; line may be one of the
// outputs.
bool SplitNameValue(const CStdStr& line, CStdStr& name, CStdStr& value);

// Whether a key and its value can be written as one value line that reads back as that key and
// value: no line break in either, and a key without "=" that does not begin (after white space)
// with "[" or ";" (which would make it a section header or a comment). Scripts write entries built from what
// users typed; an entry failing this would change the file's structure, so it is not written.
bool IsWritableEntry(std::string_view key, std::string_view value);

// INF files (driver and device INFs) add two rules to the INI line rules: a ";" outside double
// quotes starts a comment that runs to the end of the line, and a "\" that ends a line (after its
// comment is cut and white space at its end is stripped) joins the next line to it.
// The line up to its first ";" outside double quotes; the whole line when it has none.
std::string_view StripInfComment(std::string_view line);

}  // namespace inisyntax
