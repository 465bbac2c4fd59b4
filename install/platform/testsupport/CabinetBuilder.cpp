/*
 * Lays out a cabinet front to back in one byte vector. The contents are joined into one run, which
 * is cut into blocks without regard to file borders; a file entry finds its content by offset and
 * size in that run. Offsets and sizes not known yet are written as 0 and patched with Set32 once
 * the vector has grown to the point they name.
 */
#include "platform/testsupport/CabinetBuilder.h"

namespace platform::testsupport {

namespace {

constexpr size_t kBlockSize = 32768;

// Low byte first, as cabinet fields are little-endian; bits above the lowest 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Overwrites four bytes that must already exist; the vector does not grow.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

std::vector<uint8_t> BuildCabinet(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string data;
    for (const auto& file : files) {
        data += file.second;
    }
    // Rounds up: 32769 bytes give (32769 + 32767) / 32768 = 2 blocks. Empty data still gets one
    // block, of size 0.
    const size_t blocks = data.empty() ? 1 : (data.size() + kBlockSize - 1) / kBlockSize;

    std::vector<uint8_t> cab = {'M', 'S', 'C', 'F'};
    Put32(cab, 0);     // reserved
    Put32(cab, 0);     // cabinet size, set below
    Put32(cab, 0);     // reserved
    Put32(cab, 0);     // offset of the first file entry, set below
    Put32(cab, 0);     // reserved
    cab.push_back(3);  // version 1.3
    cab.push_back(1);
    Put16(cab, 1);  // folders
    Put16(cab, static_cast<uint32_t>(files.size()));
    Put16(cab, 0);  // flags
    Put16(cab, 0);  // set id
    Put16(cab, 0);  // cabinet number
    const size_t folderAt = cab.size();
    Put32(cab, 0);  // offset of the first data block, set below
    Put16(cab, static_cast<uint32_t>(blocks));
    Put16(cab, 0);  // stored
    // The header takes 36 bytes and the folder entry 8, so this stores 44 at offset 16.
    Set32(cab, 16, static_cast<uint32_t>(cab.size()));
    uint32_t offset = 0;
    for (const auto& [name, content] : files) {
        Put32(cab, static_cast<uint32_t>(content.size()));
        Put32(cab, offset);
        Put16(cab, 0);       // folder
        Put16(cab, 0x3A21);  // 2009-01-01
        Put16(cab, 0x6000);  // 12:00
        Put16(cab, 0x20);    // archive
        cab.insert(cab.end(), name.begin(), name.end());
        cab.push_back(0);
        offset += static_cast<uint32_t>(content.size());
    }
    Set32(cab, folderAt, static_cast<uint32_t>(cab.size()));
    for (size_t block = 0; block < blocks; ++block) {
        const std::string piece = data.substr(block * kBlockSize, kBlockSize);
        Put32(cab, 0);  // no checksum
        // Compressed size, then uncompressed size: equal, because the data is stored.
        Put16(cab, static_cast<uint32_t>(piece.size()));
        Put16(cab, static_cast<uint32_t>(piece.size()));
        cab.insert(cab.end(), piece.begin(), piece.end());
    }
    Set32(cab, 8, static_cast<uint32_t>(cab.size()));
    return cab;
}

}  // namespace platform::testsupport
