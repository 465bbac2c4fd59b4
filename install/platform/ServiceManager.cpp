#include "platform/ServiceManager.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/Advapi.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/ServiceDatabase.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxServiceNameLength = 256;
// Dependencies deeper than this are taken for a cycle.
constexpr int kMaxDependencyDepth = 32;

struct HandleObject {
    bool isService = false;
    fs::path root;
    std::string computer;  // empty: the local machine
    uint32_t access = 0;
    std::string serviceName;  // as the registry key is named
    int lockFd = -1;          // services: holds the handle lock file shared
};

struct HandleTable {
    std::mutex mutex;
    std::map<ScHandle, std::unique_ptr<HandleObject>> handles;
    ScHandle next = 0x5C000;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

ScHandle AddHandle(std::unique_ptr<HandleObject> object) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const ScHandle handle = table.next;
    table.next += 4;
    table.handles.emplace(handle, std::move(object));
    return handle;
}

// A copy of the handle's object (without its lock); false with 6 when the handle is not open or
// not of the kind asked for.
bool Lookup(ScHandle handle, bool service, HandleObject* out) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.handles.find(handle);
    if (it == table.handles.end() || it->second->isService != service) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    *out = *it->second;
    out->lockFd = -1;
    return true;
}

bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

// Looks the service up in an open database; false with the error set when the database could
// not be opened or has no such service.
bool FindService(ServiceDatabase& db, std::string_view name, ServiceConfig* config) {
    if (!db.Ok()) {
        return false;
    }
    if (const uint32_t error = db.Find(name, config); error != kErrorSuccess) {
        return Fail(error);
    }
    return true;
}

bool HasAccess(const HandleObject& object, uint32_t needed) {
    if ((object.access & needed) != needed) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    return true;
}

// The computer name that ConnectRegistry needs for a machine: empty for the local one.
std::string ComputerOf(Machine& machine) {
    return &machine == &Machine::Local() ? std::string() : machine.Root().filename().string();
}

// Opens the handle lock of a service shared; -1 when it cannot be opened.
int HoldHandleLock(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::flock(fd, LOCK_SH);
    }
    return fd;
}

ScHandle NewServiceHandle(ServiceDatabase& db, const HandleObject& manager, const std::string& name,
                          uint32_t access) {
    auto object = std::make_unique<HandleObject>();
    object->isService = true;
    object->root = manager.root;
    object->computer = manager.computer;
    object->access = access;
    object->serviceName = name;
    object->lockFd = HoldHandleLock(db.HandleLockPath(name));
    return AddHandle(std::move(object));
}

// The services that depend on the service, directly or through others, each before every
// service it depends on; ties in registry order.
std::vector<ServiceConfig> Dependents(const std::vector<ServiceConfig>& all,
                                      const std::string& name) {
    std::set<std::string> found;
    std::vector<std::string> queue = {ServiceDatabase::Fold(name)};
    while (!queue.empty()) {
        const std::string current = queue.back();
        queue.pop_back();
        for (const ServiceConfig& config : all) {
            const std::string folded = ServiceDatabase::Fold(config.name);
            if (found.contains(folded)) {
                continue;
            }
            for (const std::string& dependency : config.dependencies) {
                if (ServiceDatabase::Fold(dependency) == current) {
                    found.insert(folded);
                    queue.push_back(folded);
                    break;
                }
            }
        }
    }
    std::vector<const ServiceConfig*> remaining;
    for (const ServiceConfig& config : all) {
        if (found.contains(ServiceDatabase::Fold(config.name))) {
            remaining.push_back(&config);
        }
    }
    std::vector<ServiceConfig> ordered;
    while (!remaining.empty()) {
        // The first service that no remaining one depends on; a cycle takes the first.
        size_t pick = 0;
        for (size_t i = 0; i < remaining.size(); ++i) {
            const std::string folded = ServiceDatabase::Fold(remaining[i]->name);
            bool needed = false;
            for (const ServiceConfig* other : remaining) {
                for (const std::string& dependency : other->dependencies) {
                    needed = needed || ServiceDatabase::Fold(dependency) == folded;
                }
            }
            if (!needed) {
                pick = i;
                break;
            }
        }
        ordered.push_back(*remaining[pick]);
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return ordered;
}

uint32_t StartOne(ServiceDatabase& db, const ServiceConfig& config, int depth) {
    if (config.deleteFlag) {
        return kErrorServiceMarkedForDelete;
    }
    if (config.start == kServiceDisabled) {
        return kErrorServiceDisabled;
    }
    if (db.State(config) != kServiceStopped) {
        return kErrorServiceAlreadyRunning;
    }
    for (const std::string& name : config.dependencies) {
        ServiceConfig dependency;
        if (db.Find(name, &dependency) != kErrorSuccess) {
            return kErrorServiceDependencyDeleted;
        }
        if (db.State(dependency) != kServiceStopped) {
            continue;
        }
        if (depth >= kMaxDependencyDepth || StartOne(db, dependency, depth + 1) != kErrorSuccess) {
            return kErrorServiceDependencyFail;
        }
    }
    const ServiceBehaviour behaviour = db.Behaviour(config.name);
    if (behaviour.startError != 0) {
        return behaviour.startError;
    }
    db.SetState(config.name, kServiceStartPending);
    return kErrorSuccess;
}

bool ValidServiceType(uint32_t type) {
    switch (type) {
        case kServiceKernelDriver:
        case kServiceFileSystemDriver:
        case kServiceWin32OwnProcess:
        case kServiceWin32ShareProcess:
        case kServiceWin32OwnProcess | kServiceInteractiveProcess:
        case kServiceWin32ShareProcess | kServiceInteractiveProcess:
            return true;
        default:
            return false;
    }
}

bool ValidServiceName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxServiceNameLength &&
           name.find_first_of("/\\") == std::string_view::npos;
}

