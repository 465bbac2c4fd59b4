// Zip archives: listing the entries of an archive and extracting them into a folder, each file
// with the date and time stored for it. The archive is read and decompressed by minizip (its
// unzip interface over zlib).
//
// Entry names are taken whole (no length limit) and their "/" made "\". An archive is outside
// input, so extraction refuses an entry whose name holds a ".." element, begins with a separator
// or holds a drive ":" (it would land outside the destination), and checks that every target,
// folded, stays below the destination. An entry that cannot be written, that ends early or whose
// CRC does not match leaves no partial file; each such entry makes the whole call fail, while
// the other entries are still extracted. The stored times are local times of the machine.
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "core/PathObject.h"

// What ZipListContents does with the entries.
enum ZipListMode {
    kZipList = 1,            // lists the names (when a list is given)
    kZipExtract = 2,         // extracts
    kZipExtractAndList = 3,  // both
};

// Lists and/or extracts the entries of the archive at the Windows path. Extraction goes into the
// destination folder (an empty one: the entries' names alone). With a list, it is resized to the
// number of entries and receives their names in archive order; with `written`, the full paths of
// the files extracted are appended. False when the path is empty, the archive cannot be opened,
// or (when extracting) an entry was refused or could not be extracted whole.
bool ZipListContents(const CStdStr& path, int mode, const CStdStr& destination,
                     std::vector<CStdStr>* list, std::vector<CStdStr>* written = nullptr);

// Extracts the archive into the destination's folder part; `written` as above.
bool ZipExtract(const PathObject& archive, const PathObject& destination,
                std::vector<CStdStr>* written = nullptr);
// The entry names of the archive, archive order.
bool ZipList(const PathObject& archive, std::vector<CStdStr>& list);
// Both at once.
bool ZipExtractAndList(const PathObject& archive, const PathObject& destination,
                       std::vector<CStdStr>& list, std::vector<CStdStr>* written = nullptr);

// True when the entry name may be extracted below a folder: no ".." element, no leading "\" or
// "/", no ":" anywhere.
bool IsSafeZipEntryName(const CStdStr& name);
