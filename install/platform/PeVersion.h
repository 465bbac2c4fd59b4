// PeVersion: the version resource of a Windows PE file, read as Windows' version functions read it.
//
// A PE image (the "MZ" header, the "PE\0\0" signature, a PE32 or PE32+ optional header) keeps its
// resources in a three-level tree: type, name, language. The version resource is the entry of
// type 16 (RT_VERSION), name 1 (or the first name when there is no 1) and its first language;
// its data is a VS_VERSIONINFO block: nodes of a length, a value length, a type (1 text, 0
// binary), a UTF-16 key, the value and the child nodes, each part aligned to 4 bytes.
//
// Queries walk that block by key, ignoring case, as VerQueryValue does:
//   "\\"                                   the VS_FIXEDFILEINFO record (binary);
//   "\\VarFileInfo\\Translation"           pairs of 16-bit language and code page (binary);
//   "\\StringFileInfo\\040904b0\\FileVersion" a text, given in the ANSI code page.
//
// Only PE images are read (16-bit NE images and their 8-bit blocks are not). A malformed file is
// refused without reading outside of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PeVersion {
  public:
    // Error codes of Load beyond the common ones.
    static constexpr uint32_t kErrorResourceDataNotFound = 1812;
    static constexpr uint32_t kErrorResourceTypeNotFound = 1813;

    PeVersion() = default;

    // Reads the version block of the file at a Windows path. False, with the block empty and the
    // last error set, when the file is missing (2, 3), is no PE image (193), has no resources
    // (1812) or no version resource (1813), or the block is malformed (13).
    bool Load(std::string_view path);
    // The same for the bytes of an image already read.
    bool LoadImage(const std::vector<uint8_t>& image);

    // The raw VS_VERSIONINFO block read by Load; empty before a successful Load.
    const std::vector<uint8_t>& Block() const { return block_; }

    // The value of a sub-block (its bytes as stored: UTF-16LE for a text node). False when the
    // path names no node of the block.
    bool Query(std::string_view subBlock, std::vector<uint8_t>* value) const;

    // The text value of a sub-block in the ANSI code page, up to its first NUL. False when the
    // path names no node or names a binary node.
    bool QueryText(std::string_view subBlock, std::string* text) const;

  private:
    struct Node {
        size_t begin = 0;  // offset of the node in the block
        size_t end = 0;    // offset just past the node
        size_t valueBegin = 0;
        size_t valueSize = 0;  // bytes
        bool isText = false;
        size_t childrenBegin = 0;
        std::u16string key;
    };

    bool ParseNode(size_t begin, size_t limit, Node* node) const;
    bool Find(std::string_view subBlock, Node* node) const;

    std::vector<uint8_t> block_;
};

}  // namespace platform
