// FontNameTable: the names that a TrueType font file keeps in its naming table.
//
// A TrueType file (the sfnt container, numbers big-endian) begins with an offset table: the
// version 1.0 (0x00010000), the number of tables and three numbers for binary search; then one
// 16-byte record per table: tag, checksum, offset from the start of the file, length. The naming
// table (tag "name") holds a format, the count of name records, the offset of the string storage
// from the table's start, then 12-byte name records: platform, encoding, language, name id
// (1 family, 2 subfamily, ...), length and offset of the string within the storage.
//
// Strings of the Unicode platform (0) and the Windows platform (3) are UTF-16 big-endian; they
// are converted to the ANSI code page. Strings of the other platforms are 8-bit text, cut at
// their first NUL. The first record in file order with the wanted id whose text is not empty
// gives the name. Version 'OTTO' (CFF outlines), 'true' and font collections are not read.
//
// Every offset and length is checked against the data: a record that points outside it is passed
// over, a table directory or naming table that does not fit fails the lookup.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/CStdStr.h"

class FontNameTable {
  public:
    // What a lookup found.
    enum class Result {
        kFound,     // a record of the id with a non-empty text; the text is set
        kEmpty,     // records of the id exist, but each text is empty (or out of the data)
        kNotFound,  // no record of the id
        kNotAFont,  // not a TrueType 1.0 file, no naming table, or a table out of the data
    };

    FontNameTable() = delete;

    // Looks the name id up in the bytes of a whole font file; text is emptied first.
    static Result Find(std::string_view file, uint16_t nameId, CStdStr& text);

    // The bytes of the file at the Windows path, read whole; false when it cannot be read or is
    // larger than kMaxFileSize.
    static bool ReadFile(const CStdStr& path, std::string& bytes);

    static constexpr uint64_t kMaxFileSize = 64u * 1024 * 1024;
};
