/*
 * Keeps the services of one machine in two stores that behave differently. Configuration goes
 * straight to and from registry keys on each call, while run states and scripts are read into a
 * map by the constructor, changed there and written back by Commit. No timer or thread drives a
 * service from pending to its final state: Resolve compares the clock with the recorded tick
 * whenever states are loaded, asked for or set. The folder lock taken at construction spans the
 * whole read, change and write sequence, so callers test Ok() before anything else.
 */
#include "platform/ServiceDatabase.h"

#include <sstream>
#include <system_error>

#include "platform/AsciiText.h"
#include "platform/Clock.h"
#include "platform/ConfigKey.h"
#include "platform/LastError.h"
#include "platform/MachineImage.h"
#include "platform/StateFile.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kFolder[] = "scm";
constexpr const char* kServicesKey = kServicesKeyPath;

// Opens (or creates) the Services key of the computer.
uint32_t OpenServicesKey(const std::string& computer, uint32_t access, bool create,
                         ConfigKey* key) {
    // Create is the one caller that asks for creation. The others get an error for a machine
    // without the key, and Find reads kErrorFileNotFound as "no such service".
    return create ? key->CreateMachinePath(computer, kServicesKey, access)
                  : key->OpenMachinePath(computer, kServicesKey, access);
}

// Reads a service's key; false when it is no service (no "Type" value).
bool ReadConfig(const ConfigKey& services, const std::string& name, ServiceConfig* config) {
    ConfigKey key;
    if (key.Open(services, name, kKeyRead) != kErrorSuccess) {
        return false;
    }
    // Filled in a local and moved out only at the end, so a false return leaves the caller's
    // config untouched.
    ServiceConfig read;
    if (!key.ReadDword("Type", &read.type)) {
        return false;
    }
    read.name = name;
    // The results of these reads are ignored on purpose of the rule above: once "Type" is there, a
    // missing value does not stop the key from being a service.
    key.ReadDword("Start", &read.start);
    key.ReadDword("ErrorControl", &read.errorControl);
    read.displayName = key.ReadText("DisplayName");
    if (read.displayName.empty()) {
        read.displayName = name;
    }
    read.imagePath = key.ReadText("ImagePath");
    read.group = key.ReadText("Group");
    read.objectName = key.ReadText("ObjectName");
    read.dependencies = key.ReadMultiText("DependOnService");
    uint32_t deleteFlag = 0;
    // A "DeleteFlag" that is present but 0 does not count as marked.
    read.deleteFlag = key.ReadDword("DeleteFlag", &deleteFlag) && deleteFlag != 0;
    *config = std::move(read);
    return true;
}

// The two states that time alone can end; Resolve leaves any other state as it is.
bool IsPending(uint32_t state) {
    return state == kServiceStartPending || state == kServiceStopPending;
}

}  // namespace

ServiceDatabase::ServiceDatabase(fs::path root, std::string computerName)
    : root_(std::move(root)),
      computerName_(std::move(computerName)),
      lock_(root_ / kFolder / "lock") {
    // Returning before Load leaves loaded_ false and the map empty.
    if (!lock_.Ok()) {
        SetLastError(kErrorRpcServerUnavailable);
        return;
    }
    std::error_code error;
    // The error code is only there to keep the call from throwing; a failure here does not make
    // Ok() false.
    fs::create_directories(root_ / kFolder / "handles", error);
    loaded_ = Load();
    if (!loaded_) {
        SetLastError(kErrorInternalError);
    }
}

std::string ServiceDatabase::Fold(std::string_view name) {
    return AsciiUpper(name);
}

// Clearing first lets Commit use this same method to throw away changes that could not be written.
// If the file cannot be read, the map stays empty.
bool ServiceDatabase::Load() {
    records_.clear();
    std::string text;
    if (!StateFile::Load(root_ / kFolder / "state", &text)) {
        return false;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        // The part before the tab is the map key and is taken as it stands, so it must already be
        // folded or FindRecord will not match it.
        if (tab == std::string::npos || tab == 0) {
            continue;
        }
        std::istringstream fields(line.substr(tab + 1));
        Record record;
        ServiceBehaviour& b = record.behaviour;
        // All eight numbers must parse. A line that falls short is skipped, its service falls back
        // to the start type in State, and the next written state file no longer has the line.
        if (!(fields >> record.state >> record.since >> b.startMs >> b.stopMs >> b.waitHint >>
              b.checkPointMs >> b.startError >> b.stopError)) {
            continue;
        }
        Resolve(&record);
        records_[line.substr(0, tab)] = record;
    }
    return true;
}

// The field order must stay the same as the extraction order in Load, since the fields carry no
// names. The map is sorted, so equal records give equal text.
std::string ServiceDatabase::Text() const {
    std::ostringstream out;
    for (const auto& [name, record] : records_) {
        const ServiceBehaviour& b = record.behaviour;
        out << name << '\t' << record.state << ' ' << record.since << ' ' << b.startMs << ' '
            << b.stopMs << ' ' << b.waitHint << ' ' << b.checkPointMs << ' ' << b.startError << ' '
            << b.stopError << '\n';
    }
    return out.str();
}

