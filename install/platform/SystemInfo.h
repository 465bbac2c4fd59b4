// What the kernel tells about the computer: its name, the user's name, the memory, the processor
// architecture, the drives and their free space.
//
// Windows answers GetComputerName, GetUserName, GlobalMemoryStatus, GetSystemInfo, GetDriveType
// and GetDiskFreeSpaceEx from the running system. Here the answers come from the machine profile
// (MachineProfile.h) of the local machine:
//
// - The computer name is the NetBIOS name: the profile's name in upper case, cut to 15
//   characters as Windows cuts a longer host name.
// - The user name is the profile's user name.
// - The total physical memory is the profile's memory size; the whole of it counts as available.
// - The processor architecture is the profile's (0 x86, 6 IA-64, 9 x64). This 64-bit layer
//   never runs under WOW64, so the native architecture is what GetSystemInfo reports.
// - A drive exists when the profile lists it, with the type given there; its files live in the
//   machine folder (drive_<letter>). A drive whose folder does not exist holds no disc.
// - Every drive that holds a disc has the free space the profile gives it; a drive without a
//   free space of its own has the profile's DiskFreeBytes, but a CD-ROM drive, which has none.
//
// The functions set the thread's last error on failure, as the Windows functions do. All of them
// may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The data area passed to a system call is too small (GetComputerName).
inline constexpr uint32_t kErrorBufferOverflow = 111;

// GetDriveType results beyond those of MachineProfile.h.
inline constexpr uint32_t kDriveUnknown = 0;
inline constexpr uint32_t kDriveNoRootDir = 1;

// Copies the NetBIOS computer name and its NUL into buffer, which holds *size characters. On
// success *size is the name's length without the NUL. When the name and its NUL do not fit:
// false, last error 111, *size the characters needed including the NUL, buffer untouched. A null
// buffer or size gives false with 87.
bool GetComputerName(char* buffer, uint32_t* size);

// Copies the user name and its NUL into buffer, which holds *size characters. On success *size is
// the number of characters copied including the NUL. When they do not fit: false, last error 122,
// *size the characters needed including the NUL, buffer untouched. A null buffer or size gives
// false with 87.
bool GetUserName(char* buffer, uint32_t* size);

struct MemoryStatus {
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
};
// The physical memory of the computer. Never fails.
void GlobalMemoryStatus(MemoryStatus* status);

struct SystemInfo {
    // kArchitectureIntel, kArchitectureIa64 or kArchitectureAmd64 (MachineProfile.h).
    uint32_t processorArchitecture = 0;
};
// The processor data of the computer. Never fails.
void GetSystemInfo(SystemInfo* info);

// The type of the drive whose root is given as "X:\" (also "X:" and "X:/", letter in either case):
// the profile's type for a listed drive, kDriveNoRootDir for a letter the profile does not list
// and for any text that is not a drive root. Does not change the last error.
uint32_t GetDriveType(std::string_view rootPath);

// The space on the drive that holds the folder, which is a drive ("X:" or "X:\") or a folder path
// on it. Each output may be null. All three receive the free space: the layer does not model the
// size of a drive, so totalBytes is what is free. False with: 3 for a drive that the
// profile does not list, for a path without a drive letter and for a folder that does not exist;
// 21 (not ready) for a listed drive without a disc. Outputs are untouched on failure.
bool GetDiskFreeSpaceEx(std::string_view directory, uint64_t* freeBytesAvailable,
                        uint64_t* totalBytes, uint64_t* totalFreeBytes);

}  // namespace platform
