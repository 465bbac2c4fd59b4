/*
 * Writes and reads Windows shortcut files in the binary shell link format. SaveShellLink gathers
 * the target's attributes, time and size, has EncodeShellLink build the bytes and writes them;
 * LoadShellLink reads the whole file and gives it to DecodeShellLink. Both directions depend on
 * the same order: a fixed header whose flags say which parts follow, then the link info, then the
 * counted texts. Decoding goes through Reader, which checks each length against the bytes that
 * remain.
 */
#include "platform/ShellLink.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/CodePage.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/KillSwitch.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;
constexpr uint32_t kHasLinkTargetIdList = 0x1;
constexpr uint32_t kDriveFixed = 3;

// The numbers are put out byte by byte, lowest first, so the file does not depend on the host's
// byte order. Put32 and Put64 build on this: 0x4C becomes 4C 00 00 00.
void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}
void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}
void Put64(std::string& out, uint64_t value) {
    Put32(out, static_cast<uint32_t>(value));
    Put32(out, static_cast<uint32_t>(value >> 32));
}

// A counted UTF-16 text of the string data.
void PutText(std::string& out, const std::string& text) {
    const std::string wide = AnsiToUtf16Le(text);
    Put16(out, static_cast<uint32_t>(wide.size() / 2));
    out += wide;
}

// Reads little-endian numbers and texts from the bytes, refusing to run past their end.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Because at_ is never above the size, the subtraction cannot wrap; adding count to at_
    // instead could overflow for a huge count.
    bool Has(size_t count) const { return count <= bytes_.size() - at_; }
    size_t At() const { return at_; }
    bool Seek(size_t to) {
        if (to > bytes_.size()) {
            return false;
        }
        at_ = to;
        return true;
    }
    bool Skip(size_t count) { return Has(count) && Seek(at_ + count); }
    bool U16(uint32_t* value) {
        if (!Has(2)) {
            return false;
        }
        *value = Byte(at_) | (Byte(at_ + 1) << 8);
        at_ += 2;
        return true;
    }
    bool U32(uint32_t* value) {
        uint32_t low = 0;
        uint32_t high = 0;
        // All 4 bytes are checked first, so a failed read does not leave the position halfway
        // through the number.
        if (!Has(4) || !U16(&low) || !U16(&high)) {
            return false;
        }
        *value = low | (high << 16);
        return true;
    }
    // A counted text of the string data.
    bool Text(bool unicode, std::string* text) {
        uint32_t count = 0;
        if (!U16(&count)) {
            return false;
        }
        // A Unicode count of 5 means 10 bytes; an ANSI count is already in bytes.
        const size_t size = unicode ? count * 2u : count;
        if (!Has(size)) {
            return false;
        }
        const std::string_view raw = bytes_.substr(at_, size);
        *text = unicode ? Utf16LeToAnsi(raw) : std::string(raw);
        at_ += size;
        return true;
    }
    // A zero-ended ANSI text at an offset.
    bool CString(size_t offset, size_t limit, std::string* text) const {
        if (offset >= limit || limit > bytes_.size()) {
            return false;
        }
        const size_t end = bytes_.find('\0', offset);
        if (end == std::string_view::npos || end >= limit) {
            return false;
        }
        *text = std::string(bytes_.substr(offset, end - offset));
        return true;
    }

  private:
    uint32_t Byte(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }

    std::string_view bytes_;
    size_t at_ = 0;
};

// The link-info block: the target by its local path on a fixed drive without a label.
std::string LinkInfo(const std::string& target) {
    std::string volume;
    Put32(volume, 0x11);         // volume id size: 16 bytes and the empty label
    Put32(volume, kDriveFixed);  // drive type
    Put32(volume, 0);            // serial number
    Put32(volume, 0x10);         // label offset
    volume += '\0';
    constexpr uint32_t kInfoHeader = 0x1C;
    const uint32_t volumeOffset = kInfoHeader;
    const uint32_t baseOffset = volumeOffset + static_cast<uint32_t>(volume.size());
    const uint32_t suffixOffset = baseOffset + static_cast<uint32_t>(target.size()) + 1;
    const uint32_t total = suffixOffset + 1;
    std::string out;
    Put32(out, total);
    Put32(out, kInfoHeader);
    Put32(out, 1);  // VolumeIDAndLocalBasePath
    Put32(out, volumeOffset);
    Put32(out, baseOffset);
    Put32(out, 0);  // no network location
    Put32(out, suffixOffset);
    out += volume;
    out += target;
    out += '\0';
    // This second zero is the empty path suffix; a reader joins base and suffix to get the full
    // target.
    out += '\0';
    return out;
}

}  // namespace

