// The machine profile: what the emulated Windows computer is.
//
// Windows answers questions about itself (GetVersionEx, GetSystemInfo, GetComputerName,
// GetUserName, GetUserDefaultLangID, GetACP, GlobalMemoryStatus, GetDriveType, GetDiskFreeSpaceEx,
// the processor data of WMI, the screen's DPI, the groups of the user's token) from its
// installation. Here those answers come from the
// profile of the machine folder, the text file "profile.ini" (one "Key=value" a line; lines
// starting with ";" or "#" and "[section]" lines are ignored, keys ignore case, unknown keys and
// values that do not parse leave the default). The defaults are an English Windows XP x64 SP2
// workstation.
//
// To add a field: add the member with its default here and one line to the field table in
// MachineProfile.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Drive types as GetDriveType reports them.
inline constexpr uint32_t kDriveRemovable = 2;
inline constexpr uint32_t kDriveFixed = 3;
inline constexpr uint32_t kDriveRemote = 4;
inline constexpr uint32_t kDriveCdrom = 5;
inline constexpr uint32_t kDriveRamdisk = 6;

// OSVERSIONINFOEX values.
inline constexpr uint32_t kPlatformWin32Windows = 1;
inline constexpr uint32_t kPlatformWin32Nt = 2;
inline constexpr uint32_t kProductWorkstation = 1;
inline constexpr uint32_t kProductDomainController = 2;
inline constexpr uint32_t kProductServer = 3;

// SYSTEM_INFO processor architectures.
inline constexpr uint32_t kArchitectureIntel = 0;
inline constexpr uint32_t kArchitectureIa64 = 6;
inline constexpr uint32_t kArchitectureAmd64 = 9;

struct MachineDrive {
    MachineDrive() = default;
    MachineDrive(char letter, uint32_t type, std::optional<uint64_t> freeBytes = std::nullopt)
        : letter(letter), type(type), freeBytes(freeBytes) {}

    char letter = 'C';  // upper case
    uint32_t type = kDriveFixed;
    // The bytes free to the user on this drive; unset: the profile's diskFreeBytes (none on a
    // CD-ROM).
    std::optional<uint64_t> freeBytes;
    bool operator==(const MachineDrive&) const = default;
};

struct MachineProfile {
    uint32_t osMajor = 5;
    uint32_t osMinor = 2;
    uint32_t osBuild = 3790;
    uint32_t platformId = kPlatformWin32Nt;
    uint32_t servicePackMajor = 2;
    uint32_t servicePackMinor = 0;
    std::string servicePack = "Service Pack 2";
    uint32_t productType = kProductWorkstation;
    uint32_t architecture = kArchitectureAmd64;
    std::string computerName = "VANTREL-PC";
    std::string userName = "Admin";
    uint32_t languageId = 1033;
    uint32_t codePage = 65001;
    uint64_t memoryBytes = 2ull * 1024 * 1024 * 1024;
    uint32_t cpuMhz = 2400;
    std::vector<MachineDrive> drives = {{'C', kDriveFixed}, {'D', kDriveCdrom}};
    uint32_t dpi = 96;
    std::vector<std::string> groups = {"Everyone", "Administrators", "Users"};
    // Groups of `groups` that the user's token holds for deny only (as Vista's filtered token
    // holds the Administrators): they grant nothing and make no administrator (Token.h).
    std::vector<std::string> denyOnlyGroups;
    // Bytes free to the user on every drive that holds a disc and gives no free space of its own
    // (GetDiskFreeSpaceEx).
    uint64_t diskFreeBytes = 20ull * 1024 * 1024 * 1024;
    // 0: the WMI service does not answer, so every WMI query fails (Wmi.h).
    uint32_t wmiAvailable = 1;
    // 1: other computers must log on (WNetAddConnection2 to \\NAME, Network.h) before they
    // reach this computer's shares, registry and service manager; until then they get 5.
    uint32_t logonRequired = 0;
    // The account that a connection to this computer is checked against (Network.h); an empty
    // user name accepts any account.
    std::string logonUser;
    std::string logonPassword;
    // The IPv4 addresses of the local host, in the resolver's order (Sockets.h).
    std::vector<std::string> ipv4Addresses = {"192.168.0.10"};
    // The other computers that the name resolution knows, each as "NAME=a.b.c.d" (names ignore
    // case; a name given twice has both addresses, in order). Any other name is not found
    // (Sockets.h).
    std::vector<std::string> hosts;

    bool operator==(const MachineProfile&) const = default;

    // Reads the profile file over the current values: every key found replaces its field.
    // False, with the values unchanged, when the file cannot be read.
    bool Load(const std::filesystem::path& file);
    // Writes every field, replacing the file through a temporary file in the same folder.
    bool Save(const std::filesystem::path& file) const;

    // The profile as the file's text.
    std::string ToText() const;
    // Applies the "Key=value" lines of a profile text over the current values.
    void ApplyText(std::string_view text);
};

}  // namespace platform
