#include "core/SystemPath.h"

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/OSInfo.h"
#include "core/Registry.h"
#include "platform/FileIo.h"
#include "platform/SystemFolders.h"

namespace {

const char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kUserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kDefaultUserShellFolders[] =
    ".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
    "Folders";
const char kCommonShellFolders[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

CStdStr& WorkingDir() {
    static CStdStr workingDir;
    return workingDir;
}

}  // namespace

SystemPath::SystemPath(int code, bool allUsers) {
    ctor(code, allUsers);
}

void SystemPath::SetWorkingDir(const CStdStr& path) {
    WorkingDir() = path;
}

CStdStr SystemPath::GetWorkingDir() {
    return WorkingDir();
}

void SystemPath::ResetForTests() {
    WorkingDir().clear();
}

void SystemPath::setFromRegistry(const char* root, const char* key, const char* value) {
    Registry registry;
    SetDir(registry.ReadString(root, key, value));
}

void SystemPath::up() {
    SetDir(PathObject::FolderOf(GetDir()).GetDir());
}

void SystemPath::ctor(int code, bool allUsers) {
    switch (code) {
        case 0:
        case 28:
            ctor(10, allUsers);
            up();
            up();
            break;
        case 1:
            setFromRegistry("HKLM", kWindowsKey, "CommonFilesDir");
            break;
        case 2:
            SetDir(platform::GetCurrentDirectory());
            break;
        case 3:
        case 18: {
            const bool desktop = code == 3;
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
        case 4:
            if (OSInfo().Is64Bit()) {
                ctor(8, allUsers);
                SetName("driver.CAB");
                if (!FileOp::FileExists(*this)) {
                    ctor(7, allUsers);
                    if (!FileOp::FileExists(*this)) {
                        ctor(6, allUsers);
                        SetName("driver32.CAB");
                    }
                }
            } else {
                ctor(5, allUsers);
                SetName("driver.CAB");
            }
            break;
        case 5:
            SetDir(platform::GetWindowsDirectory());
            AppendDir(OSInfo().Is64Bit() ? "Driver Cache\\x64" : "Driver Cache\\i386");
            break;
        case 6:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Driver Cache\\i386");
            break;
        case 7:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Driver Cache\\amd64");
            break;
        case 8:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Driver Cache\\x64");
            break;
        case 9:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Fonts");
            break;
        case 10: {
            const CStdStr workingDir = WorkingDir();
            if (!workingDir.empty()) {
                SetDir(workingDir);
            } else if (!SetFullPath(platform::GetModuleFileName())) {
                SetDir("");
            }
            SetName("");
            break;
        }
        case 11:
            SetDir(platform::GetPrinterDriverDirectory());
            break;
        case 12: {
            ctor(11, allUsers);
            const OSInfo os;
            if (os.GetType() == OSInfo::kWinNT4) {
                AppendDir("2");
            } else if (os.Is2000OrLater()) {
                AppendDir("3");
            }
            break;
        }
        case 13:
            SetDir(platform::GetPrintProcessorDirectory());
            break;
        case 14:
            setFromRegistry("HKLM", kWindowsKey, "ProgramFilesDir");
            break;
        case 15:
            setFromRegistry("HKCU", kUserShellFolders, "SendTo");
            break;
        case 16:
        case 17:
            ctor(11, allUsers);
            if (OSInfo().IsNT()) {
                up();
                if (code == 16) {
                    up();
                }
            }
            break;
        case 19:
            SetDir(platform::GetSystemDirectory());
            break;
        case 20:
            SetDir(platform::GetWindowsDirectory());
            AppendDir("Inf");
            break;
        case 21: {
            const CStdStr windows = platform::GetWindowsDirectory();
            SetDir(windows.size() >= 2 && windows[1] == ':' ? windows.Left(2) : CStdStr());
            break;
        }
        case 22:
            SetDir(platform::GetTempPath());
            break;
        case 23:
            SetDir(platform::GetWindowsDirectory());
            break;
        case 24:
            ctor(11, allUsers);
            up();
            AppendDir("Win40");
            AppendDir("0");
            break;
        case 25:
            ctor(11, allUsers);
            AppendDir("3");
            break;
        case 26:
            ctor(11, allUsers);
            AppendDir("2");
            break;
        case 27:
            setFromRegistry("HKLM", kCommonShellFolders, "Common AppData");
            break;
        case 29: {
            std::string documents;
            platform::GetSpecialFolderPath(platform::kCsidlPersonal, &documents);
            SetDir(documents);
            break;
        }
        default:
            GetDebugLog() << "SystemPath::ctor: invalid path code " << code << std::endl;
            break;
    }
}