std::vector<std::string> SplitMultiText(const char* list) {
    std::vector<std::string> texts;
    if (list == nullptr) {
        return texts;
    }
    for (const char* p = list; *p != '\0'; p += texts.back().size() + 1) {
        texts.emplace_back(p);
    }
    return texts;
}

// The ADVAPI32 lookup finds ChangeServiceConfig2 under its export name.
[[maybe_unused]] const bool kRegistered = [] {
    RegisterAdvapiFunction("ChangeServiceConfig2A",
                           reinterpret_cast<ProcAddress>(&ChangeServiceConfig2));
    return true;
}();

}  // namespace

ScHandle OpenSCManager(std::string_view machineName, std::string_view databaseName,
                       uint32_t access) {
    if (!databaseName.empty() && ServiceDatabase::Fold(databaseName) != "SERVICESACTIVE") {
        SetLastError(kErrorDatabaseDoesNotExist);
        return kNullScHandle;
    }
    std::string_view name = machineName;
    if (name.starts_with("\\\\")) {
        name.remove_prefix(2);
    }
    auto object = std::make_unique<HandleObject>();
    object->access = access;
    if (name.empty()) {
        object->root = Machine::Local().Root();
    } else {
        Machine* machine = Machine::Remote(name);
        if (machine == nullptr) {
            SetLastError(kErrorRpcServerUnavailable);
            return kNullScHandle;
        }
        object->root = machine->Root();
        object->computer = std::string(name);
    }
    return AddHandle(std::move(object));
}

ScHandle OpenService(ScHandle manager, std::string_view serviceName, uint32_t access) {
    HandleObject scm;
    if (!Lookup(manager, false, &scm)) {
        return kNullScHandle;
    }
    if (!ValidServiceName(serviceName)) {
        SetLastError(kErrorInvalidName);
        return kNullScHandle;
    }
    ServiceDatabase db(scm.root, scm.computer);
    if (!db.Ok()) {
        return kNullScHandle;
    }
    ServiceConfig config;
    uint32_t error = db.Find(serviceName, &config);
    if (error == kErrorSuccess && db.RemoveIfUnused(config)) {
        error = kErrorServiceDoesNotExist;
    }
    if (error != kErrorSuccess) {
        SetLastError(error);
        return kNullScHandle;
    }
    return NewServiceHandle(db, scm, config.name, access);
}

