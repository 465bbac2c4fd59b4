/*
 * Takes over an older uninstall log, kept in a registry key and in an INI-style file, into the
 * present UninstallLog. The read methods gather both sources as sections of this object, and
 * PrepareEntries then moves entries to their present sections by the rows of OldUnstLogTables.
 * ConvertInto merges the result into the new log, and RemoveOldLog, which comes last, deletes the
 * sources. Two flags link reading and deleting: a source that could not be read in full is kept.
 * installer_ goes into section names during the reading, so it must be set before.
 */
#include "uninstalllog/OldUnstLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/Registry.h"
#include "core/SystemPath.h"
#include "platform/LastError.h"
#include "uninstalllog/OldUnstLogTables.h"
#include "uninstalllog/UninstallLog.h"

namespace {

bool StartsWith(const CStdStr& text, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return text.size() >= length && CompareIgnoreCase(text.substr(0, length).c_str(), prefix) == 0;
}

// Lowers ASCII letters only, so that names equal to CompareIgnoreCase also give the same key in a
// set.
std::string Folded(const CStdStr& name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// The section's entries in order, copied so that the model may change while they are used.
std::vector<std::pair<CStdStr, CStdStr>> Entries(IniSection& section) {
    std::vector<std::pair<CStdStr, CStdStr>> entries;
    CStdStr name;
    CStdStr value;
    // First is false for a section without entries; after that the loop ends when GetCurrentValue
    // finds nothing more. The walk moves the section's own cursor, which is another reason to
    // finish it before the caller touches the section.
    for (bool more = section.First(); more && section.GetCurrentValue(name, value);
         section.Next()) {
        entries.emplace_back(name, value);
    }
    return entries;
}

PathObject DefaultPath() {
    PathObject path;
    path.SetDir(SystemPath(SystemPath::kSystemFolder).GetDir());
    path.SetName("Vntfiles.log");
    return path;
}

}  // namespace

OldUnstLog::OldUnstLog(const PathObject& path) : IniFile(false), path_(path) {}

OldUnstLog::OldUnstLog() : OldUnstLog(DefaultPath()) {}

OldUnstLog::~OldUnstLog() = default;

// Puts the installer's name in place of the first "%s": with ProdA, "Tools_Files,%s" becomes
// "Tools_Files,ProdA". Text without the mark comes back unchanged.
CStdStr OldUnstLog::fill(const char* text) const {
    CStdStr filled(text);
    const int at = filled.Find("%s");
    if (at >= 0) {
        filled.replace(static_cast<size_t>(at), 2, installer_);
    }
    return filled;
}

// Each subkey becomes a section and its string values become entries. The result is true even when
// something failed; failures are told through registryIncomplete_ instead.
bool OldUnstLog::ReadFromRegistry() {
    platform::RegKey key = platform::kNullRegKey;
    uint32_t result =
        platform::OpenRegKey(platform::kHKeyLocalMachine, kRegistryKey, platform::kKeyRead, &key);
    // A missing key is the usual case of a machine without an old log and is no failure.
    if (result != platform::kErrorSuccess) {
        // A key that exists but cannot be opened is kept by RemoveOldLog.
        registryIncomplete_ = result != platform::kErrorFileNotFound;
        return true;
    }
    platform::RegKeyInfo info;
    platform::QueryRegKeyInfo(key, &info);
    // The reported length leaves out the terminating NUL, hence the 1.
    std::vector<char> name(info.maxSubKeyLength + 1);
    for (uint32_t index = 0;; ++index) {
        // Set again on each turn, as the call replaces the buffer's size with the length of the
        // name it found.
        uint32_t size = static_cast<uint32_t>(name.size());
        result = platform::EnumRegKey(key, index, name.data(), &size);
        if (result == platform::kErrorMoreData) {
            // A subkey added since the key information was read: size the buffer again.
            platform::QueryRegKeyInfo(key, &info);
            name.resize(std::max<size_t>(name.size() * 2, info.maxSubKeyLength + 1));
            size = static_cast<uint32_t>(name.size());
            result = platform::EnumRegKey(key, index, name.data(), &size);
        }
        if (result == platform::kErrorNoMoreItems) {
            break;
        }
        if (result != platform::kErrorSuccess) {
            GetDebugLog() << "OldUnstLog::ReadFromRegistry: enumeration of subkey " << index
                          << " failed with code " << result << std::endl;
            registryIncomplete_ = true;
            // A failed enumeration ends the loop, since later indexes might fail as well and the
            // end would never be reported. A subkey that merely cannot be opened is passed over
            // below, and the rest are still read.
            break;
        }
        const CStdStr subName(std::string_view(name.data(), size));
        platform::RegKey subKey = platform::kNullRegKey;
        result = platform::OpenRegKey(key, subName, platform::kKeyRead, &subKey);
        if (result != platform::kErrorSuccess) {
            GetDebugLog() << "OldUnstLog::ReadFromRegistry: RegOpenKeyEx of subkey " << subName
                          << " failed with code " << result << std::endl;
            registryIncomplete_ = true;
            continue;
        }
        // The name is mapped before the section is looked up, so subkeys with an old and a new
        // name for the same thing meet in one section.
        CStdStr sectionName(subName);
        MapSectionName(sectionName);
        ReadRegistryValues(GetOrCreateSection(sectionName), subKey);
        platform::CloseRegKey(subKey);
    }
    platform::CloseRegKey(key);
    return true;
}

bool OldUnstLog::ReadRegistryValues(IniSection* section, platform::RegKey key) {
    if (section == nullptr || key == platform::kNullRegKey) {
        return false;
    }
    platform::RegKeyInfo info;
    platform::QueryRegKeyInfo(key, &info);
    std::vector<char> name(info.maxValueNameLength + 1);
    // At least one byte, so that there is a buffer to pass even when every value is empty.
    std::vector<uint8_t> data(std::max<uint32_t>(info.maxValueLength, 1));
    for (uint32_t index = 0;; ++index) {
        uint32_t nameSize = static_cast<uint32_t>(name.size());
        uint32_t dataSize = static_cast<uint32_t>(data.size());
        uint32_t type = platform::kRegNone;
        uint32_t result = platform::EnumRegValue(key, index, name.data(), &nameSize, &type,
                                                 data.data(), &dataSize);
        if (result == platform::kErrorMoreData) {
            // The value changed since the key information was read: size the buffers again.
            platform::QueryRegKeyInfo(key, &info);
            name.resize(std::max<size_t>(name.size() * 2, info.maxValueNameLength + 1));
            // dataSize now holds the size that the failed call asked for, so it counts as a lower
            // bound too.
            data.resize(std::max<size_t>({data.size() * 2, info.maxValueLength, dataSize}));
            nameSize = static_cast<uint32_t>(name.size());
            dataSize = static_cast<uint32_t>(data.size());
            result = platform::EnumRegValue(key, index, name.data(), &nameSize, &type, data.data(),
                                            &dataSize);
        }
        if (result == platform::kErrorNoMoreItems) {
            break;
        }
        if (result != platform::kErrorSuccess) {
            GetDebugLog() << "OldUnstLog::ReadRegistryValues: value " << index << " of "
                          << section->GetName() << " could not be read (error code: " << result
                          << ")" << std::endl;
            registryIncomplete_ = true;
            // An unreadable value among the known ones is skipped, but a failure past their number
            // stops the loop, which might otherwise never end. With 3 values, a failure at index 1
            // goes on to 2, and one at index 3 stops.
            if (index >= info.values) {
                break;
            }
            continue;
        }
        CStdStr valueName(std::string_view(name.data(), nameSize));
        valueName.TrimLeft();
        valueName.TrimRight();
        // The key's unnamed default value and values of other types are left out. They do not set
        // registryIncomplete_, so they do not keep RemoveOldLog from deleting the key.
        if (valueName.empty() || type != platform::kRegSz) {
            continue;
        }
        const char* text = reinterpret_cast<const char*>(data.data());
        // Registry text may come with or without its terminating NUL: "abc" is read from 4 bytes
        // or from 3. The limit also keeps out bytes that a longer value left in the shared buffer.
        section->SetValue(valueName, CStdStr(std::string_view(text, strnlen(text, dataSize))));
    }
    return true;
}

void OldUnstLog::readOwnFile() {
    if (!path_.HasName()) {
        return;
    }
    const CStdStr full = path_.GetFullPath();
    const uint32_t code = UninstallLog::probeFile(full);
    // No file means nothing to take over, and fileUnreadable_ stays as it was.
    if (code == platform::kErrorFileNotFound || code == platform::kErrorPathNotFound) {
        return;
    }
    // Read tells only success or failure, so when the probe had succeeded the message gives access
    // denied as the code.
    if (code != platform::kErrorSuccess || !Read(full)) {
        GetDebugLog() << "OldUnstLog::ReadFile: could not read " << full << " (error code: "
                      << (code != platform::kErrorSuccess ? code : platform::kErrorAccessDenied)
                      << ")" << std::endl;
        fileUnreadable_ = true;
    }
}

// The entries are prepared once, after both sources are in, so that a move can find its entry
// whichever source it came from.
void OldUnstLog::ReadRegistryAndFile() {
    ReadFromRegistry();
    readOwnFile();
    PrepareEntries();
}

void OldUnstLog::ReadFile() {
    readOwnFile();
    PrepareEntries();
}

// Two steps: an exact match replaces the old name, then the resulting name gets the installer's
// suffix if it starts with a listed prefix. Both tables end with an empty string. convert calls
// this again for names mapped while reading; a suffix is not doubled, because AddInstallerSuffix
// leaves a name with a comma alone.
void OldUnstLog::MapSectionName(CStdStr& name) const {
    for (const auto* row = OldUnstLogTables::kOldSectionMap; row->oldName[0] != '\0'; ++row) {
        if (EqualIgnoreCase(name, row->oldName)) {
            name = row->newName;
            break;
        }
    }
    for (const char* const* prefix = OldUnstLogTables::kInstallerComponentPrefixes;
         (*prefix)[0] != '\0'; ++prefix) {
        if (StartsWith(name, *prefix)) {
            AddInstallerSuffix(name);
            break;
        }
    }
}

void OldUnstLog::AddInstallerSuffix(CStdStr& name) const {
    if (name.Find(',') < 0 && !installer_.empty()) {
        name += ",";
        name += installer_;
    }
}

// The order of the steps matters: single entries move first, then shared components are marked on
// the names that result, and only then are the start menu and scheduler groups emptied and
// removed.
void OldUnstLog::PrepareEntries() {
    // Entry moves.
    const auto& tools = OldUnstLogTables::kToolsGroupRow;
    for (const auto* row = OldUnstLogTables::kOldEntryMoves; row->oldSection[0] != '\0'; ++row) {
        const CStdStr oldSection = fill(row->oldSection);
        const CStdStr oldKey = fill(row->oldKey);
        const CStdStr newSection = fill(row->newSection);
        const CStdStr newKey = fill(row->newKey);
        IniSection* section = GetSection(oldSection);
        CStdStr value;
        if (section == nullptr || !section->GetValue(oldKey, value)) {
            continue;
        }
        // A row without a new section drops the entry together with the section that the entry
        // names.
        if (newSection.empty()) {
            section->RemoveValue(oldKey);
            RemoveSection(oldKey);
            continue;
        }
        SetValue(newSection, newKey, value);
        // When the target is the same section and the keys differ at most in case, the value was
        // just set on this very entry, and removing the old key would lose it.
        if (GetSection(newSection) != section ||
            CompareIgnoreCase(oldKey.c_str(), newKey.c_str()) != 0) {
            section->RemoveValue(oldKey);
        }
        // Anything moved into this section also has the section entered in its group, so that the
        // group lists it.
        if (EqualIgnoreCase(newSection, tools.section)) {
            SetValue(tools.group, tools.section, tools.value);
        }
    }

    MarkShared("Install");

    if (IniSection* start = GetSection(OldUnstLogTables::kStartMenuGroup)) {
        for (const auto* row = OldUnstLogTables::kOldShortcutMap; row->name[0] != '\0'; ++row) {
            CStdStr path;
            // Here the old entry's value is a path; the path becomes the new entry's name and the
            // row's kind its value. The entry leaves the section even when its path is empty, so
            // that the loop over the rest does not meet it.
            if (start->GetValue(row->name, path)) {
                start->RemoveValue(row->name);
            }
            if (!path.empty()) {
                SetValue(fill(row->section), path, row->kind);
            }
        }
        CStdStr group;
        // This entry names the base group and is no shortcut, so it is taken out before the
        // remaining entries are copied as shortcuts.
        if (start->GetValue("vantrel", group)) {
            SetValue("Uninstaller_Special," + installer_, "BaseGroup", group);
            start->RemoveValue("vantrel");
        }
        for (const auto& [name, value] : Entries(*start)) {
            if (!value.empty()) {
                SetValue("Uninstaller_Start," + installer_, name, value);
            }
        }
        // By now every entry with a value has been copied elsewhere, and only empty ones go with
        // the section.
        RemoveSection(OldUnstLogTables::kStartMenuGroup);
    }

    if (IniSection* scheduler = GetSection(OldUnstLogTables::kSchedulerGroup)) {
        for (const auto* row = OldUnstLogTables::kSchedulerKeyMap; row->oldKey[0] != '\0'; ++row) {
            CStdStr value;
            // Only the mapped keys are carried over; whatever else the group holds is dropped with
            // it.
            if (scheduler->GetValue(row->oldKey, value)) {
                scheduler->RemoveValue(row->oldKey);
            }
            if (!value.empty()) {
                SetValue("Scheduler_Special", row->newKey, value);
            }
        }
        RemoveSection(OldUnstLogTables::kSchedulerGroup);
    }

    for (const char* const* name = OldUnstLogTables::kOldStartSections; (*name)[0] != '\0';
         ++name) {
        IniSection* section = GetSection(*name);
        if (section == nullptr) {
            continue;
        }
        for (const auto& [entry, value] : Entries(*section)) {
            // atoi reads the leading number: "2" is removed, while "20" and text without a number,
            // which gives 0, stay.
            if (std::atoi(value.c_str()) == 2) {
                section->RemoveValue(entry);
            }
        }
    }
}

void OldUnstLog::MarkShared(const CStdStr& group) {
    std::unordered_set<std::string> visited;
    markShared(group, visited);
}

// Follows the components from group to group. With Tools=1 in the group, Tools_Special gets Shared
// and InstalledBy, and the section Tools, if there is one, is searched in turn. The set of visited
// names ends the recursion when groups name each other.
void OldUnstLog::markShared(const CStdStr& group, std::unordered_set<std::string>& visited) {
    if (!visited.insert(Folded(group)).second) {
        return;
    }
    IniSection* section = GetSection(group);
    if (section == nullptr) {
        return;
    }
    for (const auto& [name, value] : Entries(*section)) {
        // A name with a comma already belongs to one installer, so it is not marked; a value other
        // than exactly "1" is passed over too.
        if (name.Find(',') >= 0 || value != "1") {
            continue;
        }
        const CStdStr special = name + "_Special";
        SetValue(special, "Shared", "1");
        SetValue(special, "InstalledBy", installer_);
        markShared(name, visited);
    }
}

void OldUnstLog::ConvertInto(UninstallLog& log) {
    const auto& sections = GetSections();
    // Goes by index and asks for the size on each turn, as convert may rename a section of this
    // list.
    for (size_t i = 0; i < sections.size(); ++i) {
        convert(*sections[i], log);
    }
}

void OldUnstLog::convert(IniSection& section, UninstallLog& log) {
    const CStdStr oldName = section.GetName();
    CStdStr name(oldName);
    MapSectionName(name);
    if (CompareIgnoreCase(name.c_str(), oldName.c_str()) != 0) {
        // Refused when a section of the new name exists already; the name only serves the
        // merge below.
        RenameSection(oldName, name);
    }
    // Compared after the mapping, so a list kept under an old name is caught too. Other sections
    // merge whole, while this one is split by host.
    if (!EqualIgnoreCase(name, "DriverList_Special")) {
        if (IniSection* target = log.GetOrCreateSection(name)) {
            target->Merge(section, false);
        }
        return;
    }
    // Each entry is a driver with its host as value, and each host gets a list of its own:
    // x.inf=Generic becomes x.inf=1 in "DriverList_Special,OEM_HostCD". Changing host alters only
    // the copy.
    for (auto& [driver, host] : Entries(section)) {
        if (EqualIgnoreCase(host, "Generic")) {
            host = "OEM";
        }
        const CStdStr listName = "DriverList_Special," + host + "_HostCD";
        IniSection* list = log.GetOrCreateSection(listName);
        if (list == nullptr) {
            GetDebugLog() << "OldUnstLog::convert: could not create or find section: " << listName
                          << std::endl;
            continue;
        }
        list->SetValue(driver, "1");
    }
}

// Call this after ConvertInto and the saving of its log, since the entries cannot be read from
// here again. The two sources are judged apart: an unreadable file does not keep the registry key,
// nor the other way round.
void OldUnstLog::RemoveOldLog() {
    if (registryIncomplete_) {
        GetDebugLog() << "OldUnstLog::RemoveOldLog: keeping HKLM\\" << kRegistryKey
                      << ": not all of it could be read" << std::endl;
    } else {
        Registry registry;
        registry.DeleteKey("HKLM", kRegistryKey);
    }
    if (fileUnreadable_) {
        GetDebugLog() << "OldUnstLog::RemoveOldLog: keeping " << path_.GetFullPath()
                      << ": it could not be read" << std::endl;
    } else {
        FileOp::Remove(path_, 0);
    }
}