uint32_t ServiceDatabase::Commit() {
    return StateFile::Commit(
        root_ / kFolder / "state", &changed_, [this] { return Text(); }, [this] { Load(); });
}

// The pointer stays good while other records are added, but not after an erase of this one or a
// reload by Commit.
ServiceDatabase::Record* ServiceDatabase::FindRecord(const std::string& name) {
    auto it = records_.find(Fold(name));
    return it == records_.end() ? nullptr : &it->second;
}

uint32_t ServiceDatabase::Find(std::string_view name, ServiceConfig* config) const {
    ConfigKey services;
    const uint32_t error = OpenServicesKey(computerName_, kKeyRead, false, &services);
    if (error == kErrorFileNotFound) {
        return kErrorServiceDoesNotExist;
    }
    if (error != kErrorSuccess) {
        return error;
    }
    // The key's own name (its case as created) comes from the enumeration.
    const std::string folded = Fold(name);
    // Names are compared folded, so "spooler" finds a key created as "Spooler", and config->name
    // then carries the registry's spelling.
    for (const std::string& keyName : services.SubKeyNames()) {
        if (Fold(keyName) == folded) {
            return ReadConfig(services, keyName, config) ? kErrorSuccess
                                                         : kErrorServiceDoesNotExist;
        }
    }
    return kErrorServiceDoesNotExist;
}

std::vector<ServiceConfig> ServiceDatabase::All() const {
    std::vector<ServiceConfig> all;
    ConfigKey services;
    // A key that cannot be opened gives an empty list, which callers cannot tell from a machine
    // without services.
    if (OpenServicesKey(computerName_, kKeyRead, false, &services) != kErrorSuccess) {
        return all;
    }
    for (const std::string& keyName : services.SubKeyNames()) {
        ServiceConfig config;
        if (ReadConfig(services, keyName, &config)) {
            all.push_back(std::move(config));
        }
    }
    return all;
}

uint32_t ServiceDatabase::Create(const ServiceConfig& config) {
    ConfigKey services;
    uint32_t error = OpenServicesKey(computerName_, kKeyAllAccess, true, &services);
    if (error != kErrorSuccess) {
        return error;
    }
    ConfigKey key;
    error = key.Create(services, config.name, kKeyAllAccess);
    if (error != kErrorSuccess) {
        return error;
    }
    // Every write in the braced list is carried out, in this order, before FirstError looks at the
    // codes, so a failing write does not hold back the later ones. Empty group, dependencies and
    // account are left out rather than written as empty values.
    return FirstError({
        key.WriteDword("Type", config.type),
        key.WriteDword("Start", config.start),
        key.WriteDword("ErrorControl", config.errorControl),
        key.WriteText("ImagePath", config.imagePath, kRegExpandSz),
        key.WriteText("DisplayName", config.displayName),
        config.group.empty() ? kErrorSuccess : key.WriteText("Group", config.group),
        config.dependencies.empty() ? kErrorSuccess
                                    : key.WriteMultiText("DependOnService", config.dependencies),
        config.objectName.empty() ? kErrorSuccess : key.WriteText("ObjectName", config.objectName),
    });
}

// The registry's code is passed on unchanged, without the translation to kErrorServiceDoesNotExist
// that Find makes.
uint32_t ServiceDatabase::OpenServiceKey(const std::string& name, ConfigKey* key) const {
    ConfigKey services;
    const uint32_t error = OpenServicesKey(computerName_, kKeyRead, false, &services);
    if (error != kErrorSuccess) {
        return error;
    }
    return key->Open(services, name, kKeyAllAccess);
}

uint32_t ServiceDatabase::SetDescription(const std::string& name, std::string_view description) {
    ConfigKey key;
    uint32_t error = OpenServiceKey(name, &key);
    if (error != kErrorSuccess) {
        return error;
    }
    if (description.empty()) {
        // Removing a description that was never set counts as success.
        error = DeleteRegValue(key.Get(), "Description");
        return error == kErrorFileNotFound ? kErrorSuccess : error;
    }
    return key.WriteText("Description", std::string(description));
}

// Goes to the registry at once and needs no Commit. The key itself stays until RemoveIfUnused
// finds the service free.
uint32_t ServiceDatabase::MarkForDeletion(const std::string& name) {
    ConfigKey key;
    const uint32_t error = OpenServiceKey(name, &key);
    return error != kErrorSuccess ? error : key.WriteDword("DeleteFlag", 1);
}

uint32_t ServiceDatabase::Delete(const std::string& name) {
    ConfigKey services;
    const uint32_t error = OpenServicesKey(computerName_, kKeyAllAccess, false, &services);
    return error != kErrorSuccess ? error : services.DeleteTree(name);
}

