/*
 * Turns one requested component name into a component object with its action sets filled, or null
 * with a debug-log line. makeComponent splits the name, prepares the CIF file for the component's
 * language, has createObject run the checks and construct the object, then reads the six action
 * sections into it. Each action line goes through SplitLine and is mapped to an action class by
 * the keyword table, while GoToSection lines recurse into further sections. The install script
 * pointer is shared by all factories and read when a component is made, so the script must outlive
 * that call.
 */
#include "printing/CustomFactory.h"

#include <algorithm>
#include <locale>
#include <ostream>
#include <string_view>

#include "actions/ActionSet.h"
#include "actions/BidiUnstAction.h"
#include "actions/CabFileAction.h"
#include "actions/CopyInfAction.h"
#include "actions/EnvVariableAction.h"
#include "actions/FileAction.h"
#include "actions/IniFileAction.h"
#include "actions/MonitorAction.h"
#include "actions/MsiPackageInstallAction.h"
#include "actions/MutexAction.h"
#include "actions/PortAction.h"
#include "actions/PostMessageAction.h"
#include "actions/RebootAlertAction.h"
#include "actions/RegisterFontsAction.h"
#include "actions/RegistryAction.h"
#include "actions/RunLibAction.h"
#include "actions/RunProgramAction.h"
#include "actions/ScanAction.h"
#include "actions/ServiceAction.h"
#include "actions/ShortcutAction.h"
#include "actions/TextFileAction.h"
#include "actions/UnzipAction.h"
#include "actions/WaitAction.h"
#include "actions/WindowsMessageAction.h"
#include "core/DebugLog.h"
#include "core/EngineServices.h"
#include "core/FileOp.h"
#include "core/IniSyntax.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "core/Tokenizer.h"
#include "platform/AsciiText.h"
#include "printing/GenericComponent.h"
#include "printing/UninstallerComponent.h"
#include "script/CifExtReq.h"
#include "script/CifFile.h"
#include "script/CifSection.h"
#include "script/ProductIni.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// Returns a reference to the static pointer, so the constructor can assign through it and every
// factory sees the change. It is null until a factory is constructed with a script.
const IniFile*& Script() {
    static const IniFile* script = nullptr;
    return script;
}

using ActionMaker = std::unique_ptr<Action> (*)(std::vector<CStdStr>& fields);

// Each instantiation has exactly the ActionMaker signature, which lets its address stand in the
// keyword table. The fields are passed on as a modifiable reference, so an action class may resize
// them in place.
template <class T>
std::unique_ptr<Action> Make(std::vector<CStdStr>& fields) {
    return std::make_unique<T>(fields);
}

// Fields after the keyword are accepted and ignored here.
std::unique_ptr<Action> MakeReboot(std::vector<CStdStr>&) {
    return std::make_unique<RebootAlertAction>();
}

// Needs its own function because Make passes only the fields, and this form has to hand
// RunProgramAction an extra true.
std::unique_ptr<Action> MakeRunAsUser(std::vector<CStdStr>& fields) {
    return std::make_unique<RunProgramAction>(fields, true);
}

// A literal and a plain function pointer, so the whole table can be constexpr. The name is
// compared without regard to case in createAction.
struct Keyword {
    const char* name;
    ActionMaker make;
};

// Each keyword of an action line and the action it makes; the class pads or cuts the fields to
// its own count.
constexpr Keyword kKeywords[] = {
    {"File", &Make<FileAction>},
    {"EnvVariable", &Make<EnvVariableAction>},
    {"IniFile", &Make<IniFileAction>},
    {"Monitor", &Make<MonitorAction>},
    {"MsiPackage", &Make<MsiPackageInstallAction>},
    {"Mutex", &Make<MutexAction>},
    {"Reboot", &MakeReboot},
    {"RegisterFont", &Make<RegisterFontsAction>},
    {"RegistryEntry", &Make<RegistryAction>},
    {"RunProgram", &Make<RunProgramAction>},
    {"RunProgramAsUser", &MakeRunAsUser},
    {"RunLibFunction", &Make<RunLibAction>},
    {"Scan", &Make<ScanAction>},
    {"Shortcut", &Make<ShortcutAction>},
    {"Service", &Make<ServiceAction>},
    {"TextFile", &Make<TextFileAction>},
    {"Unzip", &Make<UnzipAction>},
    {"CopyInf", &Make<CopyInfAction>},
    {"Port", &Make<PortAction>},
    {"PostMessage", &Make<PostMessageAction>},
    {"BidiUnst", &Make<BidiUnstAction>},
    {"Wait", &Make<WaitAction>},
    {"WindowsMessage", &Make<WindowsMessageAction>},
    {"CabFile", &Make<CabFileAction>},
};

