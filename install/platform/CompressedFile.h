// The single-file compressed formats that Windows expands (internal to the layer; LzExpand.h
// and SetupApi.h are built on it), read with libmspack:
// - "SZDD": the LZ format of the Windows expand tools. The header holds the last character of
//   the file's name, which the compressed name replaces by "_".
// - "MSCF": a cabinet. One holding exactly one file, stored or compressed with MSZIP, is what the
//   setup functions call an MSZIP file; any other cabinet is of the NT kind, which they report
//   but do not expand.
// Every other file is not compressed.
//
// Paths here are host paths. Thread-safe (no shared state).
#pragma once

#include <cstdint>
#include <string>

namespace platform::detail {

enum class CompressedFormat {
    kNone,           // not compressed (also a file too short for any header)
    kSzdd,           // LZ ("SZDD")
    kSingleCabinet,  // a cabinet of one file, stored or MSZIP
    kOtherCabinet,   // any other cabinet, or one that libmspack cannot read
};

// What the file at the host path is; false with the Windows error (2, 5) when it cannot be read.
bool DetectCompressedFormat(const std::string& host, CompressedFormat* format, uint32_t* error);

// The last character of the name that an SZDD file stores; '\0' when it stores none or is not an
// SZDD file.
char SzddMissingChar(const std::string& host);

// The size of the expanded contents of a compressed file (the file's own size for kNone); false
// when it cannot be read.
bool ExpandedSize(const std::string& host, CompressedFormat format, uint64_t* size);

// Expands the source of the format (kNone copies it unchanged) into the target file, which is
// created or replaced. 0 on success; otherwise the Windows error: 2 or 5 when the source cannot
// be opened, 13 (invalid data) for damaged compressed data or a cabinet that is not a single
// file, 29 (write fault) when the target cannot be written, 8 when memory runs out. On failure
// no partial target is left.
uint32_t ExpandFile(const std::string& sourceHost, CompressedFormat format,
                    const std::string& targetHost);

}  // namespace platform::detail
