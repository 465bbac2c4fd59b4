/*
 * Finds out which Windows a computer runs by reading its registry, then answers questions about it
 * from the stored type. Detection looks for the 9x version value first and turns to the NT key
 * when that is empty; the NT path goes on to the 64-bit flag and the service pack. The platform
 * names combine all of these results. An object built from a type number skips detection, so its
 * answers rest on that type and the members' initial values.
 */
#include "core/OSInfo.h"

#include <cstdlib>

#include "core/DebugLog.h"
#include "core/Registry.h"
#include "core/Tokenizer.h"

namespace {

const char kWindowsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kWindowsNtKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
const char kWow64InstallerKey[] =
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Installer";

// The major and minor version of a dotted version text: atoi of the first and
// second field, 0 for a missing field.
void SplitVersion(const CStdStr& text, uint32_t& major, uint32_t& minor) {
    // The two calls take the fields in order, and the rest is ignored: "4.10.2222" gives 4 and 10,
    // "5" gives 5 and 0.
    Tokenizer tokenizer(text.c_str(), '.', 0);
    CStdStr field;
    major = tokenizer.NextToken(field) ? static_cast<uint32_t>(std::atoi(field.c_str())) : 0;
    minor = tokenizer.NextToken(field) ? static_cast<uint32_t>(std::atoi(field.c_str())) : 0;
}

// The number of a CSDVersion text ("Service Pack 2"): cut before the first
// comma, then the last blank-separated word; 0 when that is empty or not a
// number.
int ServicePackNumber(CStdStr text) {
    // "Service Pack 3, v.1" is cut to "Service Pack 3", and the last word gives 3. The comma has
    // to go first, or the last word would be "v.1" and the result 0.
    const int comma = text.Find(',');
    if (comma >= 0) {
        text = text.Left(comma);
    }
    const int blank = text.ReverseFind(' ');
    if (blank >= 0) {
        text = text.Mid(blank + 1);
    }
    return text.empty() ? 0 : std::atoi(text.c_str());
}

}  // namespace

OSInfo::OSInfo() {
    initialize();
}

OSInfo::OSInfo(const char* computerName) {
    // A null name leaves computerName_ empty, which the 64-bit check in initialize takes as the
    // local computer.
    if (computerName != nullptr) {
        computerName_ = computerName;
    }
    initialize();
}

OSInfo::OSInfo(int type) : type_(type) {}

OSInfo::OSInfo(const OSInfo& other)
    : type_(other.type_), computerName_(other.computerName_), is64Bit_(other.is64Bit_) {}

OSInfo& OSInfo::operator=(const OSInfo& other) {
    type_ = other.type_;
    computerName_ = other.computerName_;
    is64Bit_ = other.is64Bit_;
    return *this;
}

bool OSInfo::Is9x() const {
    // The range test relies on the order of the type constants: one inserted between these two
    // would count as 9x. The NT tests below depend on the order in the same way, but name Vista
    // separately.
    return type_ >= kWin95 && type_ <= kWinME;
}

bool OSInfo::IsNT() const {
    return (type_ >= kWinNT4 && type_ <= kWinXP) || type_ == kWinVista;
}

bool OSInfo::Is2000OrLater() const {
    return (type_ >= kWin2000 && type_ <= kWinXP) || type_ == kWinVista;
}

bool OSInfo::IsXPOrLater() const {
    return type_ == kWin2003 || type_ == kWinXP || type_ == kWinVista;
}

int OSInfo::GetDriverVersion() const {
    if (Is2000OrLater()) {
        return 3;
    }
    return type_ == kWinNT4 ? 2 : 0;
}

