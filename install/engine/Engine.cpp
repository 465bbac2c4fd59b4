#include "engine/Engine.h"

#include <map>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/EngineServices.h"
#include "core/FileOp.h"
#include "core/IniSection.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "engine/OwnedTransfer.h"
#include "script/ProductIni.h"
#include "script/ScriptUpgrader.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// Folder codes of SystemPath.
constexpr int kCurrentDirCode = 2;
constexpr int kTempDirCode = 22;

// The script format this engine writes; older scripts are upgraded in memory.
constexpr char kScriptVersion[] = "10.6.0";

}  // namespace

Engine::Engine(const CStdStr& scriptPath, const CStdStr& defines, const CStdStr& logPath)
    : scriptPath_(scriptPath), defines_(defines), logPath_(logPath) {}

Engine::~Engine() {
    components_.clear();
    drivers_.clear();
    devices_.clear();
    alternateDrivers_.clear();
    installMap_.reset();
    script_.reset();
    if (savedDeferral_) {
        FileOp::SetDeferredRemoval(*savedDeferral_);
    }
}

void Engine::SetTransfer(GuiEngineTransfer* sink) {
    transfer_ = sink != nullptr ? sink : OwnedTransfer::NullSink();
    GuiTransfer = transfer_;
}

bool Engine::IsScriptValid(const CStdStr& path, bool uninstall) {
    if (!FileOp::FileExists(PathObject(path))) {
        return false;
    }
    IniFile file(false);
    if (!file.Read(path)) {
        return false;
    }
    IniSection* section = file.GetSection(uninstall ? "Uninstall" : "Install");
    return section != nullptr && section->First();
}

bool Engine::Initialize(bool uninstall) {
    // Lines written before the log file is chosen are held for it; a failure before that step
    // still chooses the file, so that the lines are not lost.
    GetDebugLog().StartHolding();
    const bool ok = [&] {
        SystemPath temp(kTempDirCode);
        if (!FileOp::DirExists(temp, true)) {
            return false;
        }
        if (scriptPath_.empty() || !IsScriptValid(scriptPath_, uninstall)) {
            GetDebugLog() << "Engine::Initialize: Script file is invalid, File = " << scriptPath_
                          << std::endl;
            return false;
        }
        script_ = std::make_unique<IniFile>(false);
        script_->Read(scriptPath_);

        const CStdStr version = script_->GetValue("Version", "ScriptVersion");
        if (version.empty() || CompareScriptVersion(version, kScriptVersion) == -1) {
            ScriptUpgrader(*script_).Upgrade();
        }

        locale_ = MakeUserLocale(GetUserLocaleCode());
        const CStdStr language = script_->GetValue("Install", "Language");
        if (!language.empty()) {
            LoadLanguage(language);
        }
        if (NlsFile::GetLanguage().empty()) {
            LoadLanguage(GetUserLocaleCode());
        }

        PathObject productIni = GetConfigFolder();
        productIni.SetName("product.ini");
        if (!ProductIni::Read(productIni.GetFullPath())) {
            GetDebugLog() << "Engine::Initialize: invalid product.ini." << std::endl;
            GetDebugLog() << "\t(path: " << productIni.GetFullPath() << ")" << std::endl;
            return false;
        }
        CStdStr useDriversIni;
        ProductIni::GetValue("GENERAL", "UseDriversIni", useDriversIni);
        InitDriversIni(uninstall || CompareIgnoreCase(useDriversIni.c_str(), "1") == 0);
        return true;
    }();
    chooseLogFile();
    if (!ok) {
        return false;
    }
    GetDebugLog().WriteHeader("Engine.dll", kScriptVersion, "Installation Engine",
                              "Do the actual install of all software and printers.");
    if (!ProductIni::IsOSSupported()) {
        GetDebugLog() << "Engine::Initialize: OS not supported. Halting Engine." << std::endl;
        return false;
    }
    if (uninstall) {
        if (!savedDeferral_) {
            savedDeferral_ = FileOp::IsRemovalDeferred();
        }
        FileOp::SetDeferredRemoval(true);
    }
    makeInstallMap(uninstall);
    if (!installMap_) {
        GetDebugLog() << "Engine::Install: Invalid install map." << std::endl;
        return false;
    }
    SetTransfer(nullptr);
    applyDefines();
    CStdStr productKey;
    if (ProductIni::GetProductKey(productKey)) {
        GetUninstallLog().SetInstaller(productKey);
    }
    CStdStr convert;
    ProductIni::GetValue("GENERAL", "ConvertOldLog", convert);
    const bool convertOld = CompareIgnoreCase(convert.c_str(), "0") != 0;
    GetUninstallLog().Load(convertOld, convertOld);
    return true;
}

