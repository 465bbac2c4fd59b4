/*
 * Reads the version resource out of a Windows executable and answers queries on it. Loading checks
 * the headers, finds the resource section and goes down its three directory levels to the version
 * data, which is copied into the object; the image is not needed afterwards. The copy is a tree of
 * nodes that is not kept in parsed form: a query walks it again from the root, following the names
 * in its path. Offsets and sizes come from the file, so they are checked against the bytes at hand
 * before use. A load must succeed before queries can find something.
 */
#include "platform/PeVersion.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kTypeVersion = 16;
constexpr uint32_t kVersionInfoName = 1;
// In a directory entry this bit has two uses: in the first field it marks a name instead of an id,
// in the second a child that is another directory.
constexpr uint32_t kHighBit = 0x80000000u;

// Little-endian reads that fail instead of reading past the end.
class Bytes {
  public:
    // Keeps a reference, not a copy, so the vector must outlive this object and stay unchanged in
    // size while it is read.
    explicit Bytes(const std::vector<uint8_t>& data) : data_(data) {}

    bool U16(size_t at, uint16_t* v) const {
        // Compares by subtraction, because `at + 2` could wrap around for a huge offset and pass
        // the test.
        if (at > data_.size() || data_.size() - at < 2) {
            return false;
        }
        *v = static_cast<uint16_t>(data_[at] | (data_[at + 1] << 8));
        return true;
    }
    bool U32(size_t at, uint32_t* v) const {
        if (at > data_.size() || data_.size() - at < 4) {
            return false;
        }
        *v = static_cast<uint32_t>(data_[at]) | (static_cast<uint32_t>(data_[at + 1]) << 8) |
             (static_cast<uint32_t>(data_[at + 2]) << 16) |
             (static_cast<uint32_t>(data_[at + 3]) << 24);
        return true;
    }

  private:
    const std::vector<uint8_t>& data_;
};

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// The file offset of a range of `size` bytes at relative virtual address `rva`, when the whole
// range lies in the raw data of one section.
bool RvaToOffset(const std::vector<Section>& sections, uint32_t rva, uint32_t size, size_t fileSize,
                 size_t* offset) {
    for (const Section& s : sections) {
        // The two sizes may differ either way: the raw size is padded in the file, and the virtual
        // size may include zeros that exist only in memory.
        const uint64_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva < s.virtualAddress || rva - s.virtualAddress >= extent) {
            continue;
        }
        // For a section at address 0x2000 with raw offset 0x600, the rva 0x2010 is 0x10 into the
        // section and so at file offset 0x610.
        const uint64_t inSection = rva - s.virtualAddress;
        // The range reaches into the part that the file holds no bytes for.
        if (inSection + size > s.rawSize) {
            return false;
        }
        // The sum is taken in 64 bits, where two 32-bit values cannot overflow.
        const uint64_t at = static_cast<uint64_t>(s.rawOffset) + inSection;
        if (at + size > fileSize) {
            return false;
        }
        *offset = static_cast<size_t>(at);
        return true;
    }
    return false;
}

// One entry of a resource directory: the id (or a name, which never equals an id) and the
// offset of its child, relative to the start of the resource data.
struct DirEntry {
    bool named;
    uint32_t id;
    uint32_t child;
    bool childIsDirectory;
};

// Reads one directory level: a 16-byte header with the two entry counts at 12 and 14, then 8 bytes
// an entry. `at` is relative to the resource data. False means that the directory does not fit in
// it.
bool ReadDirectory(const Bytes& in, size_t resourceBase, size_t resourceSize, uint32_t at,
                   std::vector<DirEntry>* entries) {
    uint16_t named = 0;
    uint16_t ids = 0;
    if (at > resourceSize || resourceSize - at < 16 || !in.U16(resourceBase + at + 12, &named) ||
        !in.U16(resourceBase + at + 14, &ids)) {
        return false;
    }
    const size_t count = static_cast<size_t>(named) + ids;
    // Checked before the loop, so its reads stay within the resource data, which the caller has
    // already placed inside the file. This is why their results are not tested.
    if ((resourceSize - at - 16) / 8 < count) {
        return false;
    }
    entries->clear();
    for (size_t i = 0; i < count; ++i) {
        const size_t e = resourceBase + at + 16 + i * 8;
        uint32_t name = 0;
        uint32_t offset = 0;
        in.U32(e, &name);
        in.U32(e + 4, &offset);
        // A second field of 0x80000018 gives the child offset 0x18 and marks it as a directory.
        entries->push_back(DirEntry{(name & kHighBit) != 0, name & ~kHighBit, offset & ~kHighBit,
                                    (offset & kHighBit) != 0});
    }
    return true;
}

