/*
 * Prepares an install or uninstall run and turns the script into the lists of components, drivers
 * and devices to work on. Initialize comes first: it reads script, language and product.ini,
 * chooses the log file, and loads the install map and the uninstall log. getInstallObjects then
 * walks one script section, hands driver, device and printer entries to the driver makers and
 * builds the other entries as component trees from the map's CIF files. Those trees grow by
 * recursion between makeCustomComponent, which finds existing components and guards against
 * cycles, and makeNewComponent, which makes one with its requirements, parts and groups.
 */
#include "engine/Engine.h"

#include <cstdlib>
#include <map>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/EngineServices.h"
#include "core/FileOp.h"
#include "core/IniSection.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/SortedList.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "engine/DriverObjects.h"
#include "engine/OwnedTransfer.h"
#include "printing/CustomFactory.h"
#include "printing/DriverComponent.h"
#include "printing/DriverInfCatalog.h"
#include "printing/GenericComponent.h"
#include "script/ProductIni.h"
#include "script/ScriptUpgrader.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// The script format this engine writes; older scripts are upgraded in memory.
constexpr char kScriptVersion[] = "10.6.0";

}  // namespace

// Just stores its arguments; no file is touched before Initialize. The default makers are set
// here, so an engine can handle driver and device entries without further setup.
Engine::Engine(const CStdStr& scriptPath, const CStdStr& defines, const CStdStr& logPath)
    : scriptPath_(scriptPath),
      defines_(defines),
      logPath_(logPath),
      driverMakers_(std::make_unique<DriverObjects>()) {}

// The components go before the map and script they were made from. The removal setting is put back
// last, and just when an uninstall run has changed it.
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

// Swaps in a driver for one of the same name, ignoring case, and keeps its place in the list. The
// old component is destroyed, so pointers to it become invalid. On false the argument is untouched
// and still belongs to the caller.
bool Engine::ReplaceDriver(const CStdStr& name, std::unique_ptr<InstallComponent>& driver) {
    for (auto& existing : drivers_) {
        if (CompareIgnoreCase(existing->GetName().c_str(), name.c_str()) == 0) {
            existing = std::move(driver);
            return true;
        }
    }
    return false;
}

// A null sink is replaced by the do-nothing one, and the global pointer is kept equal to the
// member, so both must be changed through this method.
void Engine::SetTransfer(GuiEngineTransfer* sink) {
    transfer_ = sink != nullptr ? sink : OwnedTransfer::NullSink();
    GuiTransfer = transfer_;
}

// A script counts as valid for one kind of run: the section of that run must exist and have at
// least one entry. A script with just an "Install" section is therefore invalid for an uninstall.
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