ScHandle CreateService(ScHandle manager, std::string_view serviceName, std::string_view displayName,
                       uint32_t access, uint32_t serviceType, uint32_t startType,
                       uint32_t errorControl, std::string_view binaryPath,
                       const char* loadOrderGroup, uint32_t* tagId, const char* dependencies,
                       const char* serviceStartName, const char* password) {
    HandleObject scm;
    if (!Lookup(manager, false, &scm)) {
        return kNullScHandle;
    }
    if (!HasAccess(scm, kScManagerCreateService)) {
        return kNullScHandle;
    }
    if (!ValidServiceName(serviceName)) {
        SetLastError(kErrorInvalidName);
        return kNullScHandle;
    }
    const bool driver = (serviceType & (kServiceKernelDriver | kServiceFileSystemDriver)) != 0;
    if (!ValidServiceType(serviceType) || startType > kServiceDisabled ||
        (!driver && startType < kServiceAutoStart) || errorControl > kServiceErrorCritical ||
        binaryPath.empty() || tagId != nullptr) {
        SetLastError(kErrorInvalidParameter);
        return kNullScHandle;
    }
    ServiceDatabase db(scm.root, scm.computer);
    if (!db.Ok()) {
        return kNullScHandle;
    }
    ServiceConfig existing;
    if (db.Find(serviceName, &existing) == kErrorSuccess && !db.RemoveIfUnused(existing)) {
        SetLastError(existing.deleteFlag ? kErrorServiceMarkedForDelete : kErrorServiceExists);
        return kNullScHandle;
    }
    ServiceConfig config;
    config.name = std::string(serviceName);
    config.displayName = displayName.empty() ? config.name : std::string(displayName);
    const std::string foldedDisplay = ServiceDatabase::Fold(config.displayName);
    for (const ServiceConfig& other : db.All()) {
        if (ServiceDatabase::Fold(other.displayName) == foldedDisplay ||
            ServiceDatabase::Fold(other.name) == foldedDisplay) {
            SetLastError(kErrorDuplicateServiceName);
            return kNullScHandle;
        }
    }
    config.type = serviceType;
    config.start = startType;
    config.errorControl = errorControl;
    config.imagePath = std::string(binaryPath);
    config.group = loadOrderGroup != nullptr ? loadOrderGroup : "";
    config.dependencies = SplitMultiText(dependencies);
    if (!driver) {
        config.objectName = serviceStartName != nullptr ? serviceStartName : "LocalSystem";
    }
    if (const uint32_t error = db.Create(config); error != kErrorSuccess) {
        SetLastError(error);
        return kNullScHandle;
    }
    db.SetState(config.name, kServiceStopped);
    return NewServiceHandle(db, scm, config.name, access);
}

bool CloseServiceHandle(ScHandle handle) {
    std::unique_ptr<HandleObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard lock(table.mutex);
        auto it = table.handles.find(handle);
        if (it == table.handles.end()) {
            return Fail(kErrorInvalidHandle);
        }
        object = std::move(it->second);
        table.handles.erase(it);
    }
    if (!object->isService) {
        return true;
    }
    if (object->lockFd >= 0) {
        ::close(object->lockFd);
    }
    ServiceDatabase db(object->root, object->computer);
    ServiceConfig config;
    if (db.Ok() && db.Find(object->serviceName, &config) == kErrorSuccess) {
        db.RemoveIfUnused(config);
    }
    return true;
}

