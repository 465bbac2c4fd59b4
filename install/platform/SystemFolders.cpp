/*
 * Tells where the folders of the modelled Windows machine lie. The Windows, system, temporary and
 * printer folders are built from a machine profile, and the functions without a parameter apply
 * that to the local machine's profile. Shell folders are looked up in a table that either names a
 * registry value or leaves the path to be computed. The program's own file name is the one state
 * kept here, guarded by a mutex because it can be set while others read it.
 */
#include "platform/SystemFolders.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/RegistryText.h"

namespace platform {

namespace {

// Used under both roots: the current user's key holds the personal folders, the local machine's
// key the common ones.
constexpr char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kWindowsCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

bool Is9x(const MachineProfile& profile) {
    return profile.platformId == kPlatformWin32Windows;
}

// The platform is tested too, so a 9x profile does not count as Vista whatever its major version.
bool IsVistaOrLater(const MachineProfile& profile) {
    return !Is9x(profile) && profile.osMajor >= 6;
}

// The folder of the default print environment under spool\drivers and spool\prtprocs.
const char* EnvironmentFolder(const MachineProfile& profile) {
    switch (profile.architecture) {
        case kArchitectureAmd64:
            return "x64";
        case kArchitectureIa64:
            return "ia64";
        // Any other architecture, not just x86, gets the 32-bit folder.
        default:
            return "w32x86";
    }
}

struct ModuleState {
    std::mutex mutex;
    // Without a value GetModuleFileName goes on to the environment and then to the host.
    std::optional<std::string> fileName;
};

ModuleState& Module() {
    // Made on the first call, which the language keeps to one thread, so it is ready however early
    // it is used.
    static ModuleState state;
    return state;
}

struct SpecialFolder {
    int csidl;
    RegKey root;  // kNullRegKey: computed, not read
    // Null in the computed rows, which must therefore be handled before any registry read.
    const char* key;
    const char* valueName;
};

// The count has to match the rows: with too few of them the rest would be filled with zeros, and a
// search for csidl 0 would find one.
constexpr std::array<SpecialFolder, 16> kSpecialFolders = {{
    {kCsidlPrograms, kHKeyCurrentUser, kShellFolders, "Programs"},
    {kCsidlPersonal, kHKeyCurrentUser, kShellFolders, "Personal"},
    {kCsidlSendTo, kHKeyCurrentUser, kShellFolders, "SendTo"},
    {kCsidlStartMenu, kHKeyCurrentUser, kShellFolders, "Start Menu"},
    {kCsidlDesktopDirectory, kHKeyCurrentUser, kShellFolders, "Desktop"},
    {kCsidlAppData, kHKeyCurrentUser, kShellFolders, "AppData"},
    {kCsidlCommonStartMenu, kHKeyLocalMachine, kShellFolders, "Common Start Menu"},
    {kCsidlCommonPrograms, kHKeyLocalMachine, kShellFolders, "Common Programs"},
    {kCsidlCommonDesktopDirectory, kHKeyLocalMachine, kShellFolders, "Common Desktop"},
    {kCsidlCommonAppData, kHKeyLocalMachine, kShellFolders, "Common AppData"},
    {kCsidlCommonDocuments, kHKeyLocalMachine, kShellFolders, "Common Documents"},
    {kCsidlProgramFiles, kHKeyLocalMachine, kWindowsCurrentVersion, "ProgramFilesDir"},
    {kCsidlProgramFilesCommon, kHKeyLocalMachine, kWindowsCurrentVersion, "CommonFilesDir"},
    {kCsidlFonts, kNullRegKey, nullptr, nullptr},
    {kCsidlWindows, kNullRegKey, nullptr, nullptr},
    {kCsidlSystem, kNullRegKey, nullptr, nullptr},
}};

std::string WithoutTrailingBackslash(std::string path) {
    // A drive root such as "C:\" has three characters and keeps its backslash, since "C:" alone
    // means the current folder of that drive. "C:\Docs\" becomes "C:\Docs".
    if (path.size() > 3 && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::string WindowsDirectoryOf(const MachineProfile& profile) {
    return IsVistaOrLater(profile) ? "C:\\Windows" : "C:\\WINDOWS";
}

std::string SystemDirectoryOf(const MachineProfile& profile) {
    return WindowsDirectoryOf(profile) + (Is9x(profile) ? "\\SYSTEM" : "\\system32");
}

// The result ends with a backslash, unlike the other folders here, so a file name can be added
// directly.
std::string TempPathOf(const MachineProfile& profile) {
    if (Is9x(profile)) {
        return WindowsDirectoryOf(profile) + "\\TEMP\\";
    }
    if (IsVistaOrLater(profile)) {
        return "C:\\Users\\" + profile.userName + "\\AppData\\Local\\Temp\\";
    }
    return "C:\\Documents and Settings\\" + profile.userName + "\\Local Settings\\Temp\\";
}

std::string PrinterDriverDirectoryOf(const MachineProfile& profile) {
    if (Is9x(profile)) {
        return SystemDirectoryOf(profile);
    }
    // For a 64-bit (amd64) Vista machine this gives C:\Windows\system32\spool\drivers\x64.
    return SystemDirectoryOf(profile) + "\\spool\\drivers\\" + EnvironmentFolder(profile);
}

std::string PrintProcessorDirectoryOf(const MachineProfile& profile) {
    if (Is9x(profile)) {
        return SystemDirectoryOf(profile);
    }
    return SystemDirectoryOf(profile) + "\\spool\\prtprocs\\" + EnvironmentFolder(profile);
}

std::string GetWindowsDirectory() {
    return WindowsDirectoryOf(Machine::Local().Profile());
}

std::string GetSystemDirectory() {
    return SystemDirectoryOf(Machine::Local().Profile());
}

std::string GetTempPath() {
    return TempPathOf(Machine::Local().Profile());
}

std::string GetPrinterDriverDirectory() {
    return PrinterDriverDirectoryOf(Machine::Local().Profile());
}

std::string GetPrintProcessorDirectory() {
    return PrintProcessorDirectoryOf(Machine::Local().Profile());
}

std::string GetModuleFileName() {
    {
        // The inner block limits the lock to this look-up; the name is copied into the result
        // before the lock is released.
        ModuleState& state = Module();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.fileName) {
            return *state.fileName;
        }
    }
    // An empty variable counts as unset. Its value is returned as it is, so it has to be a Windows
    // path already.
    if (const char* program = std::getenv("VANTREL_PROGRAM"); program != nullptr && *program) {
        return program;
    }
    std::string host(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", host.data(), host.size());
    // readlink adds no terminator and cuts a long path without an error, so a result that fills
    // the whole buffer may be incomplete and is treated as a failure.
    if (length <= 0 || static_cast<size_t>(length) >= host.size()) {
        return "";
    }
    host.resize(static_cast<size_t>(length));
    return WindowsPath(host);
}

void SetModuleFileNameForTests(std::string_view windowsPath) {
    ModuleState& state = Module();
    std::lock_guard<std::mutex> lock(state.mutex);
    // An empty path takes the set name away again.
    if (windowsPath.empty()) {
        state.fileName.reset();
    } else {
        state.fileName = std::string(windowsPath);
    }
}

// False for a null pointer, an unlisted csidl, or a registry value that is missing or empty; the
// caller's string is then left as it was.
bool GetSpecialFolderPath(int csidl, std::string* path) {
    if (path == nullptr) {
        return false;
    }
    for (const SpecialFolder& folder : kSpecialFolders) {
        if (folder.csidl != csidl) {
            continue;
        }
        // The last branch takes every computed row that is neither fonts nor Windows as the system
        // folder, so a new computed row needs a branch of its own.
        if (folder.root == kNullRegKey) {
            if (csidl == kCsidlFonts) {
                *path = GetWindowsDirectory() + "\\Fonts";
            } else if (csidl == kCsidlWindows) {
                *path = GetWindowsDirectory();
            } else {
                *path = GetSystemDirectory();
            }
            return true;
        }
        std::optional<std::string> text = ReadRegText(folder.root, folder.key, folder.valueName);
        if (!text || text->empty()) {
            return false;
        }
        *path = WithoutTrailingBackslash(std::move(*text));
        return true;
    }
    return false;
}

}  // namespace platform