// Adds to the list without clearing it, so names the caller already put there remain. A 32-bit XP
// with service pack 2 adds XP, NT_XP, 2K_XP, NT_VISTA, 2K_VISTA, X86, XPX86 and XPSP2.
void OSInfo::GetPlatformNames(std::vector<CStdStr>& names) const {
    std::vector<const char*> own;
    // Prefix of the service pack name. Types that leave it empty, the 9x ones among them, end with
    // a bare "NOSP" when servicePack_ is 0.
    const char* base = "";
    switch (type_) {
        case kWin95:
            own = {"95", "9X", "X86"};
            break;
        case kWin98:
            own = {"98", "9X", "X86"};
            break;
        case kWin98SE:
            own = {"98", "98SE", "9X", "X86"};
            break;
        case kWinME:
            own = {"ME", "9X", "X86"};
            break;
        case kWinNT4:
            own = {"NT", "NT_XP", "NT_VISTA", "X86"};
            base = "NT";
            break;
        case kWin2000:
            // "2K_ONLY" is what sets Windows 2000 apart, because Windows 2003 carries the plain
            // "2K" as well.
            own = {"2K", "2K_ONLY", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86"};
            base = "2K";
            break;
        case kWin2003:
            own = {"2K", "2K3", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA"};
            if (is64Bit_) {
                own.insert(own.end(), {"X64", "2K3X64"});
            } else {
                own.push_back("X86");
            }
            base = "2K3";
            break;
        case kWinXP:
            own = {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA"};
            if (is64Bit_) {
                own.insert(own.end(), {"X64", "XPX64"});
            } else {
                own.insert(own.end(), {"X86", "XPX86"});
            }
            base = "XP";
            break;
        case kWin64:
            own = {"X64"};
            base = "X64";
            break;
        case kWinVista:
            own = {"VISTA", "NT_VISTA", "2K_VISTA"};
            if (is64Bit_) {
                own.insert(own.end(), {"VISTA64", "X64"});
            } else {
                own.push_back("X86");
            }
            base = "VISTA";
            break;
        default:
            break;
    }
    names.insert(names.end(), own.begin(), own.end());
    CStdStr servicePackName;
    if (servicePack_ != 0) {
        servicePackName.Format("%sSP%d", base, servicePack_);
    } else {
        servicePackName.Format("%sNOSP", base);
    }
    names.push_back(servicePackName);
}

void OSInfo::initialize() {
    type_ = kUnknown;
    Registry registry(computerName_);
    uint32_t major = 0;
    uint32_t minor = 0;

    const CStdStr version9x = registry.ReadString("HKLM", kWindowsKey, "VersionNumber");
    if (!version9x.empty()) {
        SplitVersion(version9x, major, minor);
        // Once a 9x version text exists the NT key is not tried, even if the major number is
        // wrong; the type then stays unknown but the numbers are still stored. Otherwise the minor
        // number decides: 0 is 95, 10 is 98 and 90 is ME.
        if (major != 4) {
            GetDebugLog() << "OSInfo::initialize: invalid 9X version (major: " << major
                          << ", minor: " << minor << ")" << std::endl;
        } else if (minor >= 90) {
            type_ = kWinME;
        } else if (minor < 10) {
            type_ = kWin95;
        } else {
            type_ = kWin98;
            CStdStr subVersion = registry.ReadString("HKLM", kWindowsKey, "SubVersionNumber");
            // The blanks are trimmed because the comparison needs the bare letter; " A " then
            // marks the second edition.
            subVersion.TrimLeft();
            subVersion.TrimRight();
            if (CompareIgnoreCase(subVersion.c_str(), "A") == 0) {
                type_ = kWin98SE;
            }
        }
        major_ = major;
        minor_ = minor;
        return;
    }

    const CStdStr versionNt = registry.ReadString("HKLM", kWindowsNtKey, "CurrentVersion");
    if (versionNt.empty()) {
        GetDebugLog() << "OSInfo::initialize: could not locate version info in the registry!"
                      << std::endl;
        major_ = 0;
        minor_ = 0;
        return;
    }
    SplitVersion(versionNt, major, minor);
    switch (major) {
        case 4:
            type_ = kWinNT4;
            break;
        case 5:
            if (minor == 0) {
                type_ = kWin2000;
            } else if (minor == 1) {
                type_ = kWinXP;
            } else if (minor == 2) {
                // Version 5.2 is shared by Windows Server 2003 and the 64-bit XP, so the product
                // name has to decide; without "2003" in it the system counts as XP.
                const CStdStr product = registry.ReadString("HKLM", kWindowsNtKey, "ProductName");
                type_ = product.Find("2003") >= 0 ? kWin2003 : kWinXP;
            }
            break;
        case 6:
            type_ = kWinVista;
            break;
        default:
            GetDebugLog() << "OSInfo::initialize: invalid NT version (major: " << major
                          << ", minor " << minor << ")" << std::endl;
            major_ = major;
            minor_ = minor;
            // Leaves before the 64-bit and service pack steps, so an unknown major version stores
            // just its numbers.
            return;
    }
    // The local computer can be asked directly. For a remote one the registry is the source, and
    // the Wow6432Node key, which belongs to 64-bit Windows, serves as the sign.
    if (major == 5 || major == 6) {
        is64Bit_ =
            computerName_.empty() ? IsBuild64Bit() : registry.KeyExists("HKLM", kWow64InstallerKey);
    }
    const CStdStr csdVersion = registry.ReadString("HKLM", kWindowsNtKey, "CSDVersion");
    // Without a service pack text servicePack_ keeps the value it had.
    if (!csdVersion.empty()) {
        servicePack_ = ServicePackNumber(csdVersion);
    }
    major_ = major;
    minor_ = minor;
}