// The six action sections of a component, in the order they are read.
constexpr const char* kSuffixes[] = {"_Actions",     "_Cleanup",       "_PreInstall",
                                     "_PostInstall", "_FinishInstall", "_Uninstall"};

// A comma list of a component section: leading blanks skipped, no quotes.
std::vector<CStdStr> SplitList(const CStdStr& value) {
    std::vector<CStdStr> items;
    // The tokenizer drops only the blanks before an item; those after it go in the loop below, so
    // "a , b" gives "a" and "b".
    Tokenizer(value.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(items);
    for (CStdStr& item : items) {
        item.TrimRight();
    }
    return items;
}

// The value of the key, or empty.
CStdStr ValueOf(const CifSection& section, const char* key) {
    CStdStr value;
    // Clearing on failure makes a missing key and an empty one look the same to callers, whatever
    // the failed lookup left in the string.
    if (!section.GetValue(key, value)) {
        value.clear();
    }
    return value;
}

// An empty value, and so a missing key read through ValueOf, counts as false.
bool IsTrueOrOne(const CStdStr& value) {
    return platform::EqualIgnoringCase(value, "TRUE") || value == "1";
}

// Used to build the keys of the sections being read, so that names differing only in ASCII case
// compare equal.
CStdStr Upper(const CStdStr& text) {
    return platform::AsciiUpper(text);
}

// SplitActionLine with the ctype facet given, so that a section's lines share one.
void SplitLine(const CStdStr& line, const inisyntax::CType& ct, CStdStr& keyword,
               std::vector<CStdStr>& fields) {
    // Tokenizer's rules for quotes and skipped leading blanks, read through views of the line so
    // that each field is copied once. The line ends at its first NUL, as a C string does; white
    // space is what ct calls space or blank.
    std::string_view rest = inisyntax::TrimLeft(std::string_view(line.c_str()), ct);
    // Both outputs are emptied first, so a blank line yields an empty keyword and no fields
    // instead of leftovers from the caller.
    keyword.clear();
    fields.clear();
    // Each field follows a comma, so the comma count is an upper bound for the reserve: "Wait,5"
    // needs one. Commas inside quotes only make it reserve too much.
    size_t commas = 0;
    for (size_t at = rest.find(','); at != std::string_view::npos; at = rest.find(',', at + 1)) {
        ++commas;
    }
    fields.reserve(commas);
    bool first = true;
    // The loop ends when nothing is left, so "File,a," gives one field, while the empty middle of
    // "File,,a" is kept as an empty field because text still follows it.
    while (!rest.empty()) {
        // A token that begins with a quote looks for its comma after its closing quote. A token
        // ended by a comma loses its trailing blanks before its quotes are looked at; the last
        // token keeps them, so blanks after its closing quote keep its quotes.
        const char quote = rest.front() == '"' || rest.front() == '\'' ? rest.front() : '\0';
        size_t from = 0;
        if (quote != '\0') {
            // The search starts at 1 to step over the opening quote. In "a,b",c with its quotes,
            // the closing quote is at 4, so the comma at 2 is passed over and the one at 5 ends
            // the token. Without a closing quote, the first comma ends it as usual.
            const size_t closing = rest.find(quote, 1);
            if (closing != std::string_view::npos) {
                from = closing;
            }
        }
        const size_t comma = rest.find(',', from);
        std::string_view token = rest;
        if (comma == std::string_view::npos) {
            rest = std::string_view();
        } else {
            token = inisyntax::TrimRight(rest.substr(0, comma), ct);
            rest = inisyntax::TrimLeft(rest.substr(comma + 1), ct);
        }
        // The size test stops a lone quote character, which is both front and back, from being cut
        // as a pair. Text after the closing quote also leaves the quotes in place.
        if (quote != '\0' && token.size() >= 2 && token.front() == quote && token.back() == quote) {
            token = token.substr(1, token.size() - 2);
        }
        // Trimming again after the quotes are gone means blanks just inside them are lost as well:
        // a quoted " a " becomes "a".
        token = inisyntax::Trim(token, ct);
        if (first) {
            keyword.assign(token);
            first = false;
        } else {
            fields.emplace_back(token);
        }
    }
}

}  // namespace