// Returns false at the first step that fails, and the engine should not be used then. The steps
// depend on each other: the log name and the system check need product.ini, and the defines need
// the script that was read and upgraded.
bool Engine::Initialize(bool uninstall) {
    // Monitor lines re-add drivers through the driver component, which stages their files again.
    DriverComponent::RegisterDriverUpdater();
    // Without "UseDriversIni" the driver list is built from the product's driver folders.
    DriverInfCatalog::Register();
    // Lines written before the log file is chosen are held for it; a failure before that step
    // still chooses the file, so that the lines are not lost.
    GetDebugLog().StartHolding();
    // The steps sit in a lambda so that each early return still passes through chooseLogFile
    // below.
    const bool ok = [&] {
        SystemPath temp(SystemPath::kTempFolder);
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
        // A missing version is treated like an old one. The upgrade changes the script in memory
        // and comes before the language and the entries are read from it.
        if (version.empty() || CompareScriptVersion(version, kScriptVersion) == -1) {
            ScriptUpgrader(*script_).Upgrade();
        }

        locale_ = MakeUserLocale(GetUserLocaleCode());
        const CStdStr language = script_->GetValue("Install", "Language");
        if (!language.empty()) {
            LoadLanguage(language);
        }
        // The user's language is the fallback when the script names none or its language could not
        // be loaded; the loaded state decides, not the result of the call.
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
        // An uninstall passes true whatever product.ini says; an install does so just for
        // UseDriversIni=1.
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
        // Saved once only: on a second Initialize the current setting would be the engine's own,
        // and the destructor would then restore the wrong value.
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
    // Gives the run a sink that can be called at once. It also replaces one set earlier, so a
    // caller's own sink has to be set after Initialize.
    SetTransfer(nullptr);
    // Done before the sections are walked. Values read further up, such as the language, are taken
    // as they stand in the script.
    applyDefines();
    CStdStr productKey;
    if (ProductIni::GetProductKey(productKey)) {
        GetUninstallLog().SetInstaller(productKey);
    }
    CStdStr convert;
    ProductIni::GetValue("GENERAL", "ConvertOldLog", convert);
    // Conversion is on unless the value is exactly "0"; a missing key leaves the text empty and so
    // means yes.
    const bool convertOld = CompareIgnoreCase(convert.c_str(), "0") != 0;
    GetUninstallLog().Load(convertOld, convertOld);
    return true;
}

// A path given by the caller wins, and a bare name such as "run.log" is put into the current
// folder. Otherwise the log goes to the temp folder under the product's log name, or "install.log"
// if product.ini gives none or was not read.
void Engine::chooseLogFile() {
    CStdStr path;
    if (!logPath_.empty()) {
        PathObject log(logPath_);
        if (!log.HasDir()) {
            log.SetDir(SystemPath(SystemPath::kCurrentFolder).GetDir());
        }
        path = log.GetFullPath();
    } else {
        CStdStr name;
        if (!ProductIni::GetLogName(name) || name.empty()) {
            name = "install.log";
        }
        SystemPath temp(SystemPath::kTempFolder);
        temp.SetName(name);
        path = temp.GetFullPath();
    }
    GetDebugLog().SetFileName(path);
}

// Reports failure by leaving the map null, which Initialize checks. A map that is already there is
// kept, so a second call does nothing.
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
            // Without a name from product.ini the path still points to the Uninstall.cif just
            // found missing, so the empty name alone is enough to give up.
            if (name.empty() || !FileOp::FileExists(cifPath)) {
                GetDebugLog() << "Engine::makeInstallMap: Uninstall CIF does not exist: File = "
                              << cifPath.GetFullPath() << std::endl;
                return;
            }
        }
        auto cif = std::make_unique<CifFile>(true);
        cif->SetFileName(cifPath.GetFullPath());
        installMap_ = std::make_unique<InstallMap>(locale_);
        // The map takes over the CIF object here, hence the release.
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
        // A map that could not be read is dropped, so that null stays the one sign of failure.
        installMap_.reset();
    }
}

// Takes lines of the form name=value and replaces $name$ in the whole script. With "PORT=LPT1:" a
// script value $PORT$ becomes LPT1:. A line that does not split into exactly two fields is
// ignored.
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

// The first argument serves just the log line written when the engine has no makers.
void Engine::callDriverMakers(const char* what,
                              const std::function<void(DriverObjectMakers&, Engine&)>& maker) {
    if (!driverMakers_) {
        GetDebugLog() << "Engine::getInstallObjects: no maker of driver and device objects for "
                      << what << std::endl;
        return;
    }
    maker(*driverMakers_, *this);
}

// Walks the entries as name=count. A null or empty section adds nothing at all, not even the
// uninstaller component made at the end.
void Engine::getInstallObjects(IniSection* section, bool uninstall, bool remote) {
    if (section == nullptr) {
        return;
    }
    CustomFactory factory(script_.get());
    factory.SetSkipRequirements(remote);
    if (!section->First()) {
        return;
    }
    const bool vista = OSInfo().IsVista();
    CStdStr name;
    CStdStr value;
    for (; section->GetCurrentValue(name, value); section->Next()) {
        // Text that is no number gives 0, so an entry such as "Drivers=yes" is not selected.
        const int count = std::atoi(value.c_str());
        using Makers = DriverObjectMakers;
        if (CompareIgnoreCase(name.c_str(), "Drivers") == 0) {
            if (count <= 0) {
                continue;
            }
            // On Vista the "Drivers" entries are handled as switched devices, in both directions;
            // on other systems they are plain drivers.
            if (vista) {
                callDriverMakers("Drivers", [uninstall](Makers& makers, Engine& engine) {
                    uninstall ? makers.readDevices(engine, true)
                              : makers.makeSwitchedDeviceObjects(engine);
                });
            } else {
                callDriverMakers("Drivers", [uninstall](Makers& makers, Engine& engine) {
                    uninstall ? makers.readDriverNames(engine) : makers.makeDriverObjects(engine);
                });
            }
            continue;
        }
        if (CompareIgnoreCase(name.c_str(), "Devices") == 0) {
            if (count > 0) {
                callDriverMakers("Devices", [uninstall](Makers& makers, Engine& engine) {
                    uninstall ? makers.readDevices(engine, false)
                              : makers.makeDeviceObjects(engine);
                });
            }
            continue;
        }
        // A separate "Printers" entry has a meaning for an uninstall only. On an install the name
        // falls through and is treated like any other component.
        if (uninstall && CompareIgnoreCase(name.c_str(), "Printers") == 0) {
            if (count > 0) {
                callDriverMakers("Printers", [](Makers& makers, Engine& engine) {
                    makers.readPrinters(engine);
                });
            }
            continue;
        }
        // What the uninstall log does not list was not installed and is left out. "Scanner" is
        // exempt from this check.
        if (uninstall && CompareIgnoreCase(name.c_str(), "Scanner") != 0 &&
            !GetUninstallLog().IsComponentLogged(name, false)) {
            GetDebugLog() << "Engine::getInstallObjects: component " << name << " is not installed."
                          << std::endl;
            continue;
        }
        // An entry that the map lists and that cannot be made fails the run.
        if (installMap_ && installMap_->GetCif(name) != nullptr && count > 0 &&
            makeCustomComponent(name, &factory, count, uninstall, nullptr) == nullptr) {
            // A name unknown to the map or a count of 0 or less is passed over without counting as
            // a failure.
            AddFailure(name);
        }
    }
    // Comes after all entries, so it is filed behind their components unless one of them already
    // led to it. Its result is not checked, so a failure here is not recorded.
    makeCustomComponent("Uninstaller", &factory, 1, uninstall, nullptr);
}