// State is asked rather than the raw record, so a stop whose time has run out already counts as
// stopped.
bool ServiceDatabase::RemoveIfUnused(const ServiceConfig& config) {
    if (!config.deleteFlag || State(config) != kServiceStopped) {
        return false;
    }
    const fs::path handleLock = HandleLockPath(config.name);
    {
        // Every open handle holds the file shared: an exclusive lock is only granted when none
        // does.
        FolderLock unused(handleLock, FolderLock::Mode::kExclusiveIfFree);
        // The key is deleted while the exclusive lock is held, so no handle can take its shared
        // lock meanwhile. If either step fails, the service stays marked and a later call can try
        // again.
        if (!unused.Ok() || Delete(config.name) != kErrorSuccess) {
            return false;
        }
    }
    std::error_code error;
    // Done after the block so that the lock is released before its file is removed.
    fs::remove(handleLock, error);
    // A service without a record leaves nothing to write. Erasing the record drops its script too,
    // so a later service of the same name starts with defaults.
    if (records_.erase(Fold(config.name)) != 0) {
        changed_ = true;
        Commit();
    }
    return true;
}

void ServiceDatabase::Resolve(Record* record) {
    if (!IsPending(record->state)) {
        return;
    }
    const uint32_t duration = record->state == kServiceStartPending ? record->behaviour.startMs
                                                                    : record->behaviour.stopMs;
    if (duration == kServiceNeverEnds) {
        return;
    }
    const uint64_t now = Clock::TickCount();
    // If the tick count is below the recorded one, for example after a restart of the clock, the
    // unsigned difference would wrap to a huge value and end the state at once; it counts as 0
    // instead.
    const uint64_t elapsed = now > record->since ? now - record->since : 0;
    if (elapsed >= duration) {
        record->state = record->state == kServiceStartPending ? kServiceRunning : kServiceStopped;
        // The new state dates from when the old one ran out, not from this call. Pending since
        // 10000 with startMs 3000, looked at on tick 13500: elapsed is 3500, so it is running
        // since 13000.
        record->since = record->since + duration;
    }
}

uint32_t ServiceDatabase::State(const ServiceConfig& config) {
    Record* record = FindRecord(config.name);
    // State 0 belongs to a record that SetBehaviour made for its script alone. Such a service,
    // like one without a record, is judged by its start type: running if it starts at boot or
    // automatically, else stopped.
    if (record != nullptr && record->state != 0) {
        Resolve(record);
        return record->state;
    }
    return config.start <= kServiceAutoStart ? kServiceRunning : kServiceStopped;
}

ServiceStatus ServiceDatabase::Status(const ServiceConfig& config) {
    ServiceStatus status;
    status.serviceType = config.type;
    // State comes first because it moves the record on; the record fetched next then agrees with
    // currentState.
    status.currentState = State(config);
    const Record* record = FindRecord(config.name);
    const ServiceBehaviour behaviour = record != nullptr ? record->behaviour : ServiceBehaviour{};
    if (status.currentState == kServiceRunning && behaviour.stopError == 0) {
        status.controlsAccepted = kServiceAcceptStop;
    }
    if (record != nullptr && IsPending(status.currentState)) {
        const uint64_t now = Clock::TickCount();
        const uint64_t elapsed = now > record->since ? now - record->since : 0;
        status.waitHint = behaviour.waitHint;
        // Counts from 1 and grows with time: checkPointMs 500 after 1200 ms gives 1 + 2 = 3. An
        // interval of 0 would divide by zero, so it leaves the value at 1.
        status.checkPoint = 1 + (behaviour.checkPointMs != 0
                                     ? static_cast<uint32_t>(elapsed / behaviour.checkPointMs)
                                     : 0);
    }
    return status;
}

void ServiceDatabase::SetState(const std::string& name, uint32_t state) {
    // Makes a record when there is none, and keeps the script of one that exists.
    Record& record = records_[Fold(name)];
    record.state = state;
    record.since = Clock::TickCount();
    changed_ = true;
    // A scripted duration of 0 ends a pending state right here, so the service never shows as
    // pending.
    Resolve(&record);
}

ServiceBehaviour ServiceDatabase::Behaviour(const std::string& name) const {
    auto it = records_.find(Fold(name));
    return it == records_.end() ? ServiceBehaviour{} : it->second.behaviour;
}

void ServiceDatabase::SetBehaviour(const std::string& name, const ServiceBehaviour& behaviour) {
    // State and tick are kept, so a service that is pending right now is measured against the new
    // durations.
    records_[Fold(name)].behaviour = behaviour;
    changed_ = true;
}

fs::path ServiceDatabase::HandleLockPath(const std::string& name) const {
    // Folding gives all spellings of a name the same lock file, which the deletion check relies
    // on.
    return root_ / kFolder / "handles" / Fold(name);
}

}  // namespace platform
