/*
 * Keeps an uninstall log as INI sections in memory, named from a component, an item kind and,
 * unless the component is shared, an installer. Loading reads the log file, imports older logs,
 * folds in entries recorded but not yet saved, and then settles the parents. Item and
 * special-value methods resolve an empty component to the current group and find their section
 * through a small cache per kind. Saving writes a temporary file that takes the log's place. While
 * a record is open, special values and explicitly recorded items are also appended to a side file,
 * which is kept until a save covers them.
 */
#include "uninstalllog/UninstallLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/SystemPath.h"
#include "core/TextFile.h"
#include "core/Tokenizer.h"
#include "platform/FileInUse.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/TestReset.h"
#include "uninstalllog/LogIndex.h"
#include "uninstalllog/OldUnstLog.h"

namespace {

// One row per item kind, indexed by the kind's number. Two kinds may share a suffix, and so a
// section, and are then told apart by the entry value: kinds 1 and 2 both live in "_Files", with
// values "1" and "2".
struct KindInfo {
    const char* suffix;
    int value;  // 0: written with an empty value, and every entry is read
};

constexpr KindInfo kKinds[] = {
    {"", 0},       {"_Files", 1}, {"_Files", 2},   {"_Reg", 1},     {"_Reg", 2},
    {"_Start", 1}, {"_Start", 2}, {"_Special", 0}, {"_Service", 1},
};

// The upper bound is the last index of kKinds. A new row needs this bound raised too, and found_
// is indexed by the same number.
bool ValidKind(int kind) {
    return kind >= 0 && kind <= 8;
}

// The entry value that AddItem writes for a valid kind.
CStdStr KindValue(int kind) {
    const int value = kKinds[kind].value;
    // One character is enough because the values in the table are single digits: 2 gives "2".
    return value == 0 ? CStdStr() : CStdStr(1, static_cast<char>('0' + value));
}

// The prefix of the temporary files of a save (GetTempFileName: "ulf", hexadecimal digits,
// ".tmp").
constexpr char kSavePrefix[] = "ulf";

// Returns the pointer by reference so that both first use and the test reset can replace the
// object. The second static makes the registration happen once, on the first call.
std::unique_ptr<UninstallLog>& GlobalLog() {
    static std::unique_ptr<UninstallLog> log;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&UninstallLog::ResetForTests);
    return log;
}

}  // namespace

// A failed load is not reported here, but it leaves loadFailed_ set, and Save then refuses to
// write.
UninstallLog::UninstallLog(int mode) : IniFile(false) {
    if (mode != kModeNoRead) {
        Load(false, false);
    }
}

UninstallLog::~UninstallLog() = default;

// Indexes the table without a check, so the kind must already be known to lie in 0 to 8.
const char* UninstallLog::kindSuffix(int kind) {
    return kKinds[kind].suffix;
}

// Splits at commas and trims both ends of each name, so "A , B" gives "A" and "B". Empty names are
// not filtered out here; GetRequiredBy does that itself.
std::vector<CStdStr> UninstallLog::splitList(const CStdStr& value) {
    std::vector<CStdStr> names;
    Tokenizer tokenizer(value.c_str(), ',', Tokenizer::kSkipLeadingSpace);
    tokenizer.GetAllTokens(names);
    for (CStdStr& name : names) {
        name.TrimLeft();
        name.TrimRight();
    }
    return names;
}

// The result refers to the argument or to currentGroup_, so it must not outlive either of them.
const CStdStr& UninstallLog::orGroup(const CStdStr& component) const {
    return component.empty() ? currentGroup_ : component;
}

// Looks up the name without an installer. IsShared depends on this section to decide whether names
// get an installer at all, so going through getSection here would recurse.
const IniSection* UninstallLog::specialSection(const CStdStr& component) const {
    return GetSection(component + kindSuffix(kItemSpecial));
}

// --- Section naming -----------------------------------------------------------------------

CStdStr UninstallLog::getSection(int kind, const CStdStr& component) const {
    // An invalid kind yields an empty name, which findSection takes as "no section". For kind 1,
    // component "App" and installer "Setup" the result is "App_Files,Setup", or "App_Files" when
    // App is shared.
    if (!ValidKind(kind)) {
        GetDebugLog() << "UninstallLog::getSection: invalid item type " << kind << std::endl;
        return CStdStr();
    }
    const char* const suffix = kindSuffix(kind);
    CStdStr name;
    name.reserve(component.size() + std::strlen(suffix) + 1 + installer_.size());
    name.append(component).append(suffix);
    if (!IsShared(component)) {
        qualifyName(name);
    }
    return name;
}

