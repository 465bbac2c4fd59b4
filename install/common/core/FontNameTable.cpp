/*
 * Finds a name string in the bytes of a TrueType file and reads such a file into memory. Find goes
 * from the offset table to the naming table and on to the name records and their strings, each
 * position resting on numbers read before it. Read16 and Read32 check nothing themselves, so Fits
 * has to pass for a range before they touch it. ReadFile fills a buffer that a caller can hand to
 * Find; neither keeps state between calls.
 */
#include "core/FontNameTable.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/AsciiText.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"

namespace {

constexpr uint32_t kVersion1 = 0x00010000;
constexpr size_t kOffsetTableSize = 12;
constexpr size_t kTableRecordSize = 16;
constexpr size_t kNamingHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;
constexpr uint16_t kPlatformUnicode = 0;
constexpr uint16_t kPlatformWindows = 3;

// Big-endian numbers at an offset the caller has checked.
uint16_t Read16(std::string_view data, size_t at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(data[at]) << 8) |
                                 static_cast<uint8_t>(data[at + 1]));
}

uint32_t Read32(std::string_view data, size_t at) {
    return (static_cast<uint32_t>(Read16(data, at)) << 16) | Read16(data, at + 2);
}

// Subtracting after the first test avoids a sum that could wrap for huge offsets. In 100 bytes,
// offset 96 takes size 4 but not 5, and offset 100 takes only size 0.
bool Fits(std::string_view data, uint64_t at, uint64_t size) {
    return at <= data.size() && size <= data.size() - at;
}

// The text of a string of the platform: UTF-16BE converted to ANSI, or 8-bit text up to its
// first NUL. Conversion also stops at a NUL character.
CStdStr Decode(std::string_view bytes, uint16_t platform) {
    if (platform == kPlatformUnicode || platform == kPlatformWindows) {
        std::string littleEndian;
        littleEndian.reserve(bytes.size());
        // Swaps each pair, so 00 41 becomes 41 00. Both bytes must be zero to end the text, as
        // ASCII letters have a zero high byte; an odd last byte is dropped.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            if (bytes[i] == '\0' && bytes[i + 1] == '\0') {
                break;
            }
            littleEndian += bytes[i + 1];
            littleEndian += bytes[i];
        }
        return CStdStr(platform::Utf16LeToAnsi(littleEndian));
    }
    const size_t end = bytes.find('\0');
    return CStdStr(std::string(bytes.substr(0, end)));
}

}  // namespace

FontNameTable::Result FontNameTable::Find(std::string_view file, uint16_t nameId, CStdStr& text) {
    text.clear();
    if (!Fits(file, 0, kOffsetTableSize) || Read32(file, 0) != kVersion1) {
        return Result::kNotAFont;
    }
    const uint16_t tables = Read16(file, 4);
    if (!Fits(file, kOffsetTableSize, uint64_t{tables} * kTableRecordSize)) {
        return Result::kNotAFont;
    }
    uint64_t naming = 0;
    bool hasNaming = false;
    for (uint16_t i = 0; i < tables; ++i) {
        const size_t record = kOffsetTableSize + size_t{i} * kTableRecordSize;
        if (platform::EqualIgnoringCase(file.substr(record, 4), "name")) {
            naming = Read32(file, record + 8);
            hasNaming = true;
            break;
        }
    }
    if (!hasNaming || !Fits(file, naming, kNamingHeaderSize)) {
        return Result::kNotAFont;
    }
    const uint16_t count = Read16(file, naming + 2);
    // Kept in 64 bits so that a naming offset near 4 GiB plus a 16-bit offset cannot wrap back
    // into the file.
    const uint64_t storage = naming + Read16(file, naming + 4);
    const uint64_t records = naming + kNamingHeaderSize;
    if (!Fits(file, records, uint64_t{count} * kNameRecordSize)) {
        return Result::kNotAFont;
    }
    bool seen = false;
    for (uint16_t i = 0; i < count; ++i) {
        const size_t record = records + size_t{i} * kNameRecordSize;
        if (Read16(file, record + 6) != nameId) {
            continue;
        }
        // Set before the bounds check, so an id whose only records point outside the data yields
        // kEmpty rather than kNotFound.
        seen = true;
        const uint64_t at = storage + Read16(file, record + 10);
        const uint16_t length = Read16(file, record + 8);
        if (!Fits(file, at, length)) {
            continue;
        }
        CStdStr decoded = Decode(file.substr(at, length), Read16(file, record));
        if (!decoded.empty()) {
            text = decoded;
            return Result::kFound;
        }
    }
    return seen ? Result::kEmpty : Result::kNotFound;
}

bool FontNameTable::ReadFile(const CStdStr& path, std::string& bytes) {
    const std::string host = platform::HostPath(path);
    if (host.empty()) {
        return false;
    }
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(host, error);
    if (error || size > kMaxFileSize) {
        return false;
    }
    std::ifstream in(host, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short read, for instance when the file shrank after its size was taken, leaves bytes
    // empty. The earlier failures return with bytes untouched.
    if (static_cast<uint64_t>(in.gcount()) != size) {
        bytes.clear();
        return false;
    }
    return true;
}
