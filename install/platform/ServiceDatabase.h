// The service database of one machine folder, for the length of one operation of the service
// control manager (ServiceManager.h).
//
// Configuration lives in the machine's registry under HKLM\SYSTEM\CurrentControlSet\Services, as
// Windows keeps it. Run state and scripted behaviour live in the machine folder:
//
//   scm/lock          taken with flock (exclusively) for the life of a ServiceDatabase
//   scm/state         one line per service with a recorded state or a script:
//                     "<NAME>\t<state> <since> <startMs> <stopMs> <waitHint> <checkPointMs>
//                     <startError> <stopError>", the name folded to upper case; state 0 means
//                     "not recorded" (the start-up state applies)
//   scm/handles/NAME  one file per service; each open service handle holds a shared flock on it,
//                     so that a deletion can tell whether any process still has the service open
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
    // the folder cannot be used.
    ServiceDatabase(std::filesystem::path root, std::string computerName);
    // Writes the run states when they changed, then releases the lock.
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    bool Ok() const { return lock_.Ok(); }

    // The service's configuration: 0, 1060 when there is no such service, or a registry error.
    uint32_t Find(std::string_view name, ServiceConfig* config) const;
    // Every service, in registry order.
    std::vector<ServiceConfig> All() const;
    // Writes a new service's key. 0 or the registry's error.
    uint32_t Create(const ServiceConfig& config);
    // Adds the services of a Windows installation that are missing (the RPC service and the
    // print spooler, both started automatically). A new machine gets them on first use.
    uint32_t SeedDefaults();
    // Sets (a non-empty text) or removes (an empty one) the "Description" value.
    uint32_t SetDescription(const std::string& name, std::string_view description);
    // Sets "DeleteFlag".
    uint32_t MarkForDeletion(const std::string& name);
    // Removes a service marked for deletion when it is stopped and no handle is open to it.
    // True when it was removed.
    bool RemoveIfUnused(const ServiceConfig& config);

    // The service's state now (0 is never returned), its pending state moved on by the clock.
    uint32_t State(const ServiceConfig& config);
    // The status as QueryServiceStatus reports it now.
    ServiceStatus Status(const ServiceConfig& config);
    // Enters a state now (a pending state starts its timing at the current tick).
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

    void Load();
    void Save();
    // Opens the service's key with every right.
    uint32_t OpenServiceKey(const std::string& name, ConfigKey* key) const;
    Record* FindRecord(const std::string& name);
    // Moves a pending state on when its time is up.
    void Resolve(Record* record);

    std::filesystem::path root_;
    std::string computerName_;
    FolderLock lock_;
    bool changed_ = false;
    std::map<std::string, Record> records_;  // by folded name
};

}  // namespace platform