// The assignment affects factories that already exist too; constructing one with null leaves all
// of them without a script.
CustomFactory::CustomFactory(const IniFile* script) {
    Script() = script;
}

void CustomFactory::SplitActionLine(const CStdStr& line, CStdStr& keyword,
                                    std::vector<CStdStr>& fields) {
    // White space is what the global locale calls space or blank, as for CStdStr::TrimLeft.
    const std::locale locale;
    // The named locale object keeps the facet alive; the reference from use_facet must not outlive
    // it.
    SplitLine(line, std::use_facet<inisyntax::CType>(locale), keyword, fields);
}

void CustomFactory::SplitRequestedName(const CStdStr& requestedName, CStdStr& sectionName,
                                       CStdStr& componentName) {
    CStdStr path = requestedName;
    // The "#" part is cut off before the dot is looked for, so a dot in the component name does no
    // harm: "Group.Base#v1.2" gives section "Base" and component "v1.2".
    const int hash = path.ReverseFind("#", static_cast<int>(path.size()));
    if (hash >= 0) {
        componentName = path.Mid(hash + 1);
        path = path.Left(hash);
    }
    const int dot = path.ReverseFind(".", static_cast<int>(path.size()));
    sectionName = dot >= 0 ? path.Mid(dot + 1) : path;
    // Tests for the "#" itself, not for an empty component name, so "Base#" yields section "Base"
    // with an empty component name.
    if (hash < 0) {
        componentName = sectionName;
    }
}

// The empty checks come first, so the comparison runs only on two real versions. Equal versions
// compare as 0 and are allowed, which permits installing the same version again.
bool CustomFactory::IsVersionAllowed(const CStdStr& cifVersion, const CStdStr& recordedVersion) {
    return cifVersion.empty() || recordedVersion.empty() ||
           CompareScriptVersion(cifVersion, recordedVersion) >= 0;
}

std::unique_ptr<InstallComponent> CustomFactory::doMake(const CStdStr& requestedName,
                                                        CifFile& cif) {
    return makeComponent(requestedName, cif);
}

// The order matters: language first, then reading and initializing the file, then the object, then
// its action lists. Any failure returns null, and a component already built is destroyed with its
// sets.
std::unique_ptr<GenericComponent> CustomFactory::makeComponent(const CStdStr& requestedName,
                                                               CifFile& cif) {
    CStdStr sectionName;
    CStdStr componentName;
    SplitRequestedName(requestedName, sectionName, componentName);

    CStdStr language;
    // The language is looked up under the section name, not the component name; with no script it
    // stays empty.
    if (Script() != nullptr) {
        language = Script()->GetValue(sectionName, "Language");
    }
    // Compares against the language the file still holds from the previous component, so this must
    // run before SetLanguage overwrites it. Components sharing a language keep the defines already
    // in place.
    if (!platform::EqualIgnoringCase(language, cif.GetLanguage())) {
        cif.ResetDefines();
    }
    cif.SetLanguage(language);

    if (!cif.IsInitialized()) {
        // NOTE: reading merges into what the file holds, so a file already read is not read
        // again (its action lines would come back under other generated names).
        const bool read = !cif.GetSections().empty() || cif.Read(cif.GetFileName());
        // Initialize is skipped when the read failed. Both failures end in the same log line.
        if (!read || !cif.Initialize(Script())) {
            GetDebugLog() << "CustomFactory.Make: could not initialize cif: " << cif.GetFileName()
                          << std::endl;
            return nullptr;
        }
    }
    // Gets the full requested name, and is set before createObject and the action lists read from
    // the file.
    cif.SetComponent(requestedName);

    std::unique_ptr<GenericComponent> component =
        createObject(requestedName, sectionName, cif, componentName);
    if (component == nullptr) {
        GetDebugLog() << "CustomFactory::doMake: Could not create object for component "
                      << requestedName << std::endl;
        return nullptr;
    }

    // Paired by index with kSuffixes, so the two arrays must keep the same order and length;
    // swapping two entries would file cleanup actions, say, under another phase.
    ActionSet* sets[] = {&component->GetInstallSet(),       &component->GetCleanupSet(),
                         &component->GetPreInstallSet(),    &component->GetPostInstallSet(),
                         &component->GetFinishInstallSet(), &component->GetUninstallSet()};
    bool ok = true;
    for (size_t i = 0; i < std::size(kSuffixes); ++i) {
        // Does not stop at the first failure, so one run logs the problems of all six sections
        // before the component is given up.
        if (!getActionList(*sets[i], sectionName, kSuffixes[i], cif, true)) {
            ok = false;
        }
    }
    if (!ok) {
        GetDebugLog() << "CustomFactory::doMake: Fatal error making action lists for component "
                      << requestedName << std::endl;
        return nullptr;
    }
    return component;
}

