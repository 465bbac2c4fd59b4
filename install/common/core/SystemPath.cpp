/*
 * Turns path codes into folders and variable names into text. The SystemPath constructor fills the
 * path from the registry, a system call or another code's path; the variable table reaches it
 * through FolderOfCode, so ResolveVariables ends in the same switch. Two static objects hold state
 * for the whole process: the working folder, which overrides the program's own folder, and the CPU
 * and memory measurements. Set the working folder before asking for paths built on it, such as the
 * package folder. GuessRootDir does not use that override and searches above the program, in
 * registry entries and on CD drives.
 */
#include "core/SystemPath.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/Registry.h"
#include "core/Tokenizer.h"
#include "platform/Environment.h"
#include "platform/FileIo.h"
#include "platform/LastError.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/SystemInfo.h"
#include "platform/TestReset.h"
#include "platform/Wmi.h"

namespace {

const char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// This path is relative to HKCU. The next constant names the same key below ".Default" and is read
// under HKU.
const char kUserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kDefaultUserShellFolders[] =
    ".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
    "Folders";
const char kCommonShellFolders[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The folder last given to SetWorkingDir, empty until then. The reset is registered once, when the
// first call initialises the statics.
CStdStr& WorkingDir() {
    static CStdStr workingDir;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&SystemPath::ResetForTests);
    return workingDir;
}

// The measurements that are made once per process; -1 until made.
struct Measured {
    int cpuMhz = -1;
    int memoryMb = -1;
};

// GetCpuSpeedMHz and MemoryMb share this record. ResetForTests sets both fields back to -1, so the
// next call measures again.
Measured& Measurements() {
    static Measured measured;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&SystemPath::ResetForTests);
    return measured;
}

// The package marker that the package searches look for below a folder.
const char kPackageConfigFolder[] = "install\\config";
const char kPackageProductIni[] = "product.ini";

// True when "install\config\product.ini" exists below the folder.
bool HoldsPackage(const CStdStr& folder) {
    PathObject productIni;
    productIni.SetDir(folder);
    productIni.AppendDir(kPackageConfigFolder);
    productIni.SetName(kPackageProductIni);
    return FileOp::FileExists(productIni);
}

// The directory part of the folder code's path.
CStdStr FolderOfCode(int code, bool allUsers = true) {
    // The allUsers flag changes the result only for the desktop and the start menu programs codes;
    // the other codes ignore it or just pass it on.
    return SystemPath(code, allUsers).GetDir();
}

CStdStr Decimal(int64_t number) {
    CStdStr text;
    // The cast makes the argument match "%lld" whatever type int64_t stands for on the platform.
    text.Format("%lld", static_cast<long long>(number));
    return text;
}

CStdStr ComputerName() {
    // Room for 15 characters and the terminator, the length limit of a NetBIOS computer name.
    char buffer[16] = {};
    uint32_t size = sizeof buffer;
    if (!platform::GetComputerName(buffer, &size)) {
        return CStdStr();
    }
    // The size went in as the capacity and is used here as the length of the name.
    CStdStr name(buffer, size);
    name.MakeLower();
    return name;
}

CStdStr UserName() {
    char buffer[514] = {};
    uint32_t size = sizeof buffer;
    if (!platform::GetUserName(buffer, &size)) {
        return CStdStr();
    }
    // The text is taken up to its terminator, so the size that comes back is not needed.
    return CStdStr(buffer);
}

int MemoryMb() {
    Measured& measured = Measurements();
    if (measured.memoryMb == -1) {
        platform::MemoryStatus status;
        platform::GlobalMemoryStatus(&status);
        // Shifting by 20 bits divides by 1048576 and drops the remainder: 8589934592 bytes become
        // 8192 MB.
        measured.memoryMb = static_cast<int>(status.totalPhys >> 20);
    }
    return measured.memoryMb;
}

CStdStr FreeSpaceMb() {
    return Decimal(GetDiskFreeMB(FolderOfCode(SystemPath::kWindowsDrive)));
}