// Returns the component of a possibly dotted name, making it and its parents if needed. For
// "A.B.C" without a parent it first calls itself for "A.B", which in turn asks for "A", and then
// looks for "C" below the result. The pointer returned is not owned by the caller; null means
// failure.
InstallComponent* Engine::makeCustomComponent(CStdStr name, CustomFactory* factory, int count,
                                              bool uninstall, InstallComponent* parent) {
    if (uninstall) {
        // On an uninstall a component made from a template is logged under its own name, and the
        // logged mold leads back to the name to build from.
        const CStdStr mold = GetUninstallLog().GetSpecialValue(name, "TemplateMold");
        if (!mold.empty()) {
            name = mold;
        }
    }
    const size_t dot = name.rfind('.');
    const CStdStr shortName = dot == CStdStr::npos ? name : CStdStr(name.substr(dot + 1));
    if (dot != CStdStr::npos && parent == nullptr) {
        parent = makeCustomComponent(CStdStr(name.substr(0, dot)), factory, 1, uninstall, nullptr);
        if (parent == nullptr) {
            // A child is never filed in place of its parent.
            GetDebugLog() << "Engine::makeCustomComponent: Failed to create component " << name
                          << std::endl;
            return nullptr;
        }
    }
    if (parent != nullptr) {
        if (InstallComponent* child = parent->FindComponent(shortName, false)) {
            return child;
        }
    } else {
        for (const auto& component : components_) {
            if (CompareIgnoreCase(component->GetName().c_str(), shortName.c_str()) == 0) {
                return component.get();
            }
        }
    }
    // A name asked for again while it is being made is a circular requirement.
    if (making_.count(name) != 0) {
        GetDebugLog() << "Engine::makeCustomComponent: Circular requirement for component " << name
                      << std::endl;
        return nullptr;
    }
    // A component is filed only near the end of makeNewComponent, so the searches above cannot
    // find one still in progress. This set closes that gap, and the name must be taken out again
    // on success and failure alike.
    making_.insert(name);
    InstallComponent* made = makeNewComponent(name, shortName, factory, count, uninstall, parent);
    making_.erase(name);
    return made;
}

