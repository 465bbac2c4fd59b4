/*
 * Answers questions about the computer from the local machine's profile, which is read anew on
 * each call; no state is kept here. The two name functions share one copy step that checks the
 * buffer and sets the last error, but differ in the error for a short buffer and in whether the
 * final size counts the NUL. The two drive functions share the letter parsing and the profile
 * lookup. The free-space call also asks the host's file system, to tell a missing disc from a
 * missing folder.
 */
#include "platform/SystemInfo.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

// Without the NUL, so a buffer of 16 characters holds any computer name.
constexpr std::size_t kNetBiosNameLength = 15;

char UpperLetter(char letter) {
    return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// The drive letter (upper case) of a path that begins with "X:", or 0.
char DriveLetter(std::string_view path) {
    // Only the first two characters are examined; what follows the colon is for the caller to
    // check.
    if (path.size() < 2 || path[1] != ':') {
        return 0;
    }
    const char letter = UpperLetter(path[0]);
    return (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

// The profile's entry for the drive, or null.
const MachineDrive* FindDrive(const MachineProfile& profile, char letter) {
    // The letter must be upper case, as DriveLetter gives it. The first match wins, and the result
    // points into the caller's profile, which must outlive it.
    for (const MachineDrive& drive : profile.drives) {
        if (drive.letter == letter) {
            return &drive;
        }
    }
    return nullptr;
}

// Copies text and its NUL into the caller's buffer (Windows' contract for the name functions).
bool CopyOut(const std::string& text, char* buffer, uint32_t* size, uint32_t tooSmallError) {
    if (buffer == nullptr || size == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const uint32_t needed = static_cast<uint32_t>(text.size() + 1);
    if (*size < needed) {
        *size = needed;
        SetLastError(tooSmallError);
        return false;
    }
    std::memcpy(buffer, text.c_str(), needed);
    return true;
}

}  // namespace

bool GetComputerName(char* buffer, uint32_t* size) {
    std::string name = Machine::Local().Profile().computerName.substr(0, kNetBiosNameLength);
    for (char& ch : name) {
        ch = UpperLetter(ch);
    }
    if (!CopyOut(name, buffer, size, kErrorBufferOverflow)) {
        return false;
    }
    *size = static_cast<uint32_t>(name.size());
    return true;
}

bool GetUserName(char* buffer, uint32_t* size) {
    const std::string name = Machine::Local().Profile().userName;
    if (!CopyOut(name, buffer, size, kErrorInsufficientBuffer)) {
        return false;
    }
    *size = static_cast<uint32_t>(name.size() + 1);
    return true;
}

void GlobalMemoryStatus(MemoryStatus* status) {
    if (status == nullptr) {
        return;
    }
    status->totalPhys = Machine::Local().Profile().memoryBytes;
    status->availPhys = status->totalPhys;
}

void GetSystemInfo(SystemInfo* info) {
    if (info == nullptr) {
        return;
    }
    info->processorArchitecture = Machine::Local().Profile().architecture;
}

uint32_t GetDriveType(std::string_view rootPath) {
    const char letter = DriveLetter(rootPath);
    // The length is tested before the third character is read, so "C:" passes without reading past
    // its end.
    const bool isRoot = rootPath.size() == 2 ||
                        (rootPath.size() == 3 && (rootPath[2] == '\\' || rootPath[2] == '/'));
    if (letter == 0 || !isRoot) {
        return kDriveNoRootDir;
    }
    const MachineProfile profile = Machine::Local().Profile();
    const MachineDrive* drive = FindDrive(profile, letter);
    return drive != nullptr ? drive->type : kDriveNoRootDir;
}

bool GetDiskFreeSpaceEx(std::string_view directory, uint64_t* freeBytesAvailable,
                        uint64_t* totalBytes, uint64_t* totalFreeBytes) {
    Machine& machine = Machine::Local();
    const char letter = DriveLetter(directory);
    const MachineProfile profile = machine.Profile();
    const MachineDrive* drive = letter != 0 ? FindDrive(profile, letter) : nullptr;
    if (drive == nullptr) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    std::error_code error;
    // The drive's own folder is tested before the requested one. For "D:\" without a disc the
    // later test would fail too, but with "path not found" instead of "not ready".
    if (!std::filesystem::is_directory(machine.DriveFolder(letter), error)) {
        SetLastError(kErrorNotReady);
        return false;
    }
    const std::string host = HostPath(directory);
    if (host.empty() || !std::filesystem::is_directory(host, error)) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    // A free space given for the drive wins, even on a CD-ROM drive; without one a CD-ROM has 0
    // and other drives take the profile's common figure.
    const uint64_t free =
        drive->freeBytes.value_or(drive->type == kDriveCdrom ? 0 : profile.diskFreeBytes);
    for (uint64_t* output : {freeBytesAvailable, totalBytes, totalFreeBytes}) {
        if (output != nullptr) {
            *output = free;
        }
    }
    return true;
}

}  // namespace platform
