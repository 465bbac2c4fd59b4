// Uncompress: expansion of files compressed one by one (names ending in "_", such as
// unidrv.dl_), in the two single-file formats Windows knows: the Windows LZ format, read with the
// LZ functions, and the MSZIP single-file cabinet, read with the setup library ("setupapi.dll"),
// which is looked up at run time and may lack the functions (each missing one is logged).
//
// A file is always expanded into the temporary folder first; then, when asked, the version test
// decides whether the expanded file replaces the destination, and only then is it copied there
// (FileOp::Copy, with the handling of files in use). So a failed expansion, or an older expanded
// file, never touches the destination.
//
// The expanded name comes from the file itself (the LZ header, or the name in the cabinet's file
// entry); a name that holds a path separator or ".." is refused, so that a package file can only
// expand into the folder it is copied to.
//
// Static operations with one piece of process-wide state, the loaded setup library, kept for the
// life of the process once loaded. One thread at a time.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "platform/LzExpand.h"

class Uncompress {
  public:
    Uncompress() = delete;

    // Compression types, as the setup library reports them.
    static constexpr int kTypeUnknown = -1;  // library or functions missing, or the query failed
    static constexpr int kTypeNone = 0;
    static constexpr int kTypeLz = 1;
    static constexpr int kTypeMsZip = 2;
    static constexpr int kTypeNtCab = 3;  // not handled here

    // The result of GetExpandedName when this module decides the failure itself.
    static constexpr int kBadValue = platform::kLzErrorBadValue;

    // True once the setup library is loaded; loads it on first use (logged either way; after a
    // failure the next call tries again).
    static bool LoadSetupApi();
    // The compression type of the file, kTypeUnknown when it cannot be had.
    static int GetCompressionType(const CStdStr& path);
    // True when the name part has more than one character and ends in "_".
    static bool IsCompressedName(const PathObject& path);
    // The full path under which the file's contents belong once expanded: 1 on success, a
    // negative LZ error otherwise (kBadValue for an unknown type, a cabinet whose first bytes do
    // not hold the name, or a name with a separator or "..").
    static int GetExpandedName(const CStdStr& path, CStdStr& expanded);
    // Gives a full path of 127 characters or more the short form of its folder; true when the
    // full path is, or was already, shorter than 127 characters.
    static bool ShortenLongPath(PathObject& path);
    // Opens the file with the LZ functions (kLzOpenRead or kLzOpenCreate); the LZ handle, or a
    // negative value on failure.
    static int32_t OpenLzFile(const PathObject& path, platform::LzOpenFileRecord& record,
                              uint32_t mode);
    // Expands the source into the temporary folder under its expanded name, gives the
    // destination that name, and copies the expanded file there unless the version test
    // (versionCheck) finds the destination newer. True when copied (copiedTo then holds the
    // destination's full path) or when no copy was needed; false, logged, on failure, the
    // destination untouched.
    static bool UncompressFile(const PathObject& source, PathObject& destination, CStdStr& copiedTo,
                               bool versionCheck);

    // Forgets the loaded setup library (tests).
    static void ResetForTests();

  private:
    // The name in a cabinet's file entry that continues the file's base name (see .cpp).
    static int mszipExpandedName(const CStdStr& path, CStdStr& expanded);
};