// Runs the checks that can refuse a component before constructing anything, each with its own log
// line. A version that is too old is not among them: it only marks the finished object.
std::unique_ptr<GenericComponent> CustomFactory::createObject(const CStdStr& requestedName,
                                                              const CStdStr& sectionName,
                                                              CifFile& cif,
                                                              const CStdStr& componentName) {
    CifSection* section = cif.GetCifSection(sectionName);
    if (section == nullptr) {
        GetDebugLog() << "CustomFactory::createObject: Could not find main section for component "
                      << sectionName << ", CIF=" << cif.GetFileName() << std::endl;
        return nullptr;
    }

    if (!skipRequirements_) {
        // A component without an external requirement section passes; skipRequirements_ bypasses
        // the validity test along with the requirement test.
        if (CifExtReq* extReq = cif.GetExtReq(sectionName, "_ExtReq")) {
            if (!extReq->isValid()) {
                GetDebugLog() << "CustomFactory::createObject: External requirements are invalid "
                                 "for component "
                              << sectionName << std::endl;
                return nullptr;
            }
            // Zero means satisfied here; any other result refuses the component, so the return
            // value must not be read as a yes or no.
            if (extReq->IsExtReqSatisfied() != 0) {
                GetDebugLog() << "CustomFactory::createObject: External requirements not "
                                 "satisfied for component "
                              << sectionName << std::endl;
                return nullptr;
            }
        }
    }

    const CStdStr sourceLocation = ValueOf(*section, "SourceLocation");
    // An empty source location is accepted and skips the folder test.
    if (!sourceLocation.empty()) {
        PathObject folder;
        folder.SetDir(sourceLocation);
        if (!FileOp::DirExists(folder, false)) {
            GetDebugLog() << "CustomFactory::createObject: Component " << sectionName
                          << " source location does not exist: " << sourceLocation << std::endl;
            return nullptr;
        }
    }

    const CStdStr version = ValueOf(*section, "Version");
    const bool shared = IsTrueOrOne(ValueOf(*section, "OEMCommon"));
    CStdStr value;
    // The two flags have opposite defaults: logging is on unless the value is FALSE, and a
    // placeholder needs an explicit TRUE. Unlike OEMCommon, neither treats "1" specially.
    const bool log =
        !section->GetValue("Log", value) || !platform::EqualIgnoringCase(value, "FALSE");
    const bool placeHolder =
        section->GetValue("PlaceHolder", value) && platform::EqualIgnoringCase(value, "TRUE");
    CStdStr requiredList;
    if (!section->GetPlatformValue("Requires", requiredList)) {
        requiredList.clear();
    }
    const std::vector<CStdStr> required = SplitList(requiredList);
    const std::vector<CStdStr> platforms = SplitList(ValueOf(*section, "Platform"));
    const std::vector<CStdStr> subComponents = SplitList(ValueOf(*section, "SubComponents"));
    const std::vector<CStdStr> groupComponents = SplitList(ValueOf(*section, "GroupComponents"));
    const std::vector<CStdStr> templates = SplitList(ValueOf(*section, "Templates"));

    // No platform list means no restriction; otherwise one name in common with those OSInfo
    // reports is enough.
    if (!platforms.empty()) {
        std::vector<CStdStr> names;
        OSInfo().GetPlatformNames(names);
        const bool runs = std::any_of(platforms.begin(), platforms.end(), [&](const CStdStr& p) {
            return std::find(names.begin(), names.end(), p) != names.end();
        });
        if (!runs) {
            GetDebugLog() << "CustomFactory::createObject: Component " << sectionName
                          << " cannot run on this platform." << std::endl;
            return nullptr;
        }
    }

    CStdStr installDir;
    cif.GetInstallDir(installDir, requestedName);

    std::unique_ptr<GenericComponent> component;
    // The section name decides the class, so "Uninstaller#Second" also builds an
    // UninstallerComponent, named "Second".
    if (platform::EqualIgnoringCase(sectionName, "Uninstaller")) {
        component = std::make_unique<UninstallerComponent>(
            componentName, version, sourceLocation, installDir, shared, required, subComponents,
            groupComponents, templates);
    } else {
        component = std::make_unique<GenericComponent>(componentName, version, sourceLocation,
                                                       installDir, shared, required, subComponents,
                                                       groupComponents, templates);
    }
    // The names differ only when a "#" part renamed the component. "Group.Base#Second" therefore
    // records its whole requested name as the mold, while "Group.Base" records none.
    if (!platform::EqualIgnoringCase(componentName, sectionName)) {
        component->SetTemplateMold(requestedName);
    }
    component->SetLog(log);
    component->SetPlaceHolder(placeHolder);

    // The version recorded on disk, whatever this run's own log holds by now.
    CStdStr installer;
    // Without a product key the installer name stays empty and the lookup is still made.
    if (CStdStr productKey; ProductIni::GetProductKey(productKey)) {
        installer = productKey;
    }
    // The recorded version is looked up by section name, so components made from one section under
    // different names are checked against the same record. Callers have to consult this flag,
    // since a disallowed component is still returned non-null.
    component->SetInstallAllowed(IsVersionAllowed(
        version, UninstallLog::ReadSpecialValue(installer, sectionName, "Version")));
    return component;
}