CStdStr HexLanguage() {
    CStdStr text;
    // Lower-case digits without leading zeros: language 0x0409 gives "0x409".
    text.Format("0x%x", static_cast<unsigned>(GetUserLangId()));
    return text;
}

// Pairs a name with a plain function pointer, which lambdas without captures convert to. Building
// the table computes no value; a function runs only when its name is looked up, and it runs again
// at each lookup.
struct SystemVariable {
    const char* name;
    CStdStr (*value)();
};

// The variables in the order names are tried.
const SystemVariable kSystemVariables[] = {
    {"WINDOWS_DRIVE", [] { return FolderOfCode(SystemPath::kWindowsDrive); }},
    {"WINDOWS_DIR", [] { return FolderOfCode(SystemPath::kWindowsFolder); }},
    {"SYSTEM_DIR", [] { return FolderOfCode(SystemPath::kSystemFolder); }},
    {"PROGRAMFILES_DIR", [] { return FolderOfCode(SystemPath::kProgramFilesFolder); }},
    {"CURRENTUSER_DOCUMENTS_DIR", [] { return FolderOfCode(SystemPath::kDocumentsFolder); }},
    {"SYSTEMFONTS_DIR", [] { return FolderOfCode(SystemPath::kFontsFolder); }},
    {"TEMP_DIR", [] { return FolderOfCode(SystemPath::kTempFolder); }},
    {"CD_ROOT_DIR", [] { return FolderOfCode(SystemPath::kPackageFolder); }},
    {"SENDTO_DIR", [] { return FolderOfCode(SystemPath::kSendToFolder); }},
    {"CURRENTUSER_DESKTOP_DIR", [] { return FolderOfCode(SystemPath::kDesktopFolder, false); }},
    {"ALLUSERS_DESKTOP_DIR", [] { return FolderOfCode(SystemPath::kDesktopFolder, true); }},
    {"DRIVER_DIR", [] { return FolderOfCode(SystemPath::kPrinterDriverFolder); }},
    {"DRIVER_MULTI_OS_DIR", [] { return FolderOfCode(SystemPath::kPrinterDriverVersionFolder); }},
    {"COMMONFILES_DIR", [] { return FolderOfCode(SystemPath::kCommonFilesFolder); }},
    {"LANGUAGE", [] { return NlsFile::GetLanguage(); }},
    {"CODEPAGE", [] { return GetLanguageInfo(NlsFile::GetLanguage(), kLanguageColumnCodePage); }},
    {"OS_LANG", [] { return GetUserLocaleCode(); }},
    {"IS_OS_NT", [] { return CStdStr(OSInfo().GetType() == OSInfo::kWinNT4 ? "TRUE" : "FALSE"); }},
    {"OS_CODEPAGE", [] { return GetLanguageInfo(GetUserLocaleCode(), kLanguageColumnCodePage); }},
    {"OS_ISOLANG", [] { return GetUserLocaleCode(); }},
    {"OS_ARCH", [] { return CStdStr(IsBuild64Bit() ? "x64" : "x86"); }},
    {"COMPUTER_NAME", ComputerName},
    {"HEX_LANG", HexLanguage},
    {"VNT_LANG_CODE", [] { return Decimal(LangIdToLangNumber(GetUserLangId())); }},
    {"COMMONAPPDATA_DIR", [] { return FolderOfCode(SystemPath::kCommonAppDataFolder); }},
    {"USERNAME", UserName},
    {"SYSTEM_CPU", [] { return Decimal(GetCpuSpeedMHz()); }},
    {"SYSTEM_MEMORY", [] { return Decimal(MemoryMb()); }},
    {"SYSTEM_SPACE", FreeSpaceMb},
    {"DRIVER_CAB", [] { return SystemPath(SystemPath::kDriverCabinet, true).GetFullPath(); }},
    {"CURRENT_DATE", [] { return GetTimeString("%m%d%Y"); }},
    {"GUESSED_ROOT_DIR", GuessRootDir},
};

