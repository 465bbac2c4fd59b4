/*
 * Writes two compressed formats into byte strings. BuildSzdd puts a short header before groups of
 * up to eight items, each group led by a control byte. BuildCabinet joins the contents, cuts them
 * into blocks and prepares every payload first, because the folder entry needs the block count;
 * then it writes header, folder, file entries and blocks in order. Fields that depend on later
 * positions start as 0 and are patched with Set32.
 */
#include "platform/testsupport/CompressedFileBuilder.h"

#include <zlib.h>

#include <cstdint>

namespace platform::testsupport {

namespace {

void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Set32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// One raw deflate stream of the block, ended with a final deflate block.
std::string Deflate(std::string_view block) {
    z_stream stream{};
    // Negative window bits ask for raw deflate, with no zlib header or trailer; 15 gives a 32 KB
    // window, as large as a whole block.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // With room for the worst case, the single deflate call below can finish the stream; the
    // string is then cut to the bytes produced.
    std::string out(deflateBound(&stream, static_cast<uLong>(block.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    stream.avail_in = static_cast<uInt>(block.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

std::string BuildSzdd(std::string_view data, char missing) {
    std::string out = "SZDD\x88\xF0\x27\x33";
    out.push_back('A');
    out.push_back(missing);
    Put32(out, static_cast<uint32_t>(data.size()));
    // The window starts at 4096 - 16, filled with blanks.
    size_t leadingBlanks = 0;
    // A match covers at most 18 bytes, since its length is stored less 3 in four bits.
    while (leadingBlanks < data.size() && leadingBlanks < 18 && data[leadingBlanks] == ' ') {
        ++leadingBlanks;
    }
    size_t pos = 0;
    while (pos < data.size()) {
        // The control byte goes ahead of its items and is filled in when their kinds are known,
        // lowest bit first: 1 for a literal, 0 for a match.
        const size_t controlAt = out.size();
        out.push_back('\0');
        unsigned control = 0;
        for (int bit = 0; bit < 8 && pos < data.size(); ++bit) {
            // Four blanks and an x become 02 00 01 and the x: bit 0 stays clear for the match of 4
            // (stored as 1), and bit 1 marks the literal. One or two blanks go out as literals.
            if (pos == 0 && leadingBlanks >= 3) {
                // A match of leadingBlanks blanks at window position 0 (all blanks at start).
                out.push_back('\0');
                out.push_back(static_cast<char>(static_cast<unsigned>(leadingBlanks - 3)));
                pos += leadingBlanks;
            } else {
                control |= 1u << bit;
                out.push_back(data[pos++]);
            }
        }
        out[controlAt] = static_cast<char>(control);
    }
    return out;
}

std::string BuildCabinet(const std::vector<std::pair<std::string, std::string>>& files,
                         CabCompression compression, bool corruptData) {
    std::string all;
    for (const auto& file : files) {
        all += file.second;
    }
    std::vector<std::string> blocks;
    std::vector<uint32_t> uncompressedSizes;
    constexpr size_t kBlock = 32768;
    // 40000 bytes give blocks of 32768 and 7232. With no data the second condition still lets one
    // pass through, for a single empty block.
    for (size_t at = 0; at < all.size() || (at == 0 && blocks.empty()); at += kBlock) {
        const std::string_view piece = std::string_view(all).substr(at, kBlock);
        // Each block is deflated on its own behind the "CK" mark, so none refers back to an
        // earlier one.
        std::string payload =
            compression == CabCompression::kMsZip ? "CK" + Deflate(piece) : std::string(piece);
        blocks.push_back(std::move(payload));
        uncompressedSizes.push_back(static_cast<uint32_t>(piece.size()));
        if (all.empty()) {
            break;
        }
    }
    // In an MSZIP block bytes 0 and 1 are the mark, so byte 3 lies in the deflate data and the
    // mark stays intact. A payload of three bytes or fewer is left as it is.
    if (corruptData && !blocks.empty() && blocks[0].size() > 3) {
        blocks[0][3] = static_cast<char>(blocks[0][3] ^ 0x5A);
    }

    std::string out = "MSCF";
    Put32(out, 0);  // reserved
    const size_t sizeAt = out.size();
    Put32(out, 0);  // cabinet size, set below
    Put32(out, 0);  // reserved
    const size_t filesOffsetAt = out.size();
    Put32(out, 0);     // offset of the first file entry, set below
    Put32(out, 0);     // reserved
    out.push_back(3);  // version minor
    out.push_back(1);  // version major
    Put16(out, 1);     // folders
    Put16(out, static_cast<uint32_t>(files.size()));
    Put16(out, 0);       // flags
    Put16(out, 0x1234);  // set id
    Put16(out, 0);       // cabinet number
    const size_t folderDataAt = out.size();
    Put32(out, 0);  // offset of the first data block, set below
    Put16(out, static_cast<uint32_t>(blocks.size()));
    Put16(out, compression == CabCompression::kMsZip ? 1 : 0);
    Set32(out, filesOffsetAt, static_cast<uint32_t>(out.size()));
    uint32_t offset = 0;
    for (const auto& file : files) {
        Put32(out, static_cast<uint32_t>(file.second.size()));
        // Counts uncompressed bytes from the start of the folder, whatever the compression.
        Put32(out, offset);
        Put16(out, 0);       // folder 0
        Put16(out, 0x3A8F);  // date 2009-04-15
        Put16(out, 0x6000);  // time 12:00:00
        Put16(out, 0x20);    // archive
        out += file.first;
        out.push_back('\0');
        offset += static_cast<uint32_t>(file.second.size());
    }
    Set32(out, folderDataAt, static_cast<uint32_t>(out.size()));
    for (size_t i = 0; i < blocks.size(); ++i) {
        Put32(out, 0);  // no checksum
        // For MSZIP this size includes the two bytes of the mark.
        Put16(out, static_cast<uint32_t>(blocks[i].size()));
        Put16(out, uncompressedSizes[i]);
        out += blocks[i];
    }
    Set32(out, sizeAt, static_cast<uint32_t>(out.size()));
    return out;
}

}  // namespace platform::testsupport
