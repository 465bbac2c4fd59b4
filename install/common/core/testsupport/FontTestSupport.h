// TrueType files for the font tests: an offset table, a table directory and a naming table with
// the given name records, built in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fonttest {

constexpr uint16_t kPlatformMac = 1;
constexpr uint16_t kPlatformWindows = 3;

struct NameRecord {
    uint16_t platform;
    uint16_t nameId;
    std::string text;  // stored as it is for the Mac platform, as UTF-16BE for Windows (ASCII)
};

inline void Put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
}

inline void Put32(std::string& out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value >> 16));
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
}

// A font file of the version with two tables, "head" (empty) and "name" holding the records.
inline std::string BuildFont(const std::vector<NameRecord>& records,
                             uint32_t version = 0x00010000) {
    std::string storage;
    std::string naming;
    Put16(naming, 0);
    Put16(naming, static_cast<uint16_t>(records.size()));
    Put16(naming, static_cast<uint16_t>(6 + 12 * records.size()));
    for (const NameRecord& record : records) {
        std::string bytes;
        if (record.platform == kPlatformWindows) {
            for (char c : record.text) {
                bytes += '\0';
                bytes += c;
            }
        } else {
            bytes = record.text;
        }
        Put16(naming, record.platform);
        Put16(naming, record.platform == kPlatformWindows ? 1 : 0);
        Put16(naming, record.platform == kPlatformWindows ? 0x409 : 0);
        Put16(naming, record.nameId);
        Put16(naming, static_cast<uint16_t>(bytes.size()));
        Put16(naming, static_cast<uint16_t>(storage.size()));
        storage += bytes;
    }
    naming += storage;

    std::string file;
    Put32(file, version);
    Put16(file, 2);
    Put16(file, 32);
    Put16(file, 1);
    Put16(file, 0);
    const uint32_t nameOffset = 12 + 2 * 16;
    for (const char* tag : {"head", "name"}) {
        file += tag;
        Put32(file, 0);
        const bool name = std::string(tag) == "name";
        Put32(file, name ? nameOffset : 0);
        Put32(file, name ? static_cast<uint32_t>(naming.size()) : 0);
    }
    return file + naming;
}

}  // namespace fonttest