// Follows the naming rule of getSection, but for an installer given by the caller instead of
// installer_. The kind is not checked here.
CStdStr UninstallLog::sectionFor(int kind, const CStdStr& component,
                                 const CStdStr& installer) const {
    CStdStr name = component + kindSuffix(kind);
    if (!installer.empty() && !IsShared(component)) {
        name += ",";
        name += installer;
    }
    return name;
}

// With no installer set, the name stays as it is and equals that of a shared component.
void UninstallLog::qualifyName(CStdStr& name) const {
    if (!installer_.empty()) {
        name += ",";
        name += installer_;
    }
}

bool UninstallLog::IsShared(const CStdStr& component) const {
    const CStdStr& name = orGroup(component);
    // "Install" counts as shared by its name, in any case of letters, without a look at its
    // special section.
    if (EqualIgnoreCase(name, "Install")) {
        return true;
    }
    // A missing section, a missing Shared value and a number other than 1 all mean not shared.
    const IniSection* special = specialSection(name);
    CStdStr value;
    return special != nullptr && special->GetValue("Shared", value) &&
           std::atoi(value.c_str()) == 1;
}

// Returns null for an invalid kind, or for a missing section when create is false. Callers rely on
// this as their check of the kind.
IniSection* UninstallLog::findSection(int kind, const CStdStr& component, bool create) {
    // Items are mostly logged in runs for one component and kind: the section found last is
    // checked before a name is built and looked up.
    if (IniSection* section = foundBefore(kind, component)) {
        return section;
    }
    const CStdStr name = getSection(kind, component);
    if (name.empty()) {
        return nullptr;
    }
    IniSection* section = GetSection(name);
    if (section == nullptr && create) {
        section = GetOrCreateSection(name);
    }
    if (section != nullptr) {
        // Done after a possible creation, so that the layout version stored in the cache already
        // counts the new section.
        rememberFound(section, kind, component);
    }
    return section;
}

// A null result means that the cache cannot answer, not that the section is missing; findSection
// then does the full lookup.
IniSection* UninstallLog::foundBefore(int kind, const CStdStr& component) const {
    if (!ValidKind(kind)) {
        return nullptr;
    }
    const FoundSection& found = found_[static_cast<size_t>(kind)];
    // The layout must be compared before found.special is dereferenced below, because a removed
    // section would leave that pointer dangling. The installer is part of the key since it is part
    // of the section name.
    if (found.section == nullptr || found.layout != GetLayoutVersion() ||
        found.component != component || found.installer != installer_) {
        return nullptr;
    }
    // The pointer to the special section is valid while the layout is unchanged; its stamp
    // changes with its Shared value.
    if (found.special != nullptr && found.special->GetVersion() != found.specialVersion) {
        return nullptr;
    }
    return found.section;
}

// The kind must be valid. findSection ensures this, because an invalid kind gives an empty name
// and returns earlier.
void UninstallLog::rememberFound(IniSection* section, int kind, const CStdStr& component) {
    FoundSection& found = found_[static_cast<size_t>(kind)];
    // An empty component stands for the current group, which the key does not hold.
    if (component.empty()) {
        found.section = nullptr;
        return;
    }
    found.section = section;
    found.component = component;
    found.installer = installer_;
    found.layout = GetLayoutVersion();
    // IsShared reads the Shared value of this section (nothing for "Install"); a section that is
    // absent now can only appear with a change of the layout.
    found.special = nullptr;
    found.specialVersion = 0;
    if (!EqualIgnoreCase(component, "Install")) {
        found.special = specialSection(component);
        if (found.special != nullptr) {
            found.specialVersion = found.special->GetVersion();
        }
    }
}