void Engine::chooseLogFile() {
    CStdStr path;
    if (!logPath_.empty()) {
        PathObject log(logPath_);
        if (!log.HasDir()) {
            log.SetDir(SystemPath(kCurrentDirCode).GetDir());
        }
        path = log.GetFullPath();
    } else {
        CStdStr name;
        if (!ProductIni::GetLogName(name) || name.empty()) {
            name = "install.log";
        }
        SystemPath temp(kTempDirCode);
        temp.SetName(name);
        path = temp.GetFullPath();
    }
    GetDebugLog().SetFileName(path);
}

void Engine::makeInstallMap(bool uninstall) {
    if (installMap_) {
        return;
    }
    PathObject configFolder = GetConfigFolder();
    if (uninstall) {
        PathObject cifPath = configFolder;
        cifPath.SetName("Uninstall.cif");
        if (!FileOp::FileExists(cifPath)) {
            CStdStr name;
            if (ProductIni::GetUninstCIF(name) && !name.empty()) {
                cifPath.SetName(name);
            }
            if (name.empty() || !FileOp::FileExists(cifPath)) {
                GetDebugLog() << "Engine::makeInstallMap: Uninstall CIF does not exist: File = "
                              << cifPath.GetFullPath() << std::endl;
                return;
            }
        }
        auto cif = std::make_unique<CifFile>(true);
        cif->SetFileName(cifPath.GetFullPath());
        installMap_ = std::make_unique<InstallMap>(locale_);
        installMap_->SetCommonCif(cif.release());
        return;
    }
    PathObject mapFile = configFolder;
    mapFile.SetName("install.map");
    if (!FileOp::FileExists(mapFile)) {
        GetDebugLog() << "Engine::makeInstallMap: Map file does not exist: File = "
                      << mapFile.GetFullPath() << std::endl;
        return;
    }
    installMap_ = std::make_unique<InstallMap>(locale_);
    if (!installMap_->Read(mapFile, configFolder)) {
        installMap_.reset();
    }
}

void Engine::applyDefines() {
    if (!script_ || defines_.empty()) {
        return;
    }
    NameValueMap replacements;
    Tokenizer pieces(defines_.c_str(), '\n', 0);
    CStdStr piece;
    while (pieces.NextToken(piece)) {
        std::vector<CStdStr> fields;
        Tokenizer(piece.c_str(), '=', 0).GetAllTokens(fields);
        if (fields.size() != 2) {
            continue;
        }
        // A later name equal but for case keeps the earlier key and takes the new value.
        replacements["$" + fields[0] + "$"] = fields[1];
    }
    script_->ReplaceAll(replacements, false);
}

bool LoadLanguage(const CStdStr& language) {
    PathObject folder = GetConfigFolder();
    folder.AppendDir("nls");
    return NlsFile::InitializeFromFiles(folder, language);
}

std::locale MakeUserLocale(const CStdStr& localeCode) {
    // The host names its locales "<code>.UTF-8" or "<code>"; the constructor reports a missing
    // one by throwing, which is caught here and never leaves.
    for (const CStdStr& name : {localeCode + ".UTF-8", localeCode}) {
        if (name.empty()) {
            continue;
        }
        try {
            return std::locale(name.c_str());
        } catch (const std::runtime_error&) {
        }
    }
    return std::locale::classic();
}