// The registry value "~MHz" of the first processor; 0 when it cannot be read.
uint32_t RegistryCpuMhz() {
    platform::RegKey key = platform::kNullRegKey;
    if (platform::OpenRegKey(platform::kHKeyLocalMachine,
                             "Hardware\\Description\\System\\CentralProcessor\\0",
                             platform::kKeyRead, &key) != 0) {
        return 0;
    }
    uint32_t type = 0;
    uint32_t mhz = 0;
    // The size is the buffer's capacity on the way in and the stored length on the way out, which
    // the final check compares.
    uint32_t size = sizeof mhz;
    const uint32_t error =
        platform::QueryRegValue(key, "~MHz", &type, reinterpret_cast<uint8_t*>(&mhz), &size);
    // The key is closed before the result is judged, so a failed query does not leave it open.
    platform::CloseRegKey(key);
    return error == 0 && type == platform::kRegDword && size == sizeof mhz ? mhz : 0;
}

}  // namespace

SystemPath::SystemPath(int code, bool allUsers) {
    // The work is done in an ordinary member because many codes build on another code's path.
    // Calling ctor again changes this same object, where a nested constructor call would make a
    // new one.
    ctor(code, allUsers);
}

// An empty path removes the override: kWorkingFolder then goes back to the folder of the running
// program.
void SystemPath::SetWorkingDir(const CStdStr& path) {
    WorkingDir() = path;
}

CStdStr SystemPath::GetWorkingDir() {
    return WorkingDir();
}

void SystemPath::ResetForTests() {
    WorkingDir().clear();
    Measurements() = Measured();
}

CStdStr SystemPath::GetSystemVariable(const CStdStr& name) {
    for (const SystemVariable& variable : kSystemVariables) {
        // Case does not matter, so "temp_dir" finds TEMP_DIR. The search ends at the first match,
        // and only that entry's function is called.
        if (CompareIgnoreCase(name.c_str(), variable.name) == 0) {
            return variable.value();
        }
    }
    // An unknown name gives the same empty text as a variable without a value, so ResolveVariables
    // removes such a reference from the text.
    return CStdStr();
}

CStdStr SystemPath::ResolveVariables(const CStdStr& text) {
    CStdStr result = text;
    // With "C:" as the Windows drive, "a$WINDOWS_DRIVE$b" has its signs at 1 and 15. The text
    // becomes "aC:b" and the search goes on at 3, the position of "b".
    int from = 0;
    for (;;) {
        const int open = result.Find('$', from);
        if (open < 0) {
            return result;
        }
        const int close = result.Find('$', open + 1);
        // A "$" without a partner is not a reference; it stays in the text with everything behind
        // it.
        if (close < 0) {
            return result;
        }
        const CStdStr value = GetSystemVariable(result.Mid(open + 1, close - open - 1));
        result = result.Left(open) + value + result.Mid(close + 1);
        // NOTE: the search goes on behind the value: a value holding "$" (or a reference to
        // itself, such as a user named $USERNAME$) is not taken apart again.
        from = open + value.GetLength();
    }
}

void SystemPath::setFromRegistry(const char* root, const char* key, const char* value) {
    Registry registry;
    SetDir(registry.ReadString(root, key, value));
}

// Replaces the directory by its parent, so "D:\pkg\install" becomes "D:\pkg". The name part is not
// set here.
void SystemPath::up() {
    SetDir(PathObject::FolderOf(GetDir()).GetDir());
}