// Moves the entries of one installer's section into the shared one, for example "App_Files,Setup"
// into "App_Files", and drops the source. If either section is missing nothing happens, so the
// shared section must exist beforehand.
void UninstallLog::mergeQualifiedSection(int kind, const CStdStr& component,
                                         const CStdStr& installer) {
    if (!ValidKind(kind)) {
        GetDebugLog() << "UninstallLog::getSection: invalid item type " << kind << std::endl;
        return;
    }
    const CStdStr target = component + kindSuffix(kind);
    const CStdStr source = target + "," + installer;
    IniSection* shared = GetSection(target);
    IniSection* qualified = GetSection(source);
    // Were both names to lead to one section, the removal below would delete the merge target
    // itself.
    if (shared == nullptr || qualified == nullptr || shared == qualified) {
        return;
    }
    shared->Merge(*qualified, false);
    RemoveSection(source);
}

// Takes "App , Setup" apart into "App" and "Setup". Without a comma the installer stays empty, and
// a third part is ignored. Both outputs are cleared before the entry is read, so neither may be
// the same string as the entry.
void UninstallLog::splitEntry(const CStdStr& entry, CStdStr& name, CStdStr& installer) {
    name.clear();
    installer.clear();
    Tokenizer tokenizer(entry.c_str(), ',', 0);
    if (tokenizer.NextToken(name)) {
        name.TrimRight();
    }
    if (tokenizer.NextToken(installer)) {
        installer.TrimLeft();
        installer.TrimRight();
    }
}

// --- Items --------------------------------------------------------------------------------

bool UninstallLog::AddItem(int kind, const CStdStr& component, const CStdStr& item) {
    const CStdStr name = orGroup(component);
    // An invalid kind passes this test and is reported by getSection instead, so it also ends in
    // false.
    if (item.empty() && ValidKind(kind)) {
        // An empty name would be written as a line that no reader accepts.
        GetDebugLog() << "UninstallLog::AddItem: empty item for component " << name << std::endl;
        return false;
    }
    IniSection* section = findSection(kind, name, true);
    if (section == nullptr) {
        return false;
    }
    // Changes the model alone. In a recorded run the caller has to call RecordItem as well.
    section->SetValue(item, KindValue(kind));
    return true;
}

// The result tells whether the section exists, not whether the item was in it. The entry is picked
// by its name; its value is not compared with the kind.
bool UninstallLog::RemoveItem(int kind, const CStdStr& component, const CStdStr& item) {
    IniSection* section = findSection(kind, orGroup(component), false);
    if (section == nullptr) {
        return false;
    }
    // Read before the removal, because the index is told the version that the section had before
    // this change.
    const uint64_t before = section->GetVersion();
    section->RemoveValue(item);
    if (index_) {
        index_->Removed(*section, before, item);
    }
    // A section without entries is dropped. This comes last, since the pointer cannot be used
    // after it.
    if (!section->First()) {
        RemoveSection(section->GetName());
    }
    return true;
}

// Tests for the name alone: an item stored with value "2" is also found when asked for under the
// other kind of the same section.
bool UninstallLog::HasItem(int kind, const CStdStr& component, const CStdStr& item) {
    const IniSection* section = findSection(kind, orGroup(component), false);
    CStdStr value;
    return section != nullptr && section->GetValue(item, value);
}

void UninstallLog::GetItems(int kind, const CStdStr& component, CStdStringList& list) {
    IniSection* section = findSection(kind, orGroup(component), false);
    if (section == nullptr) {
        return;
    }
    // A section was found, so the kind is a valid index here. With entries a=1 and b=2, kind 2
    // lists b alone, while a kind whose value is 0 lists both.
    const int wanted = kKinds[kind].value;
    std::vector<CStdStr> items;
    CStdStr name;
    CStdStr value;
    // The walk uses a cursor kept in the section itself, so the loop body must not start another
    // walk over the same section.
    for (bool more = section->First(); more && section->GetCurrentValue(name, value);
         section->Next()) {
        if (wanted == 0 || std::atoi(value.c_str()) == wanted) {
            items.push_back(name);
        }
    }
    list.AddAll(std::move(items));
}

// --- Special values and comma lists -------------------------------------------------------

CStdStr UninstallLog::GetSpecialValue(const CStdStr& component, const CStdStr& key) {
    // A missing section, a missing key and an empty value all come back as an empty string.
    const IniSection* section = findSection(kItemSpecial, orGroup(component), false);
    CStdStr value;
    if (section != nullptr) {
        section->GetValue(key, value);
    }
    return value;
}

