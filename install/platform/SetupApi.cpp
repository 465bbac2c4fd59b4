/*
 * Tells what kind of compressed file a Windows path names, and expands or copies it, through
 * functions that callers find by name in one table. The three file functions first have Examine
 * turn the source path into a host path, a size and a detected format, and stop with its Windows
 * error when that fails. Two of them then hand out the name, sizes and type; the third passes the
 * format to ExpandFile and tells the name cache how the target's folder changed. The table is a
 * single static object, so library objects and the missing switches act on the same state.
 */
#include "platform/SetupApi.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/CompressedFile.h"
#include "platform/DeviceSetup.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NameCache.h"
#include "platform/PathResolver.h"

namespace platform {

namespace {

using detail::CompressedFormat;

// The type depends on the container and not on how the data is packed: a cabinet with one stored,
// unpacked file still gives kFileCompressionMsZip.
uint32_t TypeOf(CompressedFormat format) {
    switch (format) {
        case CompressedFormat::kNone:
            return kFileCompressionNone;
        case CompressedFormat::kSzdd:
            return kFileCompressionWinLz;
        case CompressedFormat::kSingleCabinet:
            return kFileCompressionMsZip;
        case CompressedFormat::kOtherCabinet:
            return kFileCompressionNtCab;
    }
    // Reached only by a value outside the four cases above.
    return kFileCompressionNone;
}

// Inverse of TypeOf for a type the caller supplies. A number that is none of the known types, such
// as 7, counts as kOtherCabinet, the format that is refused, and not as a plain file to copy.
CompressedFormat FormatOf(uint32_t type) {
    switch (type) {
        case kFileCompressionNone:
            return CompressedFormat::kNone;
        case kFileCompressionWinLz:
            return CompressedFormat::kSzdd;
        case kFileCompressionMsZip:
            return CompressedFormat::kSingleCabinet;
        default:
            return CompressedFormat::kOtherCabinet;
    }
}

// What the setup functions learn of an existing source; the Windows error otherwise.
struct SourceInfo {
    std::string full;
    // Path on the host file system. File access uses this one, and comparing it with a target's
    // host path shows whether both names mean the same file.
    std::string host;
    CompressedFormat format = CompressedFormat::kNone;
    uint64_t size = 0;
};

// Returns 0 and a filled info, or an error with info perhaps half filled, so callers must leave at
// once on a nonzero result.
uint32_t Examine(const char* source, SourceInfo* info) {
    if (source == nullptr || *source == '\0') {
        return kErrorInvalidParameter;
    }
    info->full = GetFullPathName(source);
    const ResolvedPath resolved = PathResolver::Resolve(info->full);
    // A path that cannot be followed, for instance through an absent folder, carries its own error
    // here; an absent file in an existing folder passes this check and is caught by the next one.
    if (resolved.error != 0) {
        return resolved.error;
    }
    if (!resolved.exists) {
        return kErrorFileNotFound;
    }
    info->host = resolved.host;
    info->size = static_cast<uint64_t>(resolved.fileStat.st_size);
    uint32_t error = 0;
    // The error is handed on as it stands, so DetectCompressedFormat must set a nonzero value
    // whenever it returns false; a 0 would read as success.
    return detail::DetectCompressedFormat(info->host, &info->format, &error) ? kErrorSuccess
                                                                             : error;
}

// A file whose expanded size cannot be told, such as a cabinet with two files, gets target size 0
// and the query still succeeds. Either pointer may be null.
void GiveSizes(const SourceInfo& info, uint32_t* sourceSize, uint32_t* targetSize) {
    uint64_t expanded = 0;
    if (!detail::ExpandedSize(info.host, info.format, &expanded)) {
        expanded = 0;
    }
    if (sourceSize != nullptr) {
        *sourceSize = static_cast<uint32_t>(info.size);
    }
    if (targetSize != nullptr) {
        *targetSize = static_cast<uint32_t>(expanded);
    }
}

int GetFileCompressionInfoEx(const char* source, char* actualName, uint32_t bufferSize,
                             uint32_t* requiredSize, uint32_t* sourceSize, uint32_t* targetSize,
                             uint32_t* compressionType) {
    SourceInfo info;
    if (const uint32_t error = Examine(source, &info)) {
        SetLastError(error);
        return 0;
    }
    const std::string name(source);
    // Written before the buffer check, so a caller whose buffer is too small learns the size to
    // allocate. The other outputs are still untouched at that point.
    if (requiredSize != nullptr) {
        *requiredSize = static_cast<uint32_t>(name.size() + 1);
    }
    // A null buffer skips the name altogether, whatever bufferSize says, and the call goes on to
    // give sizes and type.
    if (actualName != nullptr) {
        if (bufferSize < name.size() + 1) {
            SetLastError(kErrorInsufficientBuffer);
            return 0;
        }
        std::memcpy(actualName, name.c_str(), name.size() + 1);
    }
    GiveSizes(info, sourceSize, targetSize);
    if (compressionType != nullptr) {
        *compressionType = TypeOf(info.format);
    }
    return 1;
}

uint32_t GetFileCompressionInfo(const char* source, char** actualName, uint32_t* sourceSize,
                                uint32_t* targetSize, uint32_t* compressionType) {
    SourceInfo info;
    if (const uint32_t error = Examine(source, &info)) {
        return error;
    }
    // Checked after the source, so a missing file is reported even when outputs are null, and
    // before the allocation, so this return leaves no buffer behind.
    if (actualName == nullptr || sourceSize == nullptr || targetSize == nullptr ||
        compressionType == nullptr) {
        return kErrorInvalidParameter;
    }
    const size_t length = std::strlen(source) + 1;
    *actualName = static_cast<char*>(std::malloc(length));
    if (*actualName == nullptr) {
        return kErrorNotEnoughMemory;
    }
    std::memcpy(*actualName, source, length);
    GiveSizes(info, sourceSize, targetSize);
    *compressionType = TypeOf(info.format);
    return kErrorSuccess;
}

uint32_t DecompressOrCopyFile(const char* source, const char* target,
                              const uint32_t* compressionType) {
    SourceInfo info;
    if (const uint32_t error = Examine(source, &info)) {
        return error;
    }
    if (target == nullptr || *target == '\0') {
        return kErrorInvalidParameter;
    }
    // Resolving the target needs its folder to exist; otherwise the call ends here, before
    // anything is written.
    const ResolvedPath to = PathResolver::Resolve(GetFullPathName(target));
    if (to.error != 0) {
        return to.error;
    }
    if (to.exists && (S_ISDIR(to.fileStat.st_mode) ||
                      (GetFileAttributes(GetFullPathName(target)) & kFileAttributeReadOnly) != 0)) {
        return kErrorAccessDenied;
    }
    // Host paths are compared because one file can be spelled several ways in Windows paths.
    // Expanding a file onto itself would overwrite the data still being read.
    if (to.exists && to.host == info.host) {
        return kErrorSharingViolation;
    }
    // A given type overrides the detected one, though Examine must still have succeeded.
    const CompressedFormat format =
        compressionType != nullptr ? FormatOf(*compressionType) : info.format;
    const std::string parent(PathResolver::ParentOf(to.host));
    // Must be read before ExpandFile, because creating the target changes the folder's own times.
    struct stat parentBefore {};
    ::stat(parent.c_str(), &parentBefore);
    const uint32_t error = detail::ExpandFile(info.host, format, to.host);
    // Only a newly created target is a plain addition to the folder. After a replacement or a
    // failure, the cached names of the folder are dropped instead.
    if (to.exists || error != kErrorSuccess) {
        NameCache::Instance().Invalidate(parent);
    } else {
        NameCache::Instance().Added(parent, parentBefore, PathResolver::NameOf(to.host));
    }
    return error;
}

FunctionTable& Table() {
    // Built on the first call, which C++ makes thread-safe. The casts erase the signatures, so a
    // caller must cast back to the exact function type before calling.
    static FunctionTable table({
        {"SetupGetFileCompressionInfoExA",
         reinterpret_cast<ProcAddress>(&GetFileCompressionInfoEx)},
        {"SetupGetFileCompressionInfoA", reinterpret_cast<ProcAddress>(&GetFileCompressionInfo)},
        {"SetupDecompressOrCopyFileA", reinterpret_cast<ProcAddress>(&DecompressOrCopyFile)},
        {"SetupCopyOEMInfA", reinterpret_cast<ProcAddress>(&SetupCopyOemInf)},
        {"SetupUninstallOEMInfA", reinterpret_cast<ProcAddress>(&SetupUninstallOemInf)},
        {"SetupDiGetClassDevsA", reinterpret_cast<ProcAddress>(&SetupDiGetClassDevs)},
        {"SetupDiEnumDeviceInfo", reinterpret_cast<ProcAddress>(&SetupDiEnumDeviceInfo)},
        {"SetupDiGetDeviceRegistryPropertyA",
         reinterpret_cast<ProcAddress>(&SetupDiGetDeviceRegistryProperty)},
        {"SetupDiCallClassInstaller", reinterpret_cast<ProcAddress>(&SetupDiCallClassInstaller)},
        {"SetupDiDestroyDeviceInfoList",
         reinterpret_cast<ProcAddress>(&SetupDiDestroyDeviceInfoList)},
        {"SetupDiGetINFClassA", reinterpret_cast<ProcAddress>(&SetupDiGetInfClass)},
        {"SetupDiCreateDeviceInfoList",
         reinterpret_cast<ProcAddress>(&SetupDiCreateDeviceInfoList)},
        {"SetupDiCreateDeviceInfoA", reinterpret_cast<ProcAddress>(&SetupDiCreateDeviceInfo)},
        {"SetupDiSetDeviceRegistryPropertyA",
         reinterpret_cast<ProcAddress>(&SetupDiSetDeviceRegistryProperty)},
        {"SetupOpenInfFileA", reinterpret_cast<ProcAddress>(&SetupOpenInfFile)},
        {"SetupCloseInfFile", reinterpret_cast<ProcAddress>(&SetupCloseInfFile)},
        {"SetupDiOpenDevRegKey", reinterpret_cast<ProcAddress>(&SetupDiOpenDevRegKey)},
        {"CMP_WaitNoPendingInstallEvents",
         reinterpret_cast<ProcAddress>(&CmpWaitNoPendingInstallEvents)},
    });
    return table;
}

}  // namespace

// Pairs with the malloc in GetFileCompressionInfo; null is accepted, as by free.
void SetupFreeCompressionName(char* name) {
    std::free(name);
}

SetupApiLibrary::SetupApiLibrary() : TableLibrary(Table()) {}

void SetSetupApiLibraryMissing(bool missing) {
    Table().SetLibraryMissing(missing);
}

// Also affects library objects loaded earlier, since they look names up in this same table.
void SetMissingSetupApiFunction(std::string_view name, bool missing) {
    Table().SetFunctionMissing(name, missing);
}

void ResetSetupApiFaults() {
    Table().ResetFaults();
}

}  // namespace platform