// Fills this object for one code. Cases that call ctor first take over the other code's directory
// and then change it, so their order of steps matters.
void SystemPath::ctor(int code, bool allUsers) {
    switch (code) {
        case kPackageFolder:
        case kPackageFolderAlias:
            // The package root is two levels above the working folder: "D:\pkg\install\bin" leads
            // to "D:\pkg".
            ctor(kWorkingFolder, allUsers);
            up();
            up();
            break;
        case kCommonFilesFolder:
            setFromRegistry("HKLM", kWindowsKey, "CommonFilesDir");
            break;
        case kCurrentFolder:
            SetDir(platform::GetCurrentDirectory());
            break;
        case kDesktopFolder:
        case kStartMenuProgramsFolder: {
            const bool desktop = code == kDesktopFolder;
            // A single user's folders come from HKCU. For all users, Windows 9x takes them from
            // the default user's key, while other systems have separate "Common" values under
            // HKLM.
            if (!allUsers) {
                setFromRegistry("HKCU", kUserShellFolders, desktop ? "Desktop" : "Programs");
            } else if (OSInfo().Is9x()) {
                setFromRegistry("HKU", kDefaultUserShellFolders, desktop ? "Desktop" : "Programs");
            } else {
                setFromRegistry("HKLM", kCommonShellFolders,
                                desktop ? "Common Desktop" : "Common Programs");
            }
            break;
        }
        case kDriverCabinet:
            // On 64-bit systems the cabinet is looked for in the x64 folder and then in amd64. If
            // neither has it, the path falls to driver32.CAB in the i386 folder, whose existence
            // is not checked, so callers can get a path to a file that is not there.
            if (OSInfo().Is64Bit()) {
                ctor(kDriverCacheX64Folder, allUsers);
                SetName("driver.CAB");
                if (!FileOp::FileExists(*this)) {
                    // The folder cases set only the directory, so the name "driver.CAB" from above
                    // still applies to the check that follows.
                    ctor(kDriverCacheAmd64Folder, allUsers);
                    if (!FileOp::FileExists(*this)) {
                        ctor(kDriverCacheI386Folder, allUsers);
                        SetName("driver32.CAB");
                    }
                }
            } else {
                ctor(kDriverCacheFolder, allUsers);
                SetName("driver.CAB");
            }
            break;
        case kDriverCacheFolder:
            SetDir(platform::GetWindowsDirectory());
            AppendDir(OSInfo().Is64Bit() ? "Driver Cache\\x64" : "Driver Cache\\i386");
            break;
        case kDriverCacheI386Folder:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Driver Cache\\i386");
            break;
        case kDriverCacheAmd64Folder:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Driver Cache\\amd64");
            break;
        case kDriverCacheX64Folder:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Driver Cache\\x64");
            break;
        case kFontsFolder:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Fonts");
            break;
        case kWorkingFolder: {
            // A folder from SetWorkingDir wins. Otherwise the program's full path supplies the
            // directory, and if that path cannot be taken over the directory is left empty.
            const CStdStr workingDir = WorkingDir();
            if (!workingDir.empty()) {
                SetDir(workingDir);
            } else if (!SetFullPath(platform::GetModuleFileName())) {
                SetDir("");
            }
            // SetFullPath also took over the program's file name, which does not belong in a
            // folder path.
            SetName("");
            break;
        }
        case kPrinterDriverFolder:
            SetDir(platform::GetPrinterDriverDirectory());
            break;
        case kPrinterDriverVersionFolder: {
            ctor(kPrinterDriverFolder, allUsers);
            // Version 2 drivers belong to NT 4 and version 3 drivers to Windows 2000 and later. On
            // other systems the printer driver folder stays as it is.
            const OSInfo os;
            if (os.GetType() == OSInfo::kWinNT4) {
                AppendDir("2");
            } else if (os.Is2000OrLater()) {
                AppendDir("3");
            }
            break;
        }
        case kPrintProcessorFolder:
            SetDir(platform::GetPrintProcessorDirectory());
            break;
        case kProgramFilesFolder:
            setFromRegistry("HKLM", kWindowsKey, "ProgramFilesDir");
            break;
        case kSendToFolder:
            setFromRegistry("HKCU", kUserShellFolders, "SendTo");
            break;
        case kPrinterDriverFolderTwoUp:
        case kPrinterDriverFolderOneUp:
            ctor(kPrinterDriverFolder, allUsers);
            // The climb is made only on NT systems; elsewhere both codes give the printer driver
            // folder itself.
            if (OSInfo().IsNT()) {
                up();
                if (code == kPrinterDriverFolderTwoUp) {
                    up();
                }
            }
            break;
        case kSystemFolder:
            SetDir(platform::GetSystemDirectory());
            break;
        case kInfFolder:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Inf");
            break;
        case kWindowsDrive: {
            const CStdStr windows = platform::GetWindowsDirectory();
            // "C:\Windows" gives "C:" without a backslash. A Windows folder that does not start
            // with a drive letter and a colon gives an empty directory.
            SetDir(windows.size() >= 2 && windows[1] == ':' ? windows.Left(2) : CStdStr());
            break;
        }
        case kTempFolder:
            SetDir(platform::GetTempPath());
            break;
        case kWindowsFolder:
            SetDir(platform::GetWindowsDirectory());
            break;
        case kWin9xDriverFolder:
            // Goes to a sibling of the printer driver folder: "drivers\W32X86" becomes
            // "drivers\Win40\0".
            ctor(kPrinterDriverFolder, allUsers);
            up();
            AppendDir("Win40");
            AppendDir("0");
            break;
        case kPrinterDriverVersion3Folder:
            ctor(kPrinterDriverFolder, allUsers);
            AppendDir("3");
            break;
        case kPrinterDriverVersion2Folder:
            ctor(kPrinterDriverFolder, allUsers);
            AppendDir("2");
            break;
        case kCommonAppDataFolder:
            setFromRegistry("HKLM", kCommonShellFolders, "Common AppData");
            break;
        case kDocumentsFolder: {
            std::string documents;
            platform::GetSpecialFolderPath(platform::kCsidlPersonal, &documents);
            SetDir(documents);
            break;
        }
        default:
            // An unknown code is only logged; nothing is thrown, and this case sets neither
            // directory nor name.
            GetDebugLog() << "SystemPath::ctor: invalid path code " << code << std::endl;
            break;
    }
}