std::string EncodeShellLink(const ShellLinkData& link, uint32_t targetAttributes,
                            uint64_t targetWriteTime, uint32_t targetSize) {
    // The texts are always written as UTF-16, so this flag is always set. The others are set only
    // for non-empty fields, and the writing below tests the same flags, which keeps header and
    // body in agreement.
    uint32_t flags = kIsUnicode;
    if (!link.target.empty()) {
        flags |= kHasLinkInfo;
    }
    if (!link.description.empty()) {
        flags |= kHasName;
    }
    if (!link.workingDir.empty()) {
        flags |= kHasWorkingDir;
    }
    if (!link.arguments.empty()) {
        flags |= kHasArguments;
    }
    if (!link.iconPath.empty()) {
        flags |= kHasIconLocation;
    }
    std::string out;
    Put32(out, kHeaderSize);
    out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
    Put32(out, flags);
    Put32(out, targetAttributes);
    Put64(out, targetWriteTime);  // creation
    Put64(out, targetWriteTime);  // access
    Put64(out, targetWriteTime);  // write
    Put32(out, targetSize);
    // A negative index keeps its bit pattern: -1 is stored as FFFFFFFF and becomes -1 again when
    // decoded.
    Put32(out, static_cast<uint32_t>(link.iconIndex));
    Put32(out, 1);  // SW_SHOWNORMAL
    Put16(out, 0);  // no hot key
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    if ((flags & kHasLinkInfo) != 0) {
        out += LinkInfo(link.target);
    }
    // The format fixes the order of the texts, and nothing in a text says which one it is, so
    // these blocks must not be rearranged.
    if ((flags & kHasName) != 0) {
        PutText(out, link.description);
    }
    if ((flags & kHasWorkingDir) != 0) {
        PutText(out, link.workingDir);
    }
    if ((flags & kHasArguments) != 0) {
        PutText(out, link.arguments);
    }
    if ((flags & kHasIconLocation) != 0) {
        PutText(out, link.iconPath);
    }
    Put32(out, 0);  // end of the extra data
    return out;
}