void UninstallLog::SetSpecialValue(const CStdStr& component, const CStdStr& key,
                                   const CStdStr& value) {
    // Creates the section if needed. Unlike AddItem, this also appends the change to an open
    // record.
    if (IniSection* section = findSection(kItemSpecial, orGroup(component), true)) {
        setRecorded(*section, key, value);
    }
}

void UninstallLog::AddToSpecialList(const CStdStr& component, const CStdStr& key,
                                    const CStdStr& item) {
    // Adding "C" to "A,B" gives "A,B,C", while adding "a" changes nothing because names are
    // compared without regard to case.
    CStdStr value = GetSpecialValue(component, key);
    if (value.empty()) {
        value = item;
    } else {
        for (const CStdStr& name : splitList(value)) {
            if (EqualIgnoreCase(name, item)) {
                return;
            }
        }
        // A list that already ends in a comma gets no second one: "A," becomes "A,C".
        if (value.back() != ',') {
            value += ",";
        }
        value += item;
    }
    SetSpecialValue(component, key, value);
}

// Rebuilds the list from the names that stay, dropping every match: "A, B,C" without "b" becomes
// "A,C".
void UninstallLog::RemoveFromSpecialList(const CStdStr& component, const CStdStr& key,
                                         const CStdStr& item) {
    const CStdStr value = GetSpecialValue(component, key);
    CStdStr rest;
    bool first = true;
    for (const CStdStr& name : splitList(value)) {
        if (EqualIgnoreCase(name, item)) {
            continue;
        }
        if (!first) {
            rest += ",";
        }
        rest += name;
        first = false;
    }
    // Compares the texts, not the number of names. Removing an absent "C" from "A, B" therefore
    // still writes the list back, as "A,B".
    if (!EqualIgnoreCase(rest, value)) {
        SetSpecialValue(component, key, rest);
    }
}

bool UninstallLog::IsInSpecialList(const CStdStr& component, const CStdStr& key,
                                   const CStdStr& item) {
    for (const CStdStr& name : splitList(GetSpecialValue(component, key))) {
        if (EqualIgnoreCase(name, item)) {
            return true;
        }
    }
    return false;
}

void UninstallLog::AddRequiredBy(const CStdStr& component, const CStdStr& requirer) {
    AddToSpecialList(orGroup(component), "RequiredBy", requirer);
}

// Appends to the list and leaves what it already holds.
void UninstallLog::GetRequiredBy(const CStdStr& component, CStdStringList& list) {
    for (const CStdStr& name : splitList(GetSpecialValue(orGroup(component), "RequiredBy"))) {
        if (!name.empty()) {
            list.push_back(name);
        }
    }
}

bool UninstallLog::HasOtherInstallers(const CStdStr& component) {
    // The whole value is compared, not its parts. For installer "Setup", the value "Setup" gives
    // false, "Setup,Other" gives true, and an empty value gives false.
    const CStdStr installers = GetSpecialValue(orGroup(component), "InstalledBy");
    return !installers.empty() && !EqualIgnoreCase(installers, installer_);
}

// --- File ---------------------------------------------------------------------------------

PathObject UninstallLog::GetLogPath() {
    PathObject path;
    path.SetDir(SystemPath(SystemPath::kSystemFolder).GetDir());
    path.SetName("VntFiles.ulf");
    return path;
}

