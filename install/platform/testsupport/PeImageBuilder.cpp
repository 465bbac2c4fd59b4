/*
 * Assembles version resource blocks and small PE images byte by byte in memory and can write the
 * result to disk. Numbers are stored low byte first: the Append helpers grow a buffer, the Put
 * helpers overwrite bytes that already exist. BuildPeImage fills its single section first, with a
 * resource tree or 16 zero bytes, because the headers record the section's padded size. The
 * headers take exactly the first 0x200 bytes and the section follows them.
 */
#include "PeImageBuilder.h"

#include <fstream>

namespace platform::testsupport {

namespace {

// Keeps the low 16 bits of v and drops the rest. Both bytes must already exist, as the index is
// not checked.
void Put16(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    (*out)[at] = static_cast<uint8_t>(v);
    (*out)[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}

void Append16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first: 0xFEEF04BD becomes BD 04 EF FE.
void Append32(std::vector<uint8_t>* out, uint32_t v) {
    Append16(out, v & 0xFFFF);
    Append16(out, v >> 16);
}

// Alignment counts from the start of the buffer, so a finished block stays aligned only if it is
// copied to an offset divisible by 4.
void Pad4(std::vector<uint8_t>* out) {
    while (out->size() % 4 != 0) {
        out->push_back(0);
    }
}

// Widens each byte to one UTF-16 unit, which is right for ASCII only, and adds a terminator. The
// unsigned loop variable prevents sign extension of bytes from 0x80 up.
void AppendUtf16(std::vector<uint8_t>* out, const std::string& text) {
    for (unsigned char c : text) {
        Append16(out, c);
    }
    Append16(out, 0);
}

// One node: length, value length, type, key, value, children. `children` appends the child
// nodes; the node's length is patched afterwards.
template <class Children>
void AppendNode(std::vector<uint8_t>* out, const std::string& key,
                const std::vector<uint8_t>& value, uint16_t valueLength, bool isText,
                Children children) {
    // This padding precedes begin, so it counts in the parent's length but not in this node's.
    Pad4(out);
    const size_t begin = out->size();
    Append16(out, 0);
    Append16(out, valueLength);
    Append16(out, isText ? 1 : 0);
    AppendUtf16(out, key);
    // For "VS_VERSION_INFO", 6 header bytes and 32 key bytes end at 38, so the value starts at 40.
    Pad4(out);
    out->insert(out->end(), value.begin(), value.end());
    children(out);
    // An index stays valid when the children's appends reallocate the buffer, where a pointer
    // would not. The field has 16 bits, so a node must stay below 65536 bytes.
    Put16(out, begin, static_cast<uint32_t>(out->size() - begin));
}

void NoChildren(std::vector<uint8_t>*) {}

}  // namespace

std::vector<uint8_t> BuildVersionBlock(const VersionResourceSpec& spec) {
    std::vector<uint8_t> fixed;
    Append32(&fixed, 0xFEEF04BD);  // signature
    Append32(&fixed, 0x00010000);  // structure version
    // Two parts share one number, the earlier in the high half: 1, 2, 3, 4 gives 0x00010002 and
    // 0x00030004. The same pair is written again below as the product version.
    Append32(&fixed, (static_cast<uint32_t>(spec.fixedVersion[0]) << 16) | spec.fixedVersion[1]);
    Append32(&fixed, (static_cast<uint32_t>(spec.fixedVersion[2]) << 16) | spec.fixedVersion[3]);
    Append32(&fixed, (static_cast<uint32_t>(spec.fixedVersion[0]) << 16) | spec.fixedVersion[1]);
    Append32(&fixed, (static_cast<uint32_t>(spec.fixedVersion[2]) << 16) | spec.fixedVersion[3]);
    for (int i = 0; i < 7; ++i) {
        Append32(&fixed, 0);  // flags mask, flags, OS, type, subtype, date
    }

    std::vector<uint8_t> block;
    AppendNode(&block, "VS_VERSION_INFO", fixed, static_cast<uint16_t>(fixed.size()), false,
               [&](std::vector<uint8_t>* out) {
                   AppendNode(out, "StringFileInfo", {}, 0, true, [&](std::vector<uint8_t>* sfi) {
                       for (const auto& table : spec.tables) {
                           AppendNode(sfi, table.first, {}, 0, true, [&](std::vector<uint8_t>* t) {
                               for (const auto& [name, text] : table.second) {
                                   std::vector<uint8_t> value;
                                   AppendUtf16(&value, text);
                                   // A text value's length counts characters with the terminator,
                                   // not bytes: "1, 0, 0, 0" gives 11 for 22 bytes.
                                   AppendNode(t, name, value,
                                              static_cast<uint16_t>(text.size() + 1), true,
                                              NoChildren);
                               }
                           });
                       }
                   });
                   AppendNode(out, "VarFileInfo", {}, 0, true, [&](std::vector<uint8_t>* vfi) {
                       std::vector<uint8_t> pairs;
                       for (const auto& [language, codePage] : spec.translations) {
                           Append16(&pairs, language);
                           Append16(&pairs, codePage);
                       }
                       // A binary value's length is in bytes, 4 for each pair.
                       AppendNode(vfi, "Translation", pairs, static_cast<uint16_t>(pairs.size()),
                                  false, NoChildren);
                   });
               });
    return block;
}

std::vector<uint8_t> BuildPeImage(PeResources resources, const VersionResourceSpec& spec,
                                  bool pe32Plus) {
    constexpr uint32_t kFileAlignment = 0x200;
    constexpr uint32_t kSectionRva = 0x1000;
    // Both sizes are the fixed fields plus 16 data directories of 8 bytes: 112 + 128 = 240, or 96
    // + 128 = 224.
    const uint32_t optionalSize = pe32Plus ? 240 : 224;
    const uint32_t directories = pe32Plus ? 112 : 96;

    // The resource section: type directory, name directory, language directory, data entry,
    // then the data itself.
    std::vector<uint8_t> rsrc;
    if (resources != PeResources::kNone) {
        const uint32_t type = resources == PeResources::kVersion ? 16 : 3;
        const std::vector<uint8_t> data =
            resources == PeResources::kVersion ? BuildVersionBlock(spec) : std::vector<uint8_t>(16);
        // Appends a directory with a single entry, 24 (0x18) bytes in all. The fixed offsets below
        // depend on that size and on the call order.
        auto directory = [&](uint32_t id, uint32_t child) {
            for (int i = 0; i < 12; ++i) {
                rsrc.push_back(0);
            }
            Append16(&rsrc, 0);  // named entries
            Append16(&rsrc, 1);  // id entries
            Append32(&rsrc, id);
            Append32(&rsrc, child);
        };
        // The high bit marks a child that is another directory; the language entry lacks it
        // because 0x48 is the data entry.
        directory(type, 0x80000000u | 0x18);
        directory(1, 0x80000000u | 0x30);
        directory(0x0409, 0x48);
        // Unlike the offsets above, this is an address in the loaded image: the data follows the
        // 16-byte entry at 0x48, so at 0x58 in the section.
        Append32(&rsrc, kSectionRva + 0x58);
        Append32(&rsrc, static_cast<uint32_t>(data.size()));
        Append32(&rsrc, 0);
        Append32(&rsrc, 0);
        rsrc.insert(rsrc.end(), data.begin(), data.end());
    } else {
        rsrc.assign(16, 0);  // a section of code stand-in
    }
    // Rounds up to whole alignment units: 104 bytes become 512. After the resize, rsrc.size()
    // equals rawSize in the headers below.
    const uint32_t rawSize =
        (static_cast<uint32_t>(rsrc.size()) + kFileAlignment - 1) / kFileAlignment * kFileAlignment;
    rsrc.resize(rawSize, 0);

    std::vector<uint8_t> image(kFileAlignment, 0);
    image[0] = 'M';
    image[1] = 'Z';
    Put32(&image, 0x3C, 0x40);
    image[0x40] = 'P';
    image[0x41] = 'E';
    const size_t coff = 0x44;
    Put16(&image, coff, pe32Plus ? 0x8664 : 0x014C);
    Put16(&image, coff + 2, 1);  // sections
    Put16(&image, coff + 16, optionalSize);
    Put16(&image, coff + 18, 0x2022);
    const size_t optional = coff + 20;
    Put16(&image, optional, pe32Plus ? 0x20B : 0x10B);
    Put32(&image, optional + 32, 0x1000);  // section alignment
    Put32(&image, optional + 36, kFileAlignment);
    Put32(&image, optional + 56, kSectionRva + 0x1000);  // size of image
    Put32(&image, optional + 60, kFileAlignment);        // size of headers
    Put16(&image, optional + 68, 2);                     // subsystem: GUI
    // The directory count is the last field before the directory table; the resource directory is
    // entry 2, hence 2 * 8 below.
    Put32(&image, optional + directories - 4, 16);       // data directories
    if (resources != PeResources::kNone) {
        Put32(&image, optional + directories + 2 * 8, kSectionRva);
        Put32(&image, optional + directories + 2 * 8 + 4, static_cast<uint32_t>(rsrc.size()));
    }
    const size_t section = optional + optionalSize;
    const char* name = resources != PeResources::kNone ? ".rsrc" : ".text";
    for (size_t i = 0; name[i] != '\0'; ++i) {
        image[section + i] = static_cast<uint8_t>(name[i]);
    }
    Put32(&image, section + 8, static_cast<uint32_t>(rsrc.size()));
    Put32(&image, section + 12, kSectionRva);
    Put32(&image, section + 16, rawSize);
    // The section's file offset equals the header size, which holds because rsrc is appended
    // directly to the 0x200-byte header block.
    Put32(&image, section + 20, kFileAlignment);
    Put32(&image, section + 36, 0x40000040);
    image.insert(image.end(), rsrc.begin(), rsrc.end());
    return image;
}

// Replaces an existing file. If opening fails, the stream is already in a failed state, the write
// does nothing and the result is false.
bool WriteHostFile(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
    std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace platform::testsupport
