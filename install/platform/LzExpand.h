// The Windows LZ expansion functions: GetExpandedName, LZOpenFile, LZCopy and LZClose.
//
// Windows behaviour reproduced:
// - A file compressed with the Windows expand tools ("SZDD" header) keeps its data compressed and
//   stores the last character of its original name, which the compressed name replaces by "_"
//   (oemsetup.in_ for oemsetup.inf).
// - LZOpenFile opens a file for reading (style 0) or creates it, emptying an existing one (style
//   0x1000), and returns an LZ handle (0 or more); on failure it returns -1 (bad input handle)
//   and the open-file record's error field holds the Windows code (2, 3, 5). The record also
//   receives the full path that was opened.
// - LZCopy copies the source handle's file into the destination handle's file, expanding SZDD
//   data and copying any other file unchanged (a cabinet too: the LZ functions do not know
//   cabinets). It returns the number of bytes written, or an LZ error: -1 bad source handle, -2
//   bad destination handle, -3 damaged compressed data, -4 the destination cannot be written.
// - GetExpandedName gives the name under which a file's contents belong once expanded: for an
//   SZDD file with a stored character, the name's last "_" replaced by it (a name without an
//   extension gets "." and the character, a shorter extension gets it appended); any other file
//   keeps its name. 1 on success; -1 when the file cannot be opened.
// - LZClose closes a handle; an unknown handle is ignored.
//
// The functions take Windows paths. The open-file record of Windows holds a path of at most 128
// characters; this machine keeps no short names, so longer paths are taken as they are.
//
// All functions may be called from any thread; one handle is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int32_t kLzErrorBadInHandle = -1;
inline constexpr int32_t kLzErrorBadOutHandle = -2;
inline constexpr int32_t kLzErrorRead = -3;
inline constexpr int32_t kLzErrorWrite = -4;
inline constexpr int32_t kLzErrorBadValue = -7;

inline constexpr uint32_t kLzOpenRead = 0x0000;
inline constexpr uint32_t kLzOpenCreate = 0x1000;

// The open-file record (OFSTRUCT): the full path opened and the error of a failed open.
struct LzOpenFileRecord {
    std::string path;
    uint32_t error = 0;
};

int32_t LzGetExpandedName(std::string_view source, std::string* expanded);
int32_t LzOpenFile(std::string_view path, LzOpenFileRecord* record, uint32_t style);
int32_t LzCopy(int32_t source, int32_t destination);
void LzClose(int32_t handle);

// Closes every open handle (part of the layer's reset for tests).
void CloseAllLzHandles();

}  // namespace platform