// Starts the recursion with no sections open and folds failure and cycle into one false.
bool CustomFactory::getActionList(ActionSet& set, const CStdStr& sectionName,
                                  const CStdStr& suffixOrName, CifFile& cif, bool bySuffix) {
    std::vector<CStdStr> reading;
    return readActions(set, sectionName, suffixOrName, cif, bySuffix, reading) == ReadResult::kOk;
}

CustomFactory::ReadResult CustomFactory::readActions(ActionSet& set, const CStdStr& sectionName,
                                                     const CStdStr& suffixOrName, CifFile& cif,
                                                     bool bySuffix, std::vector<CStdStr>& reading) {
    // The section actually read, as CifFile::GetActions picks it.
    CStdStr actual = suffixOrName;
    // This must choose the same section as GetActions, because the result serves as the key for
    // cycle detection. In a 64-bit build "Base_Actions" becomes "Base_Actions_64" if the file has
    // that section.
    if (bySuffix) {
        actual = sectionName + suffixOrName;
        if (IsBuild64Bit() && cif.GetSection(actual + "_64") != nullptr) {
            actual += "_64";
        }
    }
    const CStdStr key = Upper(actual);
    // The list holds only the sections open at this moment, not all those ever read. A section may
    // thus be included twice in a row, but not from within itself.
    if (std::find(reading.begin(), reading.end(), key) != reading.end()) {
        GetDebugLog() << "CustomFactory::getActionList: Section " << actual
                      << " includes itself, Component=" << sectionName
                      << ", CIF=" << cif.GetFileName() << std::endl;
        return ReadResult::kCycle;
    }

    std::vector<CStdStr> lines;
    // Returns before the key is pushed, so there is nothing to pop; every exit after the push has
    // to pop it.
    if (!cif.GetActions(sectionName, suffixOrName, lines, bySuffix)) {
        return ReadResult::kFailed;
    }
    reading.push_back(key);
    const std::locale locale;
    const inisyntax::CType& ct = std::use_facet<inisyntax::CType>(locale);
    for (const CStdStr& line : lines) {
        CStdStr keyword;
        std::vector<CStdStr> fields;
        SplitLine(line, ct, keyword, fields);
        // The first two fields, empty when the line has fewer.
        const CStdStr none;
        // These refer into fields or to the empty string above, so they must not be used once
        // fields has been moved into createAction.
        const CStdStr& first = fields.empty() ? none : fields[0];
        const CStdStr& second = fields.size() < 2 ? none : fields[1];

        if (platform::EqualIgnoringCase(keyword, "GoToSection")) {
            // The name is taken as written, without suffix or "_64" rule, and the nested actions
            // land in the same set at this point. Only a cycle is passed up; after any other
            // nested failure, reading goes on with the next line and the actions already added
            // remain.
            if (readActions(set, sectionName, first, cif, false, reading) == ReadResult::kCycle) {
                reading.pop_back();
                return ReadResult::kCycle;
            }
            continue;
        }
        std::unique_ptr<Action> action;
        // Only the Create form takes its data from a section; other Service lines go through the
        // keyword table with their own fields.
        if (platform::EqualIgnoringCase(keyword, "Service") &&
            platform::EqualIgnoringCase(first, "Create")) {
            action = makeServiceAction(sectionName, second, cif);
            if (action == nullptr) {
                GetDebugLog() << "CustomFactory::getActionList: Create service failed for "
                              << second << ", Component=" << sectionName
                              << ", Section=" << suffixOrName << ", CIF=" << cif.GetFileName()
                              << std::endl;
            }
        } else {
            action = createAction(keyword, std::move(fields));
        }
        // One line without an action ends the section. A failed service creation arrives here too,
        // so it logs two lines.
        if (action == nullptr) {
            GetDebugLog() << "CustomFactory::getActionList: Invalid action name " << keyword
                          << ", Component=" << sectionName << ", Section=" << suffixOrName
                          << ", CIF=" << cif.GetFileName() << std::endl;
            reading.pop_back();
            return ReadResult::kFailed;
        }
        // The set takes ownership, and actions are added in line order.
        set.Add(std::move(action));
    }
    reading.pop_back();
    return ReadResult::kOk;
}