unsigned GetDiskFreeMB(const CStdStr& folder) {
    uint64_t available = 0;
    if (!platform::GetDiskFreeSpaceEx(folder, &available, nullptr, nullptr)) {
        // A failed query looks the same as a full disk to the caller.
        return 0;
    }
    // The limit is applied in 64 bits before the cast, so a huge disk gives UINT_MAX instead of a
    // wrapped small number. 1610612736 free bytes give 1536.
    return static_cast<unsigned>(std::min<uint64_t>(available >> 20, UINT_MAX));
}

int GetCpuSpeedMHz() {
    Measured& measured = Measurements();
    // Only -1 means not measured yet. A speed of 0, when neither source had an answer, is kept as
    // well, so the slow WMI query is not repeated.
    if (measured.cpuMhz != -1) {
        return measured.cpuMhz;
    }
    uint32_t mhz = 0;
    if (platform::WmiGetUint32("root\\cimv2", "Win32_Processor=\"cpu0\"", "MaxClockSpeed", &mhz) !=
        platform::kWbemOk) {
        mhz = 0;
    }
    // The registry is asked both when WMI fails and when it reports a speed of 0.
    if (mhz == 0) {
        mhz = RegistryCpuMhz();
    }
    measured.cpuMhz = static_cast<int>(mhz);
    return measured.cpuMhz;
}

// Tries the cheapest and nearest place first and returns the first folder that holds a package;
// the result is empty when no place has one.
CStdStr GuessRootDir() {
    PathObject program;
    program.SetFullPath(platform::GetModuleFileName());
    // Two levels above the program's folder: "D:\pkg\install\bin\setup.exe" leads to "D:\pkg".
    const CStdStr root =
        PathObject::FolderOf(PathObject::FolderOf(program.GetDir()).GetDir()).GetDir();
    if (HoldsPackage(root)) {
        return root;
    }
    const struct {
        const char* key;
        const char* valueName;
    } sources[] = {
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Setup", "Installation Sources"},
        {"Software\\Microsoft\\Windows\\CurrentVersion", "DevicePath"},
        {"Software\\Orvo\\PrinterFI", ""},
        {"Software\\VantrelInkjet\\PrinterFI", ""},
    };
    // The order of the table is the order of preference, because the first source with a matching
    // package ends the search.
    for (const auto& source : sources) {
        const CStdStr folder = checkSourceFromRegistry(source.key, source.valueName, "");
        if (!folder.empty()) {
            return folder;
        }
    }
    return FindProductCdDrive();
}

