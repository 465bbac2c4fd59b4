// The font table of the running session (AddFontResource, RemoveFontResource) and the Fonts key
// of the registry.
//
// Windows loads the fonts of a file into the session's font table with AddFontResource; they stay
// there until RemoveFontResource or the end of the session. Every call counts: a file added twice
// needs two removals. AddFontResource returns the number of fonts added, 0 when the file cannot be
// loaded (a missing file leaves the last error 2). The fonts that Windows loads at every start are
// the values of the Fonts key: the value name is the font's name, the data (REG_SZ) the font
// file, a bare file name meaning a file of the Windows Fonts folder. Windows NT and later keep the
// key under "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts" of HKLM, the 9x family under
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Fonts".
//
// Here the session's table is recorded in memory, per process, so that tests can see what was
// added: a file that exists counts as one font. The default image of the registry holds the Fonts
// key of the profile's family with the fonts that a fresh Windows lists there.
//
// All functions may be called from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The Fonts key below HKLM for the Windows NT family, and for the 9x family.
inline constexpr std::string_view kFontsKeyNt =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
inline constexpr std::string_view kFontsKey9x =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts";

// The Fonts key of the local machine's family.
std::string_view FontsKey();

// Adds the fonts of the file (a Windows path) to the session's table: 1, or 0 with last error 2
// for a file that does not exist (a folder counts as missing) and 87 for an empty path.
int AddFontResource(std::string_view path);

// Takes one addition of the file out of the table (the path compared ignoring case); false with
// last error 2 when the table does not hold it.
bool RemoveFontResource(std::string_view path);

// The session's table: each added file as it was given, once per addition, in order.
std::vector<std::string> GetFontResources();

// Empties the table (part of the layer's reset for tests).
void ResetFontsForTests();

}  // namespace platform