std::unique_ptr<Action> CustomFactory::makeServiceAction(const CStdStr& sectionName,
                                                         const CStdStr& serviceSection,
                                                         CifFile& cif) {
    if (serviceSection.empty()) {
        return nullptr;
    }
    CifSection* section = cif.GetCifSection(serviceSection);
    if (section == nullptr) {
        GetDebugLog() << "CustomFactory::makeServiceAction: Service section does not exist, "
                         "Section="
                      << serviceSection << std::endl;
        return nullptr;
    }
    // ServiceAction gets its data by position: "Create" first, then seven values in this order. A
    // missing key still adds an empty field, so a section with only BinaryPath gives "Create",
    // four empty fields, the path and two more empty ones.
    std::vector<CStdStr> fields = {"Create"};
    for (const char* key : {"DisplayName", "DesiredAccess", "ServiceType", "StartType",
                            "BinaryPath", "Description", "Dependencies"}) {
        fields.push_back(ValueOf(*section, key));
    }
    return std::make_unique<ServiceAction>(fields);
}

// Taking the fields by value lets the maker change them without touching the caller's vector. An
// unknown or empty keyword returns null without logging, which is left to the caller. A Service
// line passed here directly is built from its raw fields, with no section lookup.
std::unique_ptr<Action> CustomFactory::createAction(CStdStr keyword, std::vector<CStdStr> fields) {
    for (const Keyword& entry : kKeywords) {
        if (platform::EqualIgnoringCase(keyword, entry.name)) {
            return entry.make(fields);
        }
    }
    return nullptr;
}
