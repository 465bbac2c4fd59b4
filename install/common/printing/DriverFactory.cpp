/*
 * Turns a printer INF into a DriverComponent: a driver record plus the actions that put its files
 * in place. Make follows the INF from manufacturer to models section to install section, queues
 * the copy actions, then builds the record from the data section. The steps share member state, so
 * their order matters: strings must be loaded before names are resolved, and fileList_ must be
 * filled before the record falls back on it or lists dependent files. Included INFs are parsed
 * once and kept in includes_. Destinations queued on NT also go into a process-wide list that
 * RemoveTempFiles uses for deletion.
 */
#include "printing/DriverFactory.h"

#include <cctype>
#include <cstdlib>
#include <ostream>

#include "actions/CabFileAction.h"
#include "actions/FileAction.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/InfFile.h"
#include "core/LangIdToHex.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "platform/TestReset.h"
#include "printing/DriverComponent.h"
#include "printing/DriverVer.h"
#include "printing/InfStaging.h"

namespace {

// The value of the name in the section; empty when absent.
CStdStr ValueOf(const IniSection& section, const CStdStr& name) {
    CStdStr value;
    section.GetValue(name, value);
    return value;
}

// True for a section of the INF that holds at least one value.
bool HasValues(const IniFile& inf, const CStdStr& name) {
    IniSection* section = inf.GetSection(name);
    // First also moves the section's cursor to its first value, which the loops in this file rely
    // on before they read current values.
    return section != nullptr && section->First();
}

// The list of a key's value split at ",", leading blanks skipped.
std::vector<CStdStr> SplitList(const CStdStr& value) {
    std::vector<CStdStr> items;
    Tokenizer(value.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(items);
    return items;
}

}  // namespace

DriverFactory::DriverFactory() = default;

DriverFactory::~DriverFactory() {
    includes_.clear();
}

std::unique_ptr<DriverComponent> DriverFactory::MakeEmpty(const CStdStr& driverName) {
    return std::make_unique<DriverComponent>(driverName);
}

// The record carries only the version and the name, and the action set is empty, so the component
// describes a driver without queuing any file work.
std::unique_ptr<DriverComponent> DriverFactory::MakeExisting(const CStdStr& driverName,
                                                             int driverVersion) {
    auto record = std::make_unique<platform::DriverInfo6>();
    record->version = static_cast<uint32_t>(driverVersion);
    record->name = driverName;
    ActionSet none;
    return std::make_unique<DriverComponent>(std::move(record), 6, none);
}

// Returns null when the INF is null, the driver isn't listed, its install section is absent, or
// GetDriverInfo can't complete the record. The INF is borrowed: inf_ keeps the raw pointer after
// the call, while ownership stays with the caller.
std::unique_ptr<DriverComponent> DriverFactory::Make(const CStdStr& driverName, IniFile* inf,
                                                     const OSInfo& target, int monitorGroup) {
    target_ = target;
    inf_ = inf;
    driverVersion_ = target.GetDriverVersion();
    // Files and strings belong to one INF and are dropped here, so that a second call on the same
    // factory doesn't inherit them. The parsed includes are kept for reuse.
    fileList_.clear();
    strings_.clear();
    if (inf_ == nullptr) {
        GetDebugLog() << "DriverFactory::Make: Inf is invalid." << std::endl;
        return nullptr;
    }
    loadStrings();
    const std::vector<CStdStr> decorations = InfFile::GetDecorations();

    IniSection* manufacturers = inf_->GetSection("Manufacturer");
    if (manufacturers == nullptr || !manufacturers->First()) {
        GetDebugLog() << "DriverFactor::Make: Inf missing 'Manufacturer' section, inf: "
                      << inf_->GetFileName() << std::endl;
        return nullptr;
    }
    // Model keys are looked up with their double quotes, so the driver name has to be wrapped in
    // them to match.
    const CStdStr modelKey = "\"" + driverName + "\"";
    CStdStr manufacturer;
    CStdStr entry;
    bool found = false;
    CStdStr name;
    CStdStr value;
    // The cursor was set by First in the check above. Once a models section holds the driver, the
    // loop ends before another entry is read, so manufacturer and entry still belong to the match.
    for (; !found && manufacturers->GetCurrentValueWithDups(name, value); manufacturers->Next()) {
        CStdStr modelsSection;
        if (!value.empty()) {
            // NOTE: a manufacturer written in double quotes is named without them.
            manufacturer = resolve(name);
            IniFile::TrimValue(manufacturer);
            modelsSection = InfFile::ModelsSectionOf(InfFile::SplitFields(value), decorations);
        } else {
            // A line with no value names its models section by itself. Surrounding quotes, blanks
            // and tabs are stripped, and the result serves as both section name and manufacturer;
            // a name made only of those characters gives an empty section name.
            const size_t first = name.find_first_not_of("\" \t");
            const size_t last = name.find_last_not_of("\" \t");
            modelsSection =
                first == CStdStr::npos ? CStdStr() : CStdStr(name.substr(first, last - first + 1));
            manufacturer = modelsSection;
        }
        IniSection* models = inf_->GetSection(modelsSection);
        found = models != nullptr && models->GetValue(modelKey, entry);
    }
    if (!found || entry.empty()) {
        GetDebugLog() << "DriverFactor::Make: No entry in the inf for driver: " << driverName
                      << std::endl;
        return nullptr;
    }

    // The install section is the part of the entry before the first comma: "INSTALL,SomeId" gives
    // "INSTALL". An entry without a comma is used whole.
    const int comma = entry.Find(',');
    const CStdStr installName = decorateInstallSection(comma > 0 ? entry.Left(comma) : entry);
    IniSection* install = inf_->GetSection(installName);
    if (install == nullptr) {
        GetDebugLog() << "DriverFactor::Make: No main section for driver: " << driverName
                      << std::endl;
        GetDebugLog() << "\t(Section name: " << installName << ")" << std::endl;
        return nullptr;
    }

    ActionSet set;
    // The package's own files come first and have no cabinet fallback, so one without a source is
    // logged and skipped. Both this call and the include pass must precede GetDriverInfo, which
    // may take the data file from the front of fileList_.
    addCopyFiles(set, installName, false, *inf_);
    const bool includes = findIncludeInf(*install, set);
    std::unique_ptr<platform::DriverInfo6> record =
        GetDriverInfo(*install, driverName, manufacturer, includes);
    if (record == nullptr) {
        return nullptr;
    }
    // Runs last because it compares the complete fileList_ with the file names already stored in
    // the record.
    setDependentFiles(*record);
    // Level 6 needs both a version 3 driver and a default-constructed OSInfo reporting 2000 or
    // later; target_ is not consulted here. Every other combination gets level 3.
    const int level = driverVersion_ == 3 && OSInfo().Is2000OrLater() ? 6 : 3;
    const CStdStr printProcessor = ValueOf(*install, "PrintProcessor");
    return std::make_unique<DriverComponent>(std::move(record), level, set, inf_->GetFileName(),
                                             monitorGroup, printProcessor);
}

CStdStr DriverFactory::decorateInstallSection(const CStdStr& section) const {
    // NOTE: INF files decorate 32-bit install sections ".NTx86" (or ".NT" for every NT platform);
    // Windows 9x reads no decorations.
    std::vector<CStdStr> suffixes;
    if (target_.Is64Bit()) {
        suffixes = {".NTamd64"};
    } else if (!target_.Is9x()) {
        suffixes = {".NTx86", ".NT"};
    }
    // The first decorated section that holds values wins, so order sets priority. For a 32-bit NT
    // target, "INSTALL" is tried as "INSTALL.NTx86", then "INSTALL.NT", and finally used plain. A
    // decorated section that exists but is empty is passed over.
    for (const CStdStr& suffix : suffixes) {
        if (HasValues(*inf_, section + suffix)) {
            return section + suffix;
        }
    }
    return section;
}

std::unique_ptr<platform::DriverInfo6> DriverFactory::GetDriverInfo(const IniSection& install,
                                                                    const CStdStr& driverName,
                                                                    const CStdStr& manufacturer,
                                                                    bool includes) {
    CStdStr dataSectionName;
    if (!install.GetValue("DataSection", dataSectionName)) {
        GetDebugLog() << "DriverFactory::GetDriverInfo: Missing DataSection key." << std::endl;
        return nullptr;
    }
    IniSection* data = inf_->GetSection(dataSectionName);
    // The INF's own data section takes precedence. Included INFs are searched in load order, and
    // only when the install section had both Include and Needs.
    if (data == nullptr && includes) {
        for (const std::unique_ptr<IniFile>& include : includes_) {
            data = include->GetSection(dataSectionName);
            if (data != nullptr) {
                break;
            }
        }
    }
    if (data == nullptr) {
        GetDebugLog() << "DriverFactory::GetDriverInfo: Missing Data Section: " << dataSectionName
                      << std::endl;
        return nullptr;
    }

    // The data file has three sources in falling priority: the install section (only with
    // includes), the data section, then the name of the first file queued for copying.
    CStdStr dataFile = includes ? ValueOf(install, "DataFile") : CStdStr();
    if (dataFile.empty()) {
        dataFile = ValueOf(*data, "DataFile");
    }
    if (dataFile.empty() && !fileList_.empty()) {
        dataFile = PathObject(fileList_.front()).GetName();
    }
    const CStdStr driverFile = ValueOf(*data, "DriverFile");
    const CStdStr helpFile = ValueOf(*data, "HelpFile");
    const CStdStr configFile = ValueOf(*data, target_.Is9x() ? "DataFile" : "ConfigFile");
    // The driver, data and config files are required and the lack of any one ends in null. The
    // help file may stay empty.
    if (driverFile.empty() || dataFile.empty() || configFile.empty()) {
        return nullptr;
    }

    auto record = std::make_unique<platform::DriverInfo6>();
    record->version = static_cast<uint32_t>(driverVersion_);
    record->name = driverName;
    // Version 0 is tested first, so it decides the environment whatever the target's word size;
    // only other versions are split into x64 and x86.
    record->environment = driverVersion_ == 0 ? "Windows 4.0"
                          : target_.Is64Bit() ? "Windows x64"
                                              : "Windows NT x86";
    record->driverPath = driverFile;
    record->dataFile = dataFile;
    record->configFile = configFile;
    record->helpFile = helpFile;
    record->defaultDataType = "RAW";
    record->mfgName = manufacturer;

    IniSection* urls = inf_->GetSection("OEM URLS");
    CStdStr name;
    CStdStr value;
    // Keys are resolved and trimmed before they are compared with the manufacturer, ignoring case.
    // The first match supplies the URL; without one, oemUrl is left untouched.
    for (bool more = urls != nullptr && urls->First(); more && urls->GetCurrentValue(name, value);
         urls->Next()) {
        CStdStr resolved = resolve(name);
        IniFile::TrimValue(resolved);
        if (EqualIgnoreCase(resolved, manufacturer)) {
            record->oemUrl = value;
            break;
        }
    }
    DriverVer::Read(inf_->GetValue("Version", "DriverVer"), record->driverVersion,
                    record->driverDate);
    return record;
}

void DriverFactory::setDependentFiles(platform::DriverInfo6& record) const {
    PathObject destination;
    getDestination(destination);
    std::vector<std::string> names;
    for (const CStdStr& file : fileList_) {
        const PathObject path(file);
        // Only files placed directly in the current driver folder count as dependent files.
        if (!EqualIgnoreCase(path.GetDir(), destination.GetDir())) {
            continue;
        }
        const CStdStr name = path.GetName();
        // From version 3 on, files that already have their own field in the record are left out.
        // If the driver is a.dll and the list holds a.dll and b.dat, only b.dat remains; below
        // version 3 both would be listed.
        if (record.version >= 3 &&
            (EqualIgnoreCase(name, record.driverPath) || EqualIgnoreCase(name, record.dataFile) ||
             EqualIgnoreCase(name, record.configFile) || EqualIgnoreCase(name, record.helpFile))) {
            continue;
        }
        names.push_back(name);
    }
    if (!names.empty()) {
        record.dependentFiles = std::move(names);
    }
}

// The choice rests on the running system first and driverVersion_ second, so driverVersion_ must
// be set before files are queued. Only the folder matters to callers: makeFileAction sets the file
// name afterwards.
bool DriverFactory::getDestination(PathObject& destination) const {
    if (OSInfo().Is9x()) {
        destination = SystemPath(SystemPath::kSystemFolder);
    } else if (driverVersion_ != 0) {
        destination = SystemPath(SystemPath::kPrinterDriverFolder);
    } else {
        destination = PathObject::FolderOf(SystemPath(SystemPath::kWin9xDriverFolder).GetDir());
    }
    return true;
}

void DriverFactory::addCopyFiles(ActionSet& set, const CStdStr& section, bool cabinetFallback,
                                 const IniFile& inf) {
    for (const CopyListEntry& file : InfStaging::CopyFilesEntries(inf, section)) {
        std::unique_ptr<Action> action = makeFileAction(section, file, cabinetFallback, inf);
        if (action != nullptr) {
            set.Add(std::move(action));
        }
    }
}

// Prefers a copy from the package, then the driver cabinet if the caller allows it, and otherwise
// returns null, which addCopyFiles skips.
std::unique_ptr<Action> DriverFactory::makeFileAction(const CStdStr&, const CopyListEntry& file,
                                                      bool cabinetFallback, const IniFile& inf) {
    PathObject destination;
    getDestination(destination);
    destination.SetName(file.destination);
    // A working copy, because getFileSource replaces it with a full path, while the cabinet branch
    // and the log need the original name.
    CStdStr source = file.source;
    std::unique_ptr<Action> action;
    if (getFileSource(source, inf)) {
        std::vector<CStdStr> fields{"COPY", source, destination.GetFullPath()};
        action = std::make_unique<FileAction>(fields);
        action->SetLogFlag(false);
    } else if (cabinetFallback) {
        GetDebugLog() << "DriverFactory::makeFileAction: Couldnt find system driver file "
                      << file.source << " source in package, getting from cab." << std::endl;
        std::vector<CStdStr> fields{"Expand",       "DriverCab",
                                    file.source,    destination.GetFullPath(),
                                    "KeepExisting", "NotLogIt"};
        action = std::make_unique<CabFileAction>(fields);
    } else {
        GetDebugLog() << "DriverFactory::makeFileAction: Unable to determine source for file: "
                      << file.source << std::endl;
        return nullptr;
    }
    // Reached only when an action exists, so a file with no source never shows up as a data file
    // or dependent file.
    fileList_.push_back(destination.GetFullPath());
    if (OSInfo().IsNT()) {
        TempFiles().Add(destination);
    }
    return action;
}

// On success the bare name in file is replaced by the full source path; on failure it is left
// unchanged. The suffixes follow target_, with the Vista one added after ".x86" for 32-bit
// targets, and the lambda lets the search expand string references found in the INF.
bool DriverFactory::getFileSource(CStdStr& file, const IniFile& inf) const {
    std::vector<CStdStr> suffixes;
    if (target_.Is64Bit()) {
        suffixes.push_back(".amd64");
    } else {
        suffixes.push_back(".x86");
        if (target_.IsVista()) {
            suffixes.push_back(".NTx86.6.0");
        }
    }
    PathObject source;
    CStdStr diskPath;
    if (!InfStaging::FindSource(
            inf, file, InfStaging::SourcePairs(suffixes),
            [this](const CStdStr& text) { return resolve(text); }, source, diskPath)) {
        return false;
    }
    file = source.GetFullPath();
    return true;
}

// Returns true once both Include and Needs are present, even if individual includes are refused.
// GetDriverInfo takes that result as leave to look beyond the main INF.
bool DriverFactory::findIncludeInf(const IniSection& install, ActionSet& set) {
    CStdStr include;
    CStdStr needs;
    if (!install.GetValue("Include", include) || !install.GetValue("Needs", needs)) {
        return false;
    }
    const std::vector<CStdStr> needed = SplitList(needs);
    const bool vista = OSInfo().IsVista();
    for (const CStdStr& name : SplitList(include)) {
        // The check comes before any path is built from the name. A refused name is logged and the
        // remaining includes are still processed.
        if (!InfCopyList::IsPlainFileName(name)) {
            GetDebugLog() << "DriverFactory::findIncludeInf: refused include " << name << std::endl;
            continue;
        }
        PathObject path;
        if (vista && EqualIgnoreCase(name, "NTPRINT.INF")) {
            path = findDriverStoreInf(name);
        } else {
            path = SystemPath(SystemPath::kInfFolder);
            path.SetName(name);
        }
        IniFile& inf = includeInf(path);
        // Each needed section is tried in each include, since Needs doesn't say which file holds
        // it: two includes and two sections make four passes. Cabinet fallback is on because these
        // files may not be shipped with the package.
        for (const CStdStr& section : needed) {
            addCopyFiles(set, section, true, inf);
        }
    }
    return true;
}

// Returns the already parsed INF when the full path matches, ignoring case. The vector holds
// pointers, so a returned reference stays valid when later includes make it grow.
IniFile& DriverFactory::includeInf(const PathObject& path) {
    const CStdStr fullPath = path.GetFullPath();
    for (const std::unique_ptr<IniFile>& include : includes_) {
        if (EqualIgnoreCase(include->GetFileName(), fullPath)) {
            return *include;
        }
    }
    auto inf = std::make_unique<IniFile>(false);
    inf->SetFileName(fullPath);
    // Set before Read so that the file is parsed under INF rules.
    inf->SetInfSyntax(true);
    inf->Read(fullPath);
    includes_.push_back(std::move(inf));
    return *includes_.back();
}

// Starts from the INF folder and switches to the driver store only if ntprint.inf exists there, so
// a missing store or file still yields a usable path.
PathObject DriverFactory::findDriverStoreInf(const CStdStr& name) {
    PathObject folder{SystemPath(SystemPath::kInfFolder)};
    PathObject store;
    if (CabFileAction::FindDriverStore(store)) {
        store.SetName("ntprint.inf");
        if (FileOp::FileExists(store)) {
            folder.SetDir(store.GetDir());
        } else {
            GetDebugLog() << "Can't locate system driver Include : " << name << std::endl;
            GetDebugLog() << "There is no NTPRINT.INF file inside the : " << store.GetDir()
                          << "directory" << std::endl;
        }
    }
    folder.SetName(name);
    GetDebugLog() << "OS::VISTA, Using NTPRINT.INF @ : " << folder.GetFullPath() << std::endl;
    return folder;
}

// Goes from general to specific, and later values overwrite earlier ones. For language text
// "0409", the base strings are read first, then those for the low byte 0x09, then those for the
// whole id 0x0409.
void DriverFactory::loadStrings() {
    readStrings("Strings");
    const CStdStr langId = GetLangIdText();
    // Text that is empty, not purely hexadecimal or longer than eight digits leaves just the base
    // strings. Eight digits fill 32 bits, so the conversion below can't overflow.
    if (langId.empty() || langId.find_first_not_of("0123456789abcdefABCDEF") != CStdStr::npos ||
        langId.size() > 8) {
        return;
    }
    const unsigned int id = static_cast<unsigned int>(std::strtoul(langId.c_str(), nullptr, 16));
    readStrings("Strings." + LangIdToHex(id & 0xFF));
    readStrings("Strings." + LangIdToHex(id));
}

void DriverFactory::readStrings(const CStdStr& section) {
    IniSection* strings = inf_ == nullptr ? nullptr : inf_->GetSection(section);
    CStdStr name;
    CStdStr value;
    for (bool more = strings != nullptr && strings->First();
         more && strings->GetCurrentValue(name, value); strings->Next()) {
        // Lower-case keys make spellings that differ only in case share one entry, which lets a
        // language section replace a base string.
        name.MakeLower();
        strings_[name] = value;
    }
}

CStdStr DriverFactory::resolve(const CStdStr& text) const {
    DriverResolver resolver(&strings_);
    return resolver.Resolve(text);
}

// The list is created on first use and shared by all factories. Registering the reset through a
// static runs it once, however often this is called.
SortedList<PathObject>& DriverFactory::TempFiles() {
    static SortedList<PathObject> files(SortedList<PathObject>::kNoDuplicates);
    [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&ResetTempFiles);
    return files;
}

void DriverFactory::ResetTempFiles() {
    TempFiles().clear();
}

const SortedList<PathObject>& DriverFactory::GetTempFiles() {
    return TempFiles();
}

// Deletes the files but leaves the list as it was; ResetTempFiles does the reverse, emptying the
// list without touching the disk.
void DriverFactory::RemoveTempFiles() {
    for (const PathObject& path : TempFiles()) {
        FileOp::Remove(path, 0);
    }
}

CStdStr GetLangIdText() {
    return NlsFile::GetLangIdText();
}