InstallComponent* Engine::makeNewComponent(const CStdStr& name, const CStdStr& shortName,
                                           CustomFactory* factory, int count, bool uninstall,
                                           InstallComponent* parent) {
    const size_t hash = name.rfind('#');
    // The part after the last '#' tells apart copies of one template and is unknown to the map:
    // "C.Mold#Left" is looked up as "C.Mold". A '#' at the very start is left alone.
    const CStdStr cifName =
        hash == CStdStr::npos || hash == 0 ? name : CStdStr(name.substr(0, hash));
    CifFile* cif = installMap_ ? installMap_->GetCif(cifName) : nullptr;
    // A CIF without a file name is accepted; one that names a file needs that file to exist.
    if (cif == nullptr ||
        (!cif->GetFileName().empty() && !FileOp::FileExists(PathObject(cif->GetFileName())))) {
        GetDebugLog() << "Engine::makeCustomComponent: cif does not exist for component " << name
                      << std::endl;
        return nullptr;
    }
    std::unique_ptr<GenericComponent> component = factory->makeComponent(name, *cif);
    if (!component) {
        return nullptr;
    }
    // Requirements matter just for an install and are made before the component is filed, so they
    // come ahead of it in the list. If one fails, this component is discarded, but requirements
    // already made stay.
    if (!uninstall) {
        SortedList<CStdStr> required(SortedList<CStdStr>::kNoDuplicates);
        component->GetRequiredComponents(required);
        for (const CStdStr& requiredName : required) {
            if (makeCustomComponent(requiredName, factory, 1, false, nullptr) == nullptr) {
                GetDebugLog() << "Engine::makeCustomComponent: Unable to create required component "
                              << requiredName << " for component " << name << std::endl;
                GetDebugLog() << "Engine::makeCustomComponent: Failed to create component " << name
                              << std::endl;
                return nullptr;
            }
        }
    }
    const std::vector<CStdStr> subComponents = component->GetSubComponents();
    // Count 1 on an uninstall means that parts were selected, not the whole, so the component
    // serves just to hold them.
    if (uninstall && count == 1 && !subComponents.empty()) {
        component->SetContainerOnly(true);
    }
    IniSection* own = script_ ? script_->GetSection(shortName) : nullptr;
    for (const CStdStr& sub : subComponents) {
        if (uninstall && !GetUninstallLog().IsComponentLogged(sub, false)) {
            continue;
        }
        // Count 2 takes the component with all its parts and is passed down to them. With another
        // count, the component's own script section decides part by part, and without such a
        // section no part is made.
        int subCount = 2;
        if (count != 2) {
            CStdStr value;
            if (own == nullptr || !own->GetValue(sub, value)) {
                continue;
            }
            subCount = std::atoi(value.c_str());
            if (subCount <= 0) {
                continue;
            }
        }
        // The parent is not filed yet and is still owned here; passing it along lets the part
        // attach itself directly, without a search by name.
        makeCustomComponent(name + "." + sub, factory, subCount, uninstall, component.get());
    }
    if (own != nullptr) {
        for (const CStdStr& templateName : component->GetTemplates()) {
            CStdStr key;
            CStdStr value;
            // An entry whose value is a template's name makes one copy, with the key as its label:
            // "Left=Mold" in the section of C gives "C.Mold#Left".
            for (own->First(); own->GetCurrentValue(key, value); own->Next()) {
                if (CompareIgnoreCase(value.c_str(), templateName.c_str()) == 0) {
                    makeCustomComponent(name + "." + value + "#" + key, factory, 0, uninstall,
                                        component.get());
                }
            }
        }
    }
    // Pointer and groups are taken before the move below empties the unique_ptr. The object itself
    // stays where it is, so the pointer remains valid.
    InstallComponent* filed = component.get();
    const std::vector<CStdStr> groups = component->GetGroupComponents();
    if (parent != nullptr) {
        parent->Add(std::move(component));
    } else {
        components_.push_back(std::move(component));
    }
    if (own != nullptr) {
        // Groups get no parent and follow after this component has been filed. One that cannot be
        // made does not affect the result.
        for (const CStdStr& group : groups) {
            CStdStr value;
            const int groupCount = own->GetValue(group, value) ? std::atoi(value.c_str()) : 0;
            if (groupCount > 0) {
                makeCustomComponent(group, factory, groupCount, uninstall, nullptr);
            }
        }
    }
    return filed;
}

// Loads the language from the "nls" folder below the configuration folder. Initialize ignores the
// result and asks NlsFile which language is loaded.
bool LoadLanguage(const CStdStr& language) {
    PathObject folder = GetConfigFolder();
    folder.AppendDir("nls");
    return NlsFile::InitializeFromFiles(folder, language);
}

// For "en_US" it tries "en_US.UTF-8", then "en_US", and falls back to the classic locale, so a
// caller gets a usable locale for any code.
std::locale MakeUserLocale(const CStdStr& localeCode) {
    // The host names its locales "<code>.UTF-8" or "<code>"; the constructor reports a missing
    // one by throwing, which is caught here and never leaves.
    for (const CStdStr& name : {localeCode + ".UTF-8", localeCode}) {
        // An empty name would not fail but select the locale of the environment, so it is skipped.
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