bool DecodeShellLink(std::string_view bytes, ShellLinkData* link) {
    Reader in(bytes);
    uint32_t headerSize = 0;
    // The first 4 bytes are already read, so 72 more make up the full header of 76. Once this
    // passes, the seeks and reads inside the header cannot fail, which is why their results are
    // not checked.
    if (!in.U32(&headerSize) || headerSize != kHeaderSize || !in.Has(kHeaderSize - 4) ||
        bytes.substr(4, 16) != std::string_view(reinterpret_cast<const char*>(kLinkClsid), 16)) {
        return false;
    }
    uint32_t flags = 0;
    uint32_t iconIndex = 0;
    in.Seek(20);
    in.U32(&flags);
    in.Seek(56);
    in.U32(&iconIndex);
    in.Seek(kHeaderSize);
    // The result is built here and moved to the caller at the end, so a failed decode leaves *link
    // unchanged.
    ShellLinkData read;
    read.iconIndex = static_cast<int>(iconIndex);
    // The id list is only stepped over: a 16-bit size, then that many bytes. The target is taken
    // from the link info alone.
    if ((flags & kHasLinkTargetIdList) != 0) {
        uint32_t size = 0;
        if (!in.U16(&size) || !in.Skip(size)) {
            return false;
        }
    }
    if ((flags & kHasLinkInfo) != 0) {
        const size_t start = in.At();
        uint32_t size = 0;
        uint32_t headerLength = 0;
        uint32_t infoFlags = 0;
        uint32_t volumeOffset = 0;
        uint32_t baseOffset = 0;
        uint32_t networkOffset = 0;
        uint32_t suffixOffset = 0;
        // The lower limit on size comes before the subtraction, which would otherwise wrap for a
        // size under 4. The 4 bytes just read are part of size, so only the rest must still be
        // there.
        if (!in.U32(&size) || size < 0x1C || !in.Has(size - 4) || !in.U32(&headerLength) ||
            !in.U32(&infoFlags) || !in.U32(&volumeOffset) || !in.U32(&baseOffset) ||
            !in.U32(&networkOffset) || !in.U32(&suffixOffset)) {
            return false;
        }
        const size_t end = start + size;
        // Without a local base path, as for a target on a network share, the target stays empty
        // and decoding continues.
        if ((infoFlags & 1) != 0) {
            std::string base;
            std::string suffix;
            if (!in.CString(start + baseOffset, end, &base) ||
                !in.CString(start + suffixOffset, end, &suffix)) {
                return false;
            }
            read.target = base + suffix;
        }
        // Going to the block's stated end skips whatever was not read, such as the volume data or
        // a longer header.
        if (!in.Seek(end)) {
            return false;
        }
    }
    const bool unicode = (flags & kIsUnicode) != 0;
    // The relative path is read only to get past it; without this entry the texts after it would
    // be taken from the wrong place.
    std::string relativePath;
    const struct {
        uint32_t flag;
        std::string* text;
    } texts[] = {
        {kHasName, &read.description},      {kHasRelativePath, &relativePath},
        {kHasWorkingDir, &read.workingDir}, {kHasArguments, &read.arguments},
        {kHasIconLocation, &read.iconPath},
    };
    for (const auto& text : texts) {
        if ((flags & text.flag) != 0 && !in.Text(unicode, text.text)) {
            return false;
        }
    }
    *link = std::move(read);
    return true;
}

bool SaveShellLink(std::string_view linkPath, const ShellLinkData& link) {
    const std::string full = GetFullPathName(linkPath);
    uint32_t attributes = 0;
    uint64_t writeTime = 0;
    uint32_t size = 0;
    // A target that is missing does not prevent saving: attributes, time and size then stay 0 in
    // the header.
    if (!link.target.empty()) {
        const uint32_t found = GetFileAttributes(link.target);
        if (found != kInvalidFileAttributes) {
            attributes = found;
            FileTimes times;
            if (GetFileTimes(link.target, &times)) {
                writeTime = times.lastWrite;
            }
            // Opening at the end makes tellg give the file's length.
            std::ifstream target(HostPath(link.target), std::ios::binary | std::ios::ate);
            if (target) {
                size = static_cast<uint32_t>(target.tellg());
            }
        }
    }
    // The folder and any existing file are checked before the output is opened, so these refusals
    // leave the disk untouched. For "C:\Menu\App.lnk" the folder tested is "C:\Menu".
    const uint32_t folder = GetFileAttributes(full.substr(0, full.rfind('\\')));
    if (folder == kInvalidFileAttributes || (folder & kFileAttributeDirectory) == 0) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    const uint32_t existing = GetFileAttributes(full);
    if (existing != kInvalidFileAttributes &&
        (existing & (kFileAttributeDirectory | kFileAttributeReadOnly)) != 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    const std::string bytes = EncodeShellLink(link, attributes, writeTime, size);
    std::ofstream out(HostPath(full), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the test that follows also catches errors that appear only at
    // that point.
    out.close();
    if (!out) {
        SetLastError(kErrorWriteFault);
        return false;
    }
    // The change is counted only after the whole link has been written.
    CountMachineChange();
    return true;
}

bool LoadShellLink(std::string_view linkPath, ShellLinkData* link) {
    const std::string full = GetFullPathName(linkPath);
    const uint32_t attributes = GetFileAttributes(full);
    if (attributes == kInvalidFileAttributes) {
        return false;
    }
    // A file that exists but cannot be opened reads as no bytes, which then fails to decode and is
    // reported as invalid data.
    std::ifstream in(HostPath(full), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!DecodeShellLink(bytes, link)) {
        SetLastError(kErrorInvalidData);
        return false;
    }
    return true;
}

}  // namespace platform
