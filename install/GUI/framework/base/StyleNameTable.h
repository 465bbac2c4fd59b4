// StyleNameTable: the words that templates and scripts write for window styles, with their
// numbers.
//
// A STYLE such as "TE_MULTILINE|TE_READONLY", a MODE such as "SPLIT_VERTICAL" and an image file's
// extension such as "BMP" are words looked up here: the style bits of the toolkit as the
// templates were written for it (its 2.4 numbers, which become the bits of the toolkit in use
// when a window of a known kind is made), the Windows extended styles, the splitter modes,
// the image types and one bit of the program's own (TE_NUMBER). Every name is in upper case and
// the lookup is exact: a user raises a word to upper case first.
//
// The five extended-style names are there only with the prefix of the running Windows family:
// "9X_" on Windows 95 to ME, "XP2K_" on 2000, XP, Server 2003 and Vista, "NT_" on NT 4.0; so
// "9X_WS_EX_RTLREADING|XP2K_WS_EX_RTLREADING" sets the bit on both families. A table built on
// any other system holds 63 names, one of a known family 68.
//
// Each user keeps a table of its own and fills it with Build before its first lookup; a table
// never changes afterwards. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "core/CStdStr.h"

class StyleNameTable {
  public:
    // Fills the table (empty before) for the running system: detects it (OSInfo), enters the
    // extended-style names of its family, then the others in their fixed order. A name entered
    // twice keeps its first number (both repeated names carry equal numbers).
    static void Build(StyleNameTable& table);

    // The number of the name, compared byte for byte; none for a name that is not in the table.
    std::optional<int32_t> Find(std::string_view upperName) const;
    // The style that a script names: the names separated by "|" (each without its leading blanks,
    // raised to upper case), the first name's number ORed with the numbers of the later names the
    // table holds (the others add nothing). None when the table lacks the first name.
    std::optional<int32_t> ScriptStyle(const CStdStr& names) const;

    size_t Size() const { return names_.size(); }
    bool IsEmpty() const { return names_.empty(); }

  private:
    // By name, in byte order.
    std::map<CStdStr, int32_t, std::less<>> names_;
};