// The result points into `entries` and is valid until that vector is next filled. Callers may pass
// its child offset to ReadDirectory with the same vector, as the offset is copied before the
// clearing.
const DirEntry* PickEntry(const std::vector<DirEntry>& entries, uint32_t id,
                          bool firstWhenMissing) {
    for (const DirEntry& e : entries) {
        if (!e.named && e.id == id) {
            return &e;
        }
    }
    if (firstWhenMissing && !entries.empty()) {
        return &entries.front();
    }
    return nullptr;
}

// Finds the version resource of the image; its bytes go to `block`. Returns 0 or an error code.
uint32_t ExtractVersionBlock(const std::vector<uint8_t>& image, std::vector<uint8_t>* block) {
    const Bytes in(image);
    uint16_t mz = 0;
    uint32_t peOffset = 0;
    uint32_t signature = 0;
    // The file must start with "MZ", and the 32-bit value at 0x3C must lead to the signature "PE"
    // followed by two zeros.
    if (!in.U16(0, &mz) || mz != 0x5A4D || !in.U32(0x3C, &peOffset) ||
        !in.U32(peOffset, &signature) || signature != 0x00004550) {
        return kErrorBadExeFormat;
    }
    const size_t coff = static_cast<size_t>(peOffset) + 4;
    uint16_t sectionCount = 0;
    uint16_t optionalSize = 0;
    uint16_t magic = 0;
    if (!in.U16(coff + 2, &sectionCount) || !in.U16(coff + 16, &optionalSize) ||
        !in.U16(coff + 20, &magic)) {
        return kErrorBadExeFormat;
    }
    const size_t optional = coff + 20;
    size_t directories = 0;
    // The 32-bit and 64-bit forms of the optional header differ in length before the data
    // directories, which start at 96 or 112. The number of directories is in the 4 bytes just
    // before them.
    if (magic == 0x10B) {
        directories = 96;
    } else if (magic == 0x20B) {
        directories = 112;
    } else {
        return kErrorBadExeFormat;
    }
    uint32_t directoryCount = 0;
    if (optionalSize < directories || !in.U32(optional + directories - 4, &directoryCount)) {
        return kErrorBadExeFormat;
    }
    uint32_t resourceRva = 0;
    uint32_t resourceSize = 0;
    const size_t resourceEntry = optional + directories + kResourceDirectoryIndex * 8;
    // Both the count and the header's size must cover the entry. In the 32-bit form it lies at 96
    // + 2 * 8 = 112, so at least 120 bytes are needed.
    if (directoryCount <= kResourceDirectoryIndex || resourceEntry + 8 > optional + optionalSize ||
        !in.U32(resourceEntry, &resourceRva) || !in.U32(resourceEntry + 4, &resourceSize) ||
        resourceRva == 0 || resourceSize == 0) {
        return PeVersion::kErrorResourceDataNotFound;
    }

    std::vector<Section> sections;
    // The section table starts where the optional header ends by its declared size, not at a fixed
    // place, and has 40 bytes a section.
    const size_t table = optional + optionalSize;
    for (size_t i = 0; i < sectionCount; ++i) {
        Section s{};
        const size_t at = table + i * 40;
        if (!in.U32(at + 8, &s.virtualSize) || !in.U32(at + 12, &s.virtualAddress) ||
            !in.U32(at + 16, &s.rawSize) || !in.U32(at + 20, &s.rawOffset)) {
            return kErrorBadExeFormat;
        }
        sections.push_back(s);
    }
    size_t resourceBase = 0;
    if (!RvaToOffset(sections, resourceRva, resourceSize, image.size(), &resourceBase)) {
        return PeVersion::kErrorResourceDataNotFound;
    }

    // Type, then name, then language.
    std::vector<DirEntry> entries;
    if (!ReadDirectory(in, resourceBase, resourceSize, 0, &entries)) {
        return kErrorInvalidData;
    }
    const DirEntry* type = PickEntry(entries, kTypeVersion, false);
    if (type == nullptr || !type->childIsDirectory) {
        return PeVersion::kErrorResourceTypeNotFound;
    }
    if (!ReadDirectory(in, resourceBase, resourceSize, type->child, &entries)) {
        return kErrorInvalidData;
    }
    // If no entry has the usual id, the first one is taken, so a version resource stored under
    // another name or id is still found.
    const DirEntry* name = PickEntry(entries, kVersionInfoName, true);
    if (name == nullptr || !name->childIsDirectory) {
        return PeVersion::kErrorResourceTypeNotFound;
    }
    if (!ReadDirectory(in, resourceBase, resourceSize, name->child, &entries)) {
        return kErrorInvalidData;
    }
    // The first language listed is used, whatever it is. At this level the child has to be data
    // and not a further directory.
    if (entries.empty() || entries.front().childIsDirectory) {
        return PeVersion::kErrorResourceTypeNotFound;
    }
    // The data entry is found relative to the resource data, but the address inside it is relative
    // to the image and has to go through the section table again.
    const uint32_t dataEntry = entries.front().child;
    uint32_t dataRva = 0;
    uint32_t dataSize = 0;
    if (dataEntry > resourceSize || resourceSize - dataEntry < 16 ||
        !in.U32(resourceBase + dataEntry, &dataRva) ||
        !in.U32(resourceBase + dataEntry + 4, &dataSize)) {
        return kErrorInvalidData;
    }
    size_t dataOffset = 0;
    if (dataSize == 0 || !RvaToOffset(sections, dataRva, dataSize, image.size(), &dataOffset)) {
        return kErrorInvalidData;
    }
    block->assign(image.begin() + static_cast<std::ptrdiff_t>(dataOffset),
                  image.begin() + static_cast<std::ptrdiff_t>(dataOffset + dataSize));
    return kErrorSuccess;
}

