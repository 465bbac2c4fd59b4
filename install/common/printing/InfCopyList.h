// InfCopyList: the lines of a driver INF's file-list sections (the sections a CopyFiles key names)
// and the names under which their files are looked for.
//
// A file-list line is "destination[,source[,temporary[,flags]]]": the file is staged under the
// destination name from the source name, which defaults to the destination name; flags is a
// number (decimal or 0x hex; 0 when absent or not a number). Each name must be a plain file name:
// a name that holds "..", a folder separator or a drive colon is refused, so that a package cannot
// stage files outside its folders or take them from elsewhere. Pure functions; any thread.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"

struct CopyListEntry {
    CStdStr destination;
    CStdStr source;
    CStdStr temporary;
    uint32_t flags = 0;
};

namespace InfCopyList {

// Parses one line (fields split at ",", each trimmed, one pair of double quotes removed). False,
// logged, for an empty destination and for a name that is not plain; entry is then untouched.
bool ParseLine(const CStdStr& line, CopyListEntry& entry);

// True for a non-empty name without "..", "\", "/" or ":".
bool IsPlainFileName(const CStdStr& name);

// The name of the file's compressed form: "readme" gives "readme._", "a.hlp" "a.hl_", "ab.c"
// "ab.c_" (at most two characters after the last dot: "_" is appended; more: the last one is
// replaced).
CStdStr CompressedName(const CStdStr& file);

}  // namespace InfCopyList