// Returns the success code when the file can be opened for reading, otherwise an error code.
// readLogFile depends on the difference between "not found", which means a new log, and other
// errors, which block saving.
uint32_t UninstallLog::probeFile(const CStdStr& path) {
    const uint32_t attributes = platform::GetFileAttributes(path);
    if (attributes == platform::kInvalidFileAttributes) {
        const uint32_t code = platform::GetLastError();
        // A failure that left no error code must not pass for success, so it counts as a missing
        // file.
        return code == platform::kErrorSuccess ? platform::kErrorFileNotFound : code;
    }
    if ((attributes & platform::kFileAttributeDirectory) != 0) {
        // Reported as denied rather than missing, so that a folder under this name makes the load
        // fail instead of giving an empty log.
        return platform::kErrorAccessDenied;
    }
    if (const uint32_t code = platform::CheckFileAccess(path, platform::FileAccess::kRead)) {
        return code;
    }
    TextFile file;
    if (!file.Open(path, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        return platform::kErrorAccessDenied;
    }
    file.Close();
    return platform::kErrorSuccess;
}

// A missing file is a success with an empty model and *found false. A file that exists but cannot
// be read returns false. When only is given, just the sections named there are read.
bool UninstallLog::readLogFile(const std::vector<CStdStr>* only, bool* found) {
    emptyLog_ = false;
    const CStdStr full = GetLogPath().GetFullPath();
    uint32_t code = probeFile(full);
    if (found != nullptr) {
        *found = false;
    }
    loadFailed_ = false;
    if (code == platform::kErrorFileNotFound || code == platform::kErrorPathNotFound) {
        Clear();
        index_.reset();
        return true;
    }
    if (code == platform::kErrorSuccess) {
        Clear();
        index_.reset();
        if (only != nullptr ? ReadSections(full, *only) : Read(full)) {
            if (found != nullptr) {
                *found = true;
            }
            return true;
        }
        code = platform::kErrorAccessDenied;
    }
    // Keeps Save from replacing a log whose content is not in memory. The next call of this method
    // clears the flag before it tries again.
    loadFailed_ = true;
    GetDebugLog() << "UninstallLog::Load: could not read " << full << " (error code: " << code
                  << ")" << std::endl;
    return false;
}

PathObject UninstallLog::usrPath() {
    PathObject path(GetLogPath());
    path.SetName("VntFiles.usr");
    return path;
}

// The result tells whether the log could be read. A failed save does not change it: the model is
// usable, and the old files stay for a later load to import.
bool UninstallLog::Load(bool convertOld, bool saveAfter) {
    bool found = false;
    if (!readLogFile(nullptr, &found)) {
        return false;
    }
    // Taken before the imports, so that whatever they, the record or the parents change shows up
    // as a difference.
    const ContentStamp read = contentStamp();

    const PathObject usrFile = usrPath();
    OldUnstLog usr(usrFile);
    usr.SetInstaller(installer_);
    usr.ReadFile();
    usr.ConvertInto(*this);

    // Kept beyond the import because the old log may be removed after the save and not before.
    std::unique_ptr<OldUnstLog> old;
    if (convertOld) {
        old = std::make_unique<OldUnstLog>();
        old->SetInstaller(installer_);
        old->ReadRegistryAndFile();
        old->ConvertInto(*this);
    }

    // The record is applied after the imports, so its values are the last ones set, and the
    // parents are settled once all content is in place.
    foldRecord();
    FixParents();

    // The imported logs go only once the log that holds their records is on disk. A log read
    // from its file that nothing changed since is that file already, and is not written again.
    if (saveAfter && ((found && contentStamp() == read) || Save())) {
        if (old) {
            old->RemoveOldLog();
        }
        // An unreadable file was not imported, so deleting it would lose its entries.
        if (!usr.IsFileUnreadable()) {
            FileOp::Remove(usrFile, 0);
        }
    }
    return true;
}

// Works on a log of its own, so the process-wide log is neither read nor changed. For "App" and
// "Setup" it tries the two special sections and those of the parent moves first, and loads the
// whole log when they cannot settle the answer.
CStdStr UninstallLog::ReadSpecialValue(const CStdStr& installer, const CStdStr& component,
                                       const CStdStr& key) {
    // The answer hangs on the component's special section (its Shared value picks the name) and
    // its installer-qualified form; the parent moves also read their old parents' sections.
    const CStdStr special = component + kindSuffix(kItemSpecial);
    std::vector<CStdStr> sections{special, special + "," + installer};
    parentMoveSections(sections);
    UninstallLog log(kModeNoRead);
    if (!log.loadSections(sections)) {
        log.Load(false, false);
    }
    // The installer must be set before the lookup, which uses it to choose between the plain and
    // the qualified section.
    log.SetInstaller(installer);
    return log.GetSpecialValue(component, key);
}

// True means that the sections read are enough to answer from; false asks the caller for a whole
// load. The model then holds a part of the file, so saving it would drop the other sections.
bool UninstallLog::loadSections(const std::vector<CStdStr>& sections) {
    if (!readLogFile(&sections, nullptr)) {
        return true;  // as a whole load that fails: the model stays empty
    }
    // An import may write any section, after looking at any other: only the whole log will do.
    OldUnstLog usr(usrPath());
    usr.SetInstaller(installer_);
    usr.ReadFile();
    if (!usr.GetSections().empty() || platform::GetFileAttributes(GetRecordPath().GetFullPath()) !=
                                          platform::kInvalidFileAttributes) {
        return false;
    }
    // A parent move that applies walks the whole tree; one that does not changes nothing and
    // decides so from the sections kept.
    const ContentStamp read = contentStamp();
    FixParents();
    return contentStamp() == read;
}

// Both halves are needed. With sections at versions 5 and 9, editing the first raises the newest
// version above 9, but removing it leaves 9 in place and shows in the layout version alone.
UninstallLog::ContentStamp UninstallLog::contentStamp() const {
    // Section versions come from one increasing counter, so a change to any section gives it a
    // version above every one taken before.
    ContentStamp stamp{GetLayoutVersion(), 0};
    for (const auto& section : GetSections()) {
        stamp.newestSection = std::max(stamp.newestSection, section->GetVersion());
    }
    return stamp;
}

bool UninstallLog::Save() {
    const PathObject path = GetLogPath();
    if (loadFailed_) {
        GetDebugLog() << "UninstallLog::Save: the log could not be loaded; not writing "
                      << path.GetFullPath() << std::endl;
        return false;
    }
    if (!SaveTo(path)) {
        return false;
    }
    // Marked after the log is in place. Marking it earlier would let a failed save lose the
    // recorded entries, since a later load folds in unsaved ones alone.
    record_.MarkSaved(GetRecordPath().GetFullPath());
    recordSaved_ = true;
    return true;
}

bool UninstallLog::SaveTo(const PathObject& path) {
    // An empty log is stored as no file at all, which readLogFile reads back as an empty model.
    if (emptyLog_) {
        FileOp::Remove(path, 0);
        return true;
    }
    // The full path yields the target's folder, and the temporary file is created there, so the
    // later move is a rename within one folder.
    const CStdStr full = platform::GetFullPathName(path.GetFullPath());
    const PathObject target(full);
    std::string temp;
    if (platform::GetTempFileName(target.GetDir(), kSavePrefix, 0, &temp) == 0) {
        GetDebugLog() << "UninstallLog::SaveTo: could not create a temporary file in "
                      << target.GetDir() << " (error code: " << platform::GetLastError() << ")"
                      << std::endl;
        return false;
    }
    if (!Write(temp)) {
        // GetTempFileName has already created the file, so each failure from here on has to delete
        // it.
        platform::DeleteFile(temp);
        return false;
    }
    // The new log is on the disk before its name replaces the old one, and the folder's entry
    // after: a power loss leaves either the old log or the whole new one.
    if (!platform::FlushFileToDisk(temp)) {
        GetDebugLog() << "UninstallLog::SaveTo: could not flush " << temp
                      << " (error code: " << platform::GetLastError() << ")" << std::endl;
        platform::DeleteFile(temp);
        return false;
    }
    bool replaced = platform::MoveFileEx(temp, full, platform::kMoveFileReplaceExisting);
    // Fetched at once, before another call can overwrite the error.
    uint32_t code = replaced ? 0 : platform::GetLastError();
    if (code == platform::kErrorCallNotImplemented) {
        // Windows 9x cannot replace a file in one step: the old log steps aside under a name of
        // its own and comes back when the new one cannot take its place.
        std::string aside;
        // The name is reserved by creating a file, which must go again because MoveFile does not
        // overwrite an existing one.
        if (platform::GetTempFileName(target.GetDir(), kSavePrefix, 0, &aside) != 0 &&
            platform::DeleteFile(aside)) {
            // False when there is no old log or it could not be moved. In the second case its name
            // is still taken, and the next move fails.
            const bool hadLog = platform::MoveFile(full, aside);
            replaced = platform::MoveFile(temp, full);
            // Read before the old log is moved back, so that the message below reports why the new
            // one could not take its place.
            code = platform::GetLastError();
            if (hadLog) {
                if (replaced) {
                    platform::DeleteFile(aside);
                } else if (!platform::MoveFile(aside, full)) {
                    // The old log stays whole under its temporary name; it is not removed.
                    GetDebugLog() << "UninstallLog::SaveTo: could not move the old log " << aside
                                  << " back to " << full
                                  << " (error code: " << platform::GetLastError() << ")"
                                  << std::endl;
                }
            }
        } else {
            code = platform::GetLastError();
        }
    }
    if (replaced) {
        // The log is replaced whether or not the folder's entry reaches the disk now.
        platform::FlushFileToDisk(target.GetDir());
        return true;
    }
    GetDebugLog() << "UninstallLog::SaveTo: could not replace " << full << " (error code: " << code
                  << ")" << std::endl;
    platform::DeleteFile(temp);
    return false;
}

// --- Record of a run ----------------------------------------------------------------------

PathObject UninstallLog::GetRecordPath() {
    PathObject path(GetLogPath());
    path.SetName("VntFiles.ulr");
    return path;
}

void UninstallLog::BeginRecord() {
    // A path that is not empty is what switches recording on; the methods below test it. Nothing
    // is written until the first entry.
    recordPath_ = GetRecordPath().GetFullPath();
}

// Writes to the record without changing the model, and does nothing outside a recorded run.
void UninstallLog::RecordItem(int kind, const CStdStr& component, const CStdStr& item) {
    if (recordPath_.empty() || !ValidKind(kind) || item.empty()) {
        return;
    }
    const CStdStr& name = orGroup(component);
    // Looks without creating, so that recording leaves the model alone. If the section exists its
    // stored name is used, otherwise the name it would get.
    const IniSection* section = findSection(kind, name, false);
    record(section != nullptr ? section->GetName() : getSection(kind, name), item, KindValue(kind));
}

void UninstallLog::RecordSpecialValue(const CStdStr& component, const CStdStr& key,
                                      const CStdStr& value) {
    if (!recordPath_.empty()) {
        record(getSection(kItemSpecial, orGroup(component)), key, value);
    }
}

void UninstallLog::SyncRecord() {
    record_.Sync();
}

void UninstallLog::EndRecord() {
    // Ends recording first, so later changes reach the model alone.
    recordPath_.clear();
    // Entries that no save has covered stay in the file, flushed and closed, for the next load to
    // fold in.
    if (!recordSaved_) {
        record_.Sync();
        record_.Close();
        return;
    }
    record_.Remove(GetRecordPath().GetFullPath());
    // The log on disk is the run's: what a save cut short left beside it (a new log not renamed
    // yet, an old one set aside) is of no use any more.
    PathObject pattern(GetLogPath());
    pattern.SetName(CStdStr(kSavePrefix) + "*.tmp");
    for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
        FileOp::Remove(finder.GetPath(), 0);
    }
}