bool QueryServiceStatus(ScHandle service, ServiceStatus* status) {
    HandleObject object;
    if (!Lookup(service, true, &object) || !HasAccess(object, kServiceQueryStatus)) {
        return false;
    }
    if (status == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    ServiceDatabase db(object.root, object.computer);
    ServiceConfig config;
    if (!FindService(db, object.serviceName, &config)) {
        return false;
    }
    *status = db.Status(config);
    return true;
}

bool StartService(ScHandle service, uint32_t argumentCount, const char* const* arguments) {
    HandleObject object;
    if (!Lookup(service, true, &object) || !HasAccess(object, kServiceStart)) {
        return false;
    }
    ServiceDatabase db(object.root, object.computer);
    ServiceConfig config;
    if (!FindService(db, object.serviceName, &config)) {
        return false;
    }
    if (const uint32_t error = StartOne(db, config, 0); error != kErrorSuccess) {
        return Fail(error);
    }
    return true;
}

bool ControlService(ScHandle service, uint32_t control, ServiceStatus* status) {
    HandleObject object;
    if (!Lookup(service, true, &object)) {
        return false;
    }
    uint32_t needed = 0;
    switch (control) {
        case kServiceControlStop:
            needed = kServiceStop;
            break;
        case kServiceControlPause:
        case kServiceControlContinue:
            needed = kServicePauseContinue;
            break;
        case kServiceControlInterrogate:
            needed = kServiceInterrogate;
            break;
        default:
            if (control < 128 || control > 255) {
                return Fail(kErrorInvalidParameter);
            }
            needed = kServiceUserDefinedControl;
            break;
    }
    if (!HasAccess(object, needed)) {
        return false;
    }
    if (status == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    ServiceDatabase db(object.root, object.computer);
    ServiceConfig config;
    if (!FindService(db, object.serviceName, &config)) {
        return false;
    }
    const uint32_t state = db.State(config);
    uint32_t error = kErrorSuccess;
    if (state == kServiceStopped) {
        error = kErrorServiceNotActive;
    } else if (state != kServiceRunning) {
        error = kErrorServiceCannotAcceptCtrl;
    } else if (control == kServiceControlInterrogate) {
        error = kErrorSuccess;
    } else if (control != kServiceControlStop) {
        error = kErrorInvalidServiceControl;
    } else {
        for (const ServiceConfig& dependent : Dependents(db.All(), config.name)) {
            if (db.State(dependent) != kServiceStopped) {
                error = kErrorDependentServicesRunning;
                break;
            }
        }
        if (error == kErrorSuccess) {
            error = db.Behaviour(config.name).stopError;
        }
        if (error == kErrorSuccess) {
            db.SetState(config.name, kServiceStopPending);
        }
    }
    *status = db.Status(config);
    return error == kErrorSuccess || Fail(error);
}

bool DeleteService(ScHandle service) {
    HandleObject object;
    if (!Lookup(service, true, &object) || !HasAccess(object, kServiceDeleteAccess)) {
        return false;
    }
    ServiceDatabase db(object.root, object.computer);
    ServiceConfig config;
    if (!FindService(db, object.serviceName, &config)) {
        return false;
    }
    if (config.deleteFlag) {
        return Fail(kErrorServiceMarkedForDelete);
    }
    if (const uint32_t error = db.MarkForDeletion(config.name); error != kErrorSuccess) {
        return Fail(error);
    }
    return true;
}

bool EnumDependentServices(ScHandle service, uint32_t serviceState,
                           std::vector<EnumServiceStatus>* services, uint32_t bufferSize,
                           uint32_t* bytesNeeded, uint32_t* servicesReturned) {
    HandleObject object;
    if (!Lookup(service, true, &object) || !HasAccess(object, kServiceEnumerateDependents)) {
        return false;
    }
    if (serviceState < kServiceActive || serviceState > kServiceStateAll ||
        bytesNeeded == nullptr || servicesReturned == nullptr ||
        (services == nullptr && bufferSize != 0)) {
        return Fail(kErrorInvalidParameter);
    }
    ServiceDatabase db(object.root, object.computer);
    ServiceConfig config;
    if (!FindService(db, object.serviceName, &config)) {
        return false;
    }
    std::vector<EnumServiceStatus> found;
    uint64_t size = 0;
    for (const ServiceConfig& dependent : Dependents(db.All(), config.name)) {
        const ServiceStatus status = db.Status(dependent);
        const bool active = status.currentState != kServiceStopped;
        if ((active && (serviceState & kServiceActive) == 0) ||
            (!active && (serviceState & kServiceInactive) == 0)) {
            continue;
        }
        size +=
            kEnumServiceStatusSize + dependent.name.size() + 1 + dependent.displayName.size() + 1;
        found.push_back({dependent.name, dependent.displayName, status});
    }
    if (size > bufferSize) {
        *bytesNeeded = static_cast<uint32_t>(size);
        *servicesReturned = 0;
        return Fail(kErrorMoreData);
    }
    *bytesNeeded = 0;
    *servicesReturned = static_cast<uint32_t>(found.size());
    if (services != nullptr) {
        *services = std::move(found);
    }
    return true;
}

bool ChangeServiceConfig2(ScHandle service, uint32_t infoLevel, const void* info) {
    HandleObject object;
    if (!Lookup(service, true, &object) || !HasAccess(object, kServiceChangeConfig)) {
        return false;
    }
    if (infoLevel != kServiceConfigDescription) {
        return Fail(kErrorInvalidLevel);
    }
    if (info == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    ServiceDatabase db(object.root, object.computer);
    ServiceConfig config;
    if (!FindService(db, object.serviceName, &config)) {
        return false;
    }
    if (config.deleteFlag) {
        return Fail(kErrorServiceMarkedForDelete);
    }
    const char* description = static_cast<const ServiceDescription*>(info)->description;
    if (description == nullptr) {
        return true;
    }
    if (const uint32_t error = db.SetDescription(config.name, description);
        error != kErrorSuccess) {
        return Fail(error);
    }
    return true;
}

bool SetServiceBehaviour(std::string_view serviceName, const ServiceBehaviour& behaviour,
                         Machine* machine) {
    Machine& target = machine != nullptr ? *machine : Machine::Local();
    ServiceDatabase db(target.Root(), ComputerOf(target));
    if (!db.Ok()) {
        return false;
    }
    db.SetBehaviour(std::string(serviceName), behaviour);
    return true;
}

bool SetServiceState(std::string_view serviceName, uint32_t state, Machine* machine) {
    if (state != kServiceRunning && state != kServiceStopped) {
        return Fail(kErrorInvalidParameter);
    }
    Machine& target = machine != nullptr ? *machine : Machine::Local();
    ServiceDatabase db(target.Root(), ComputerOf(target));
    ServiceConfig config;
    if (!FindService(db, serviceName, &config)) {
        return false;
    }
    db.SetState(config.name, state);
    return true;
}

uint32_t SeedDefaultServices(Machine& machine) {
    ServiceDatabase db(machine.Root(), ComputerOf(machine));
    if (!db.Ok()) {
        return GetLastError();
    }
    return db.SeedDefaults();
}

void ResetServiceManagerForTests() {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (auto& [handle, object] : table.handles) {
        if (object->lockFd >= 0) {
            ::close(object->lockFd);
        }
    }
    table.handles.clear();
}

}  // namespace platform
