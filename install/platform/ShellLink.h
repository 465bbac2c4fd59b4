// Shell links: the ".lnk" files that the shell's link object (IShellLink with IPersistFile)
// writes and reads.
//
// Windows behaviour reproduced: a link is saved as a shell link file in its documented binary
// form: a 76-byte header (header size 0x4C, the link class id 00021401-0000-0000-C000-
// 000000000046, link flags, the target's attributes, times and size, the icon index, show
// command 1), no item id list, a link-info block naming the target by its local path (volume id
// of a fixed drive), then the string data as counted UTF-16 texts in this order: description
// (HasName 0x4), working directory (HasWorkingDir 0x10), arguments (HasArguments 0x20) and icon
// location (HasIconLocation 0x40), and an empty extra-data list. Reading takes Unicode and ANSI
// (IsUnicode clear) string data, and the target from the link-info's local base path followed by
// its common path suffix. A file that is not a shell link, or whose blocks run past its end,
// cannot be read (13, invalid data). Texts are given in the ANSI code page (CodePage.h).
//
// SaveShellLink needs the link's folder to exist (3 otherwise); the target need not exist (its
// attributes, times and size are then 0). Paths are Windows paths; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct ShellLinkData {
    std::string target;       // full path of the file the link points to (SetPath)
    std::string arguments;    // SetArguments
    std::string workingDir;   // SetWorkingDirectory
    std::string description;  // SetDescription
    std::string iconPath;     // SetIconLocation: the file
    int iconIndex = 0;        // SetIconLocation: the index in it
};

// Writes the link file, replacing an existing one. False with the last error on failure.
bool SaveShellLink(std::string_view linkPath, const ShellLinkData& link);
// Reads a link file. False with the last error (2, 3 or 13) on failure.
bool LoadShellLink(std::string_view linkPath, ShellLinkData* link);

// The bytes of a link file, and their reading (the file functions above use these).
std::string EncodeShellLink(const ShellLinkData& link, uint32_t targetAttributes,
                            uint64_t targetWriteTime, uint32_t targetSize);
bool DecodeShellLink(std::string_view bytes, ShellLinkData* link);

}  // namespace platform
