// The compressed-file functions of the Windows setup library ("setupapi.dll"), which callers load
// at run time and look up by name (see FunctionTable.h: the library or single functions can be
// switched missing, giving 126 and 127).
//
// Windows behaviour reproduced:
// - "SetupGetFileCompressionInfoExA" (source, name buffer, buffer size, out required size, out
//   source size, out target size, out type) -> BOOL: the compression type of the file: 0 none,
//   1 Windows LZ ("SZDD"), 2 MSZIP (a cabinet holding one file), 3 a cabinet of the NT kind; the
//   file's actual name goes to the buffer when it fits (122 and FALSE when it does not, with the
//   required size, terminating zero included, still given). FALSE with 2 or 3 for a missing file.
// - "SetupGetFileCompressionInfoA" (source, out actual name, out source size, out target size,
//   out type) -> Windows error code (0 on success): the same answers; the actual name is a new
//   buffer that the caller frees with SetupFreeCompressionName.
// - "SetupDecompressOrCopyFileA" (source, target, in type or null) -> Windows error code: expands
//   a compressed file (or copies a plain one) to the target, which is created or replaced; with a
//   type given, the file is taken as of that type. A cabinet of the NT kind, or damaged data,
//   gives 13 and leaves no target.
//
// The device-installation functions of the same library are described in DeviceSetup.h.
//
// Paths are Windows paths. All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/FunctionTable.h"

namespace platform {

inline constexpr uint32_t kFileCompressionNone = 0;
inline constexpr uint32_t kFileCompressionWinLz = 1;
inline constexpr uint32_t kFileCompressionMsZip = 2;
inline constexpr uint32_t kFileCompressionNtCab = 3;

using SetupGetFileCompressionInfoExFunction = int (*)(const char* source, char* actualName,
                                                      uint32_t bufferSize, uint32_t* requiredSize,
                                                      uint32_t* sourceSize, uint32_t* targetSize,
                                                      uint32_t* compressionType);
using SetupGetFileCompressionInfoFunction = uint32_t (*)(const char* source, char** actualName,
                                                         uint32_t* sourceSize, uint32_t* targetSize,
                                                         uint32_t* compressionType);
using SetupDecompressOrCopyFileFunction = uint32_t (*)(const char* source, const char* target,
                                                       const uint32_t* compressionType);

// Frees the name that SetupGetFileCompressionInfoA gave (LocalFree of Windows).
void SetupFreeCompressionName(char* name);

// The loaded library for the life of the object (see TableLibrary).
class SetupApiLibrary : public TableLibrary {
  public:
    SetupApiLibrary();
};

// Test switches: the whole library missing, or one function missing.
void SetSetupApiLibraryMissing(bool missing);
void SetMissingSetupApiFunction(std::string_view name, bool missing = true);
// Every switch off again.
void ResetSetupApiFaults();

}  // namespace platform