// Rounds up to a multiple of 4: 14 becomes 16, and 16 stays.
size_t Align4(size_t at) {
    return (at + 3) & ~static_cast<size_t>(3);
}

char16_t LowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c;
}

bool KeyEquals(const std::u16string& key, std::string_view part) {
    if (key.size() != part.size()) {
        return false;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        // The cast keeps bytes from 0x80 up from being sign-extended into other UTF-16 values.
        // Case is ignored for ASCII letters only.
        if (LowerAscii(key[i]) != LowerAscii(static_cast<unsigned char>(part[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool PeVersion::Load(std::string_view path) {
    block_.clear();
    // Asked first because it sets the last error for a missing path, which opening a stream would
    // not do in these terms.
    const uint32_t attributes = GetFileAttributes(path);
    if (attributes == kInvalidFileAttributes) {
        return false;  // the last error is 2 or 3
    }
    if ((attributes & kFileAttributeDirectory) != 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    std::ifstream file(HostPath(path), std::ios::binary);
    if (!file) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    return LoadImage(image);
}

bool PeVersion::LoadImage(const std::vector<uint8_t>& image) {
    block_.clear();
    std::vector<uint8_t> block;
    // Extracted into a local vector, so block_ stays empty if this fails and later queries find
    // nothing.
    const uint32_t error = ExtractVersionBlock(image, &block);
    if (error != kErrorSuccess) {
        SetLastError(error);
        return false;
    }
    block_ = std::move(block);
    Node root;
    // Only the root node is checked here; damage deeper down shows up as a query that finds
    // nothing.
    if (!ParseNode(0, block_.size(), &root)) {
        block_.clear();
        SetLastError(kErrorInvalidData);
        return false;
    }
    return true;
}

// Reads the node at `begin`: three 16-bit fields, a zero-terminated UTF-16 key, the value and then
// the children, the last two aligned to 4 bytes. `limit` is the end of the parent or of the block,
// and must not be below `begin`. On success the value and the children lie within the node.
bool PeVersion::ParseNode(size_t begin, size_t limit, Node* node) const {
    const Bytes in(block_);
    uint16_t length = 0;
    uint16_t valueLength = 0;
    uint16_t type = 0;
    if (!in.U16(begin, &length) || !in.U16(begin + 2, &valueLength) || !in.U16(begin + 4, &type) ||
        length < 6 || length > limit - begin) {
        return false;
    }
    node->begin = begin;
    node->end = begin + length;
    node->isText = type == 1;
    node->key.clear();
    size_t at = begin + 6;
    for (;;) {
        uint16_t c = 0;
        // A key without its terminating zero inside the node makes the node invalid.
        if (at + 2 > node->end || !in.U16(at, &c)) {
            return false;
        }
        at += 2;
        if (c == 0) {
            break;
        }
        node->key.push_back(static_cast<char16_t>(c));
    }
    // Alignment counts from the start of the block. In the root, a key of 3 characters ends at 6 +
    // 8 = 14, so the value starts at 16.
    at = Align4(at);
    // A text value's length counts UTF-16 units, a binary one's bytes. Some resource compilers
    // count text in bytes; the value is cut to the node either way.
    size_t valueSize = node->isText ? static_cast<size_t>(valueLength) * 2 : valueLength;
    // A node may end right after its key, without padding. Pulling `at` back gives an empty value
    // and keeps the subtraction below from wrapping around.
    if (at > node->end) {
        at = node->end;
    }
    valueSize = std::min(valueSize, node->end - at);
    node->valueBegin = at;
    node->valueSize = valueSize;
    node->childrenBegin = std::min(Align4(at + valueSize), node->end);
    return true;
}

// Goes down one level for each name between backslashes, comparing names without regard to ASCII
// case. An empty path or a single backslash gives the root. `node` serves as the current position,
// so after a failure it holds the last node reached.
bool PeVersion::Find(std::string_view subBlock, Node* node) const {
    if (block_.empty() || !ParseNode(0, block_.size(), node)) {
        return false;
    }
    size_t pos = 0;
    while (pos < subBlock.size()) {
        // Leading, trailing and doubled backslashes are skipped and do not count as names.
        if (subBlock[pos] == '\\') {
            ++pos;
            continue;
        }
        size_t next = subBlock.find('\\', pos);
        if (next == std::string_view::npos) {
            next = subBlock.size();
        }
        const std::string_view part = subBlock.substr(pos, next - pos);
        pos = next;
        bool found = false;
        Node child;
        for (size_t at = node->childrenBegin; at + 6 <= node->end;) {
            // The length of a broken child cannot be trusted to lead to the next one, so the
            // search of this level ends here.
            if (!ParseNode(at, node->end, &child)) {
                break;
            }
            if (KeyEquals(child.key, part)) {
                found = true;
                break;
            }
            // A child's length leaves out the padding behind it, so the next one starts at the
            // next multiple of 4: after an end at 50, at 52.
            const size_t next = Align4(child.end);
            if (next <= at) {
                break;
            }
            at = next;
        }
        if (!found) {
            return false;
        }
        *node = child;
    }
    return true;
}

// Gives the raw bytes of the value, whether text or binary. A node without a value still counts as
// found and gives an empty vector; if nothing is found, `value` is left alone.
bool PeVersion::Query(std::string_view subBlock, std::vector<uint8_t>* value) const {
    Node node;
    if (!Find(subBlock, &node)) {
        return false;
    }
    const auto first = block_.begin() + static_cast<std::ptrdiff_t>(node.valueBegin);
    value->assign(first, first + static_cast<std::ptrdiff_t>(node.valueSize));
    return true;
}

bool PeVersion::QueryText(std::string_view subBlock, std::string* text) const {
    Node node;
    // A binary value is refused even though the node exists, because its bytes are not characters.
    if (!Find(subBlock, &node) || !node.isText) {
        return false;
    }
    std::string utf16;
    const size_t end = node.valueBegin + node.valueSize;
    // Stops at the first zero character, so a terminator or padding counted in the value does not
    // reach the text. An odd last byte is left out.
    for (size_t at = node.valueBegin; at + 2 <= end; at += 2) {
        if (block_[at] == 0 && block_[at + 1] == 0) {
            break;
        }
        utf16.push_back(static_cast<char>(block_[at]));
        utf16.push_back(static_cast<char>(block_[at + 1]));
    }
    *text = Utf16LeToAnsi(utf16);
    return true;
}

}  // namespace platform