void UninstallLog::setRecorded(IniSection& section, const CStdStr& name, const CStdStr& value) {
    section.SetValue(name, value);
    record(section.GetName(), name, value);
}

void UninstallLog::record(const CStdStr& section, const CStdStr& name, const CStdStr& value) {
    if (!recordPath_.empty()) {
        record_.Append(recordPath_, section, name, value);
        // An entry added after a save is not in the log on disk, so EndRecord has to keep the
        // record until another save.
        recordSaved_ = false;
    }
}

// Anything but a successful read of unsaved entries leaves the model untouched.
void UninstallLog::foldRecord() {
    std::vector<LogRecord::Entry> entries;
    if (record_.ReadUnsaved(GetRecordPath().GetFullPath(), &entries) !=
        LogRecord::ReadResult::kRead) {
        return;
    }
    for (const LogRecord::Entry& entry : entries) {
        // The recorded section names are already complete, so neither the installer nor the
        // current group matters here. Entries are applied in order, so the last value set for a
        // name stands.
        GetOrCreateSection(entry.section)->SetValue(entry.name, entry.value);
    }
    // The folded entries are in memory but not yet in the log file, so the record must outlive
    // this load until a save succeeds.
    recordSaved_ = false;
}

// --- Process-wide log ---------------------------------------------------------------------

UninstallLog& GetUninstallLog() {
    // Created on first use without reading the file, so the caller has to call Load to get the
    // log's content.
    std::unique_ptr<UninstallLog>& log = GlobalLog();
    if (!log) {
        log = std::make_unique<UninstallLog>(UninstallLog::kModeNoRead);
    }
    return *log;
}

void UninstallLog::ResetForTests() {
    // A new object drops all state at once, caches and flags included. References obtained earlier
    // from GetUninstallLog dangle afterwards.
    GlobalLog() = std::make_unique<UninstallLog>(kModeNoRead);
}
