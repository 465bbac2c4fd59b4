// The service database of one machine folder, for the length of one operation of the service
// control manager (ServiceManager.h).
//
// Configuration lives in the machine's registry under HKLM\SYSTEM\CurrentControlSet\Services, as
// Windows keeps it. Run state and scripted behaviour live in the machine folder:
//
//   scm/lock          a FolderLock held (exclusively) for the life of a ServiceDatabase
//   scm/state         a StateFile, one line per service with a recorded state or a script:
//                     "<NAME>\t<state> <since> <startMs> <stopMs> <waitHint> <checkPointMs>
//                     <startError> <stopError>", the name folded to upper case; state 0 means
//                     "not recorded" (the start-up state applies)
//   scm/handles/NAME  one file per service; each open service handle holds a shared FolderLock on
//                     it, so that a deletion can tell whether any process still has the service
//                     open
//
// A change of the run states is made in memory and written by Commit, which each changing
// operation calls before it reports success: a failed Commit leaves the file and the states in
// memory as they were.
//
// Not thread-safe; one object per operation. Objects must not be nested on one thread (the lock
// is not re-entrant).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ConfigKey.h"
#include "platform/FolderLock.h"
#include "platform/KillSwitch.h"
#include "platform/ServiceManager.h"

namespace platform {

struct ServiceConfig {
    std::string name;  // as the registry key is named
    std::string displayName;
    uint32_t type = 0;
    uint32_t start = kServiceDemandStart;
    uint32_t errorControl = kServiceErrorNormal;
    std::string imagePath;
    std::string group;
    std::string objectName;
    std::vector<std::string> dependencies;
    bool deleteFlag = false;
};

class ServiceDatabase {
  public:
    // Locks the database of the machine folder `root`, whose registry is that of `computerName`
    // (empty: the local machine), and reads the run states. Ok() is false (last error 1722) when
    // the folder cannot be used, or the states cannot be read (1359).
    ServiceDatabase(std::filesystem::path root, std::string computerName);
    // Releases the lock; changes not committed are dropped.
    ~ServiceDatabase() = default;
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    bool Ok() const { return lock_.Ok() && loaded_; }

    // Writes the run states when they changed: 0, or the StateFile's code (112, 1359), and then
    // the states are read again as the file still holds them.
    uint32_t Commit();

    // The service's configuration: 0, 1060 when there is no such service, or a registry error.
    uint32_t Find(std::string_view name, ServiceConfig* config) const;
    // Every service, in registry order.
    std::vector<ServiceConfig> All() const;
    // Writes a new service's key. 0 or the registry's error.
    uint32_t Create(const ServiceConfig& config);
    // Sets (a non-empty text) or removes (an empty one) the "Description" value.
    uint32_t SetDescription(const std::string& name, std::string_view description);
    // Sets "DeleteFlag".
    uint32_t MarkForDeletion(const std::string& name);
    // Removes a service's key with everything below it.
    uint32_t Delete(const std::string& name);
    // Removes a service marked for deletion when it is stopped and no handle is open to it, and
    // commits the removal of its run state. True when it was removed. NOTE: a failed commit
    // leaves the removed service's run state (and its script) in the file.
    bool RemoveIfUnused(const ServiceConfig& config);

    // The service's state now (0 is never returned), its pending state moved on by the clock.
    uint32_t State(const ServiceConfig& config);
    // The status as QueryServiceStatus reports it now.
    ServiceStatus Status(const ServiceConfig& config);
    // Enters a state now (a pending state starts its timing at the current tick); see Commit.
    void SetState(const std::string& name, uint32_t state);
    ServiceBehaviour Behaviour(const std::string& name) const;
    void SetBehaviour(const std::string& name, const ServiceBehaviour& behaviour);

    // The lock file that every open handle of the service holds shared.
    std::filesystem::path HandleLockPath(const std::string& name) const;

    // ASCII upper-case fold of a service name: the key of the run states.
    static std::string Fold(std::string_view name);

  private:
    struct Record {
        uint32_t state = 0;
        uint64_t since = 0;
        ServiceBehaviour behaviour;
    };

    // Reads the run states and moves every pending state on; false when the file is unreadable.
    bool Load();
    // The state file's text of the state in memory.
    std::string Text() const;
    // Opens the service's key with every right.
    uint32_t OpenServiceKey(const std::string& name, ConfigKey* key) const;
    Record* FindRecord(const std::string& name);
    // Moves a pending state on when its time is up. A state moved on follows from the record, so
    // it is written with the next change, not on its own.
    static void Resolve(Record* record);

    // The operation's changes count as one change of the machine (KillSwitch.h); first, so that
    // it ends last.
    MachineChangeGroup changes_;
    std::filesystem::path root_;
    std::string computerName_;
    FolderLock lock_;
    bool loaded_ = false;
    bool changed_ = false;
    std::map<std::string, Record> records_;  // by folded name
};

}  // namespace platform
