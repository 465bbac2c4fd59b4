/*
 * Keeps one parsed product.ini for the whole process, answers questions about it, and fills the
 * global driver list. A read swaps in a newly parsed model, and the lookups search whichever model
 * is current and copy the value out. The model has to be loaded before InitDriversIni takes the
 * builder road, because the folders handed to the builder come from its GENERAL keys. Model and
 * builder sit in one state object, which the test reset clears as a whole.
 */
#include "script/ProductIni.h"

#include <memory>

#include "core/ConfigFolder.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "platform/TestReset.h"
#include "script/DriversIni.h"

namespace {

const char kGeneral[] = "GENERAL";

// The keys of GENERAL that have a meaning of their own; every other key of GENERAL is a
// busy-program list.
const char* const kGeneralKeys[] = {
    "ProductKey",    "OEMDisplay",  "LogName",      "DriverDir9X", "DriverDirNT",
    "DriverDir2K",   "DriverDirXP", "DriverDirX64", "Platform",    "UseDriversIni",
    "ConvertOldLog", "UninstCIF",   "Streams",
};

struct GlobalState {
    std::unique_ptr<IniFile> model = std::make_unique<IniFile>(false);
    DriverListBuilder builder = nullptr;
};

// The state is created at the first use, and the same first call registers the test reset, so the
// reset is known as soon as there is anything to forget. Later calls register nothing again.
GlobalState& Global() {
    static GlobalState state;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&ProductIni::ResetForTests);
    return state;
}

const IniFile& Model() {
    return *Global().model;
}

bool GetGeneral(const char* key, CStdStr& out) {
    return ProductIni::GetValue(kGeneral, key, out);
}

// The message references of an Add/Remove-Programs value replaced by their texts: text outside
// pairs of "%" is copied, the text inside a pair is a message key; a "%" without partner is
// dropped with everything after it.
CStdStr ExpandMessages(const CStdStr& value) {
    // With b=Bee, "a%b%c%d" first copies "a", then adds "Bee" and moves past the second "%", then
    // copies "c". The third "%" has no partner, so "%d" is dropped and the result is "aBeec".
    CStdStr result;
    int position = 0;
    while (true) {
        const int open = value.Find('%', position);
        if (open < 0) {
            result += value.Mid(position);
            return result;
        }
        result += value.Mid(position, open - position);
        const int close = value.Find('%', open + 1);
        if (close < 0) {
            return result;
        }
        result += NlsFile::GetString(value.Mid(open + 1, close - open - 1));
        position = close + 1;
    }
}

}  // namespace