// Reads a list of folders from a value under HKLM and returns the first package folder, at or
// above an entry, whose product.ini has the wanted prefix. Case is ignored in that comparison. The
// result is empty when the value cannot be read or no entry matches.
CStdStr checkSourceFromRegistry(const CStdStr& key, const CStdStr& valueName,
                                const CStdStr& prefix) {
    Registry registry;
    RegistryValue value;
    if (!registry.ReadValue("HKLM", key, valueName, value)) {
        return CStdStr();
    }
    std::vector<CStdStr> entries;
    if (value.type == RegistryValue::kString || value.type == RegistryValue::kExpandString) {
        // A string value holds its folders separated by semicolons, while a multi-string value is
        // a list already. Any other type leaves the list empty, so nothing is searched.
        Tokenizer(value.text.c_str(), ';', Tokenizer::kSkipLeadingSpace).GetAllTokens(entries);
    } else if (value.type == RegistryValue::kMultiString) {
        entries = value.list;
    }
    // Each entry is a copy, so expanding it and adding the backslash do not change the list.
    for (CStdStr entry : entries) {
        if (entry.Find('%') >= 0) {
            std::string expanded;
            if (platform::ExpandEnvironmentStrings(entry, &expanded) == 0) {
                GetDebugLog() << "checkSourceFromRegistry: ExpandEnvironmentStrings failed and "
                                 "returned "
                              << platform::GetLastError() << std::endl;
                // A failed expansion ends the whole search, including the entries that have not
                // been tried.
                return CStdStr();
            }
            entry = expanded;
        }
        // With the closing backslash the last component counts as part of the directory; without
        // it, GetDir could take "pkg" in "D:\pkg" for a file name.
        if (entry.empty() || entry.back() != '\\') {
            entry += '\\';
        }
        CStdStr folder = PathObject(entry).GetDir();
        // Climbs from the entry towards the root. For "D:\pkg\drivers\x64" it tries that folder,
        // then "D:\pkg\drivers", "D:\pkg" and the root.
        for (;;) {
            if (HoldsPackage(folder)) {
                PathObject productIni;
                productIni.SetDir(folder);
                productIni.AppendDir(kPackageConfigFolder);
                productIni.SetName(kPackageProductIni);
                const IniFile product(productIni.GetFullPath(), false);
                IniSection* data = product.GetSection("CoinstallerData");
                CStdStr packagePrefix;
                // The tests run from left to right, so data is used only after the null check, and
                // packagePrefix is compared only once it has been read.
                if (data != nullptr && data->First() && data->GetValue("Prefix", packagePrefix) &&
                    CompareIgnoreCase(packagePrefix.c_str(), prefix.c_str()) == 0) {
                    return folder;
                }
                // The nearest package decides for this entry: if its prefix does not match, the
                // folders above it are not tried and the next entry follows.
                break;
            }
            const CStdStr up = PathObject::FolderOf(folder).GetDir();
            // At the root the parent is the folder itself; without this test the climb would never
            // end.
            if (up == folder) {
                break;
            }
            folder = up;
        }
    }
    return CStdStr();
}

// Goes through the drive letters from A to Z and returns the first CD drive with a package as
// "D:", without a backslash.
CStdStr FindProductCdDrive() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const CStdStr drive = CStdStr(1, letter) + ":";
        // GetDriveType needs the root with its backslash. The type is tested first, so files are
        // looked for only on CD drives and not on floppy or network drives.
        if (platform::GetDriveType(drive + "\\") == platform::kDriveCdrom && HoldsPackage(drive)) {
            return drive;
        }
    }
    return CStdStr();
}