namespace ProductIni {

bool Read(const CStdStr& path) {
    auto model = std::make_unique<IniFile>(false);
    if (!model->Read(path)) {
        return false;
    }
    model->SetFileName(path);
    // This destroys the former model, so a section pointer taken from it must not be used after a
    // Read.
    Global().model = std::move(model);
    return true;
}

bool GetProductKey(CStdStr& out) {
    return GetGeneral("ProductKey", out);
}

bool GetOEMDisplay(CStdStr& out) {
    return GetGeneral("OEMDisplay", out);
}

bool GetLogName(CStdStr& out) {
    return GetGeneral("LogName", out);
}

bool GetUninstCIF(CStdStr& out) {
    return GetGeneral("UninstCIF", out);
}

bool GetValue(const CStdStr& section, const CStdStr& key, CStdStr& out) {
    const IniSection* found = Model().GetSection(section);
    return found != nullptr && found->GetValue(key, out);
}

bool GetDevicesValue(const CStdStr& key, CStdStr& out) {
    return GetValue("Devices", key, out);
}

bool GetPlatforms(std::vector<CStdStr>& platforms) {
    CStdStr value;
    if (!GetGeneral("Platform", value)) {
        return false;
    }
    Tokenizer(value.c_str(), ',', 0).GetAllTokens(platforms);
    return true;
}

bool GetDriverDirForOS(CStdStr& out, const OSInfo& os) {
    if (Model().GetSection(kGeneral) == nullptr) {
        return false;
    }
    if (os.Is9x()) {
        return GetGeneral("DriverDir9X", out);
    }
    // This comes before the XP test, so 64-bit XP takes DriverDirX64 and fails without it instead
    // of falling back to DriverDirXP or DriverDir2K.
    if (os.Is64Bit()) {
        return GetGeneral("DriverDirX64", out);
    }
    if (os.Is2000OrLater()) {
        // The lookup is part of the condition, so a missing DriverDirXP falls through to
        // DriverDir2K, while one that is present but empty counts as found.
        if (os.GetType() == OSInfo::kWinXP && GetGeneral("DriverDirXP", out)) {
            return true;
        }
        return GetGeneral("DriverDir2K", out);
    }
    return GetGeneral("DriverDirNT", out);
}

bool GetDriverDir(CStdStr& out) {
    return GetDriverDirForOS(out, OSInfo());
}

bool IsOSSupported() {
    std::vector<CStdStr> products;
    if (!GetPlatforms(products)) {
        return true;
    }
    std::vector<CStdStr> running;
    OSInfo().GetPlatformNames(running);
    // Taken by value because it is upper-cased. The comparison itself is exact, so it relies on
    // the running system's names being in upper case.
    for (CStdStr product : products) {
        product.MakeUpper();
        for (const CStdStr& name : running) {
            if (product == name) {
                return true;
            }
        }
    }
    return false;
}

bool GetArpInformation(NameValueMap& map) {
    IniSection* section = Model().GetSection("ARP_INFORMATION");
    if (section == nullptr || !section->First()) {
        return false;
    }
    CStdStr name;
    CStdStr value;
    // The section holds the cursor itself. "more" is set just once, and the walk ends when
    // GetCurrentValue fails after Next has passed the last entry.
    for (bool more = section->First(); more && section->GetCurrentValue(name, value);
         section->Next()) {
        value.TrimLeft();
        value.TrimRight();
        // Trimming comes before expansion, so blanks next to a message stay: "%Missing% Printer
        // Software" becomes " Printer Software".
        map[name] = ExpandMessages(value);
    }
    return true;
}

void GetVariables(std::vector<CStdStr>& variables) {
    IniSection* section = Model().GetSection("Variables");
    if (section == nullptr) {
        return;
    }
    CStdStr name;
    CStdStr value;
    for (bool more = section->First(); more && section->GetCurrentValue(name, value);
         section->Next()) {
        variables.push_back(name + "=" + value);
    }
}

bool GetBusyProgramList(const CStdStr& key, CStdStr& out) {
    // Compared ignoring case because the key lookup ignores it too; otherwise "streams" would
    // return the value of Streams as a program list.
    for (const char* reserved : kGeneralKeys) {
        if (CompareIgnoreCase(key.c_str(), reserved) == 0) {
            return false;
        }
    }
    return GetGeneral(key.c_str(), out);
}

void GetDriverFolders(SortedList<PathObject>& folders) {
    // XP is not among the kinds, so a folder named just by DriverDirXP is not added.
    const int kinds[] = {OSInfo::kWin98, OSInfo::kWinNT4, OSInfo::kWin2000, OSInfo::kWin64};
    for (const int kind : kinds) {
        PathObject folder = SystemPath(SystemPath::kPackageFolder);
        CStdStr dir;
        if (GetDriverDirForOS(dir, OSInfo(kind))) {
            folder.AppendDir(NlsFile::Resolve(dir));
        }
        folders.Add(folder);
    }
}

void ResetForTests() {
    Global().model = std::make_unique<IniFile>(false);
    Global().builder = nullptr;
}

}  // namespace ProductIni

void SetDriverListBuilder(DriverListBuilder builder) {
    Global().builder = builder;
}

bool InitDriversIni(bool useFile) {
    const DriverListBuilder builder = Global().builder;
    if (useFile || builder == nullptr) {
        PathObject path = GetConfigFolder();
        path.SetName("Drivers.ini");
        DriversIni::Initialize(path.GetFullPath(), nullptr);
        return true;
    }
    SortedList<PathObject> folders(SortedList<PathObject>::kNoDuplicates);
    ProductIni::GetDriverFolders(folders);
    builder(folders, CStdStr(), DriversIni::GetGlobalList());
    // The builder writes straight into the global list, so DriversIni has to be told. Otherwise a
    // driver-name cache built earlier would not find the new drivers.
    DriversIni::OnGlobalListChanged();
    return true;
}
