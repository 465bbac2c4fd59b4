/*
 * Carries out the Windows service control calls on top of ServiceDatabase. A process-wide table
 * maps handles to the machine folder, rights and service name behind them, and each service handle
 * also owns a shared lock that keeps its service from being removed. Calls on a service pass
 * through BeginServiceCall, which checks the handle and opens the database anew, so its lock is
 * normally held until the call returns. Starting and stopping only record a pending state, and the
 * clock completes it in later calls. Failures are reported by a false or null result with the last
 * error set.
 */
#include "platform/ServiceManager.h"

#include <filesystem>
#include <memory>
#include <set>

#include "platform/Advapi.h"
#include "platform/FolderLock.h"
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Network.h"
#include "platform/Process.h"
#include "platform/ServiceDatabase.h"
#include "platform/StateFile.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxServiceNameLength = 256;
// Dependencies deeper than this are taken for a cycle.
constexpr int kMaxDependencyDepth = 32;

// What a handle stands for; copies of it carry no lock.
struct HandleInfo {
    bool isService = false;
    // The folder is kept instead of an open database, because a database holds its exclusive lock
    // for as long as it lives and a handle may stay open for long.
    fs::path root;
    std::string computer;  // empty: the local machine
    uint32_t access = 0;
    std::string serviceName;  // as the registry key is named
};

// Owns the lock and so can be moved but not copied; destroying it releases the lock. Lookups hand
// out the HandleInfo part alone.
struct HandleObject {
    HandleInfo info;
    std::unique_ptr<FolderLock> handleLock;  // services: the handle lock file, held shared
};

HandleTable<ScHandle, HandleObject>& Handles() {
    static HandleTable<ScHandle, HandleObject> table(0x5C000);
    return table;
}

// Returns false so that a check can end in "condition || Fail(code)".
bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

// The handle's information; false with 6 when the handle is not open or not of the kind asked
// for.
bool Lookup(ScHandle handle, bool service, HandleInfo* out) {
    // Stays false both when the handle is unknown and when it is of the other kind, so the two
    // cases give the same error. The information is copied inside the visit, and callers do not
    // depend on the table entry afterwards.
    bool found = false;
    Handles().Visit(handle, [&](HandleObject& object) {
        found = object.info.isService == service;
        if (found) {
            *out = object.info;
        }
    });
    return found || Fail(kErrorInvalidHandle);
}

// All needed bits must be there, not just one of them. A needed value of 0 passes for any handle,
// which ControlService uses for unknown controls.
bool HasAccess(const HandleInfo& object, uint32_t needed) {
    return (object.access & needed) == needed || Fail(kErrorAccessDenied);
}

// Looks the service up in an open database; false with the error set when the database could
// not be opened or has no such service.
bool FindService(ServiceDatabase& db, std::string_view name, ServiceConfig* config) {
    // The constructor of the database has already set the last error, so it must not be replaced
    // here.
    if (!db.Ok()) {
        return false;
    }
    if (const uint32_t error = db.Find(name, config); error != kErrorSuccess) {
        return Fail(error);
    }
    return true;
}

// A call on an open service handle: the handle, its locked database and the service.
struct ServiceCall {
    HandleInfo handle;
    // Holds the machine's lock for as long as this object lives. Resetting it early, as
    // StartService does, lets others in while handle and config stay usable.
    std::unique_ptr<ServiceDatabase> db;
    ServiceConfig config;
};

// Starts a call on a service handle, in the order Windows checks: the handle (6), its rights
// (`needed`, else 5), the call's parameters (`parameterError`, when not 0), then the database and
// the service. False with the last error set.
bool BeginServiceCall(ScHandle service, uint32_t needed, uint32_t parameterError,
                      ServiceCall* call) {
    if (!Lookup(service, true, &call->handle) || !HasAccess(call->handle, needed)) {
        return false;
    }
    // Reported before the database is opened, so a call with bad parameters neither waits for the
    // lock nor reads the states.
    if (parameterError != kErrorSuccess) {
        return Fail(parameterError);
    }
    // The service is looked up again by name on each call, so the configuration is the current one
    // and not that of the time the handle was opened.
    call->db = std::make_unique<ServiceDatabase>(call->handle.root, call->handle.computer);
    return FindService(*call->db, call->handle.serviceName, &call->config);
}

// Writes the database's changes; false with the last error set when they could not be kept.
bool Commit(ServiceDatabase& db) {
    const uint32_t error = db.Commit();
    return error == kErrorSuccess || Fail(error);
}

// The computer name that ConnectRegistry needs for a machine: empty for the local one.
std::string ComputerOf(Machine& machine) {
    // The local machine is recognised by its address. For another one, the last part of its folder
    // path serves as the computer name.
    return &machine == &Machine::Local() ? std::string() : machine.Root().filename().string();
}

// A new handle to a service that holds the service's handle lock shared; kNullScHandle with the
// last error set when the lock cannot be taken.
ScHandle NewServiceHandle(ServiceDatabase& db, const HandleInfo& manager, const std::string& name,
                          uint32_t access) {
    HandleObject object;
    // Root and computer are taken over from the manager handle; the rights are not, but replaced
    // by those asked for the service.
    object.info = manager;
    object.info.isService = true;
    object.info.access = access;
    object.info.serviceName = name;
    // Must happen while the caller's database is still locked. RemoveIfUnused also needs that
    // lock, so the service cannot vanish between being found and being held.
    object.handleLock =
        std::make_unique<FolderLock>(db.HandleLockPath(name), FolderLock::Mode::kShared);
    if (!object.handleLock->Ok()) {
        SetLastError(StateFile::ErrorFromHost(object.handleLock->HostError()));
        return kNullScHandle;
    }
    return Handles().Add(std::move(object));
}

// The services that depend on the service, directly or through others, each before every
// service it depends on; ties in registry order.
std::vector<ServiceConfig> Dependents(const std::vector<ServiceConfig>& all,
                                      const std::string& name) {
    // Names already found are not queued again, which ends the search even when dependencies form
    // a cycle. Taking names from the back makes no difference to the result, because the order is
    // worked out separately below.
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
    // Points into `all`, which keeps registry order and outlives this list.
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
        // If B depends on A and C on B, the dependents of A are B and C. B is still needed by C,
        // so C is taken first and then B: the order in which they can be stopped.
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

// Starts the stopped dependencies first, by recursion, and marks the service itself last. The
// states are changed in memory only; the caller commits.
uint32_t StartOne(ServiceDatabase& db, const ServiceConfig& config, int depth) {
    if (config.deleteFlag) {
        return kErrorServiceMarkedForDelete;
    }
    if (config.start == kServiceDisabled) {
        return kErrorServiceDisabled;
    }
    // A service that is still starting or stopping also counts as already running.
    if (db.State(config) != kServiceStopped) {
        return kErrorServiceAlreadyRunning;
    }
    for (const std::string& name : config.dependencies) {
        ServiceConfig dependency;
        if (db.Find(name, &dependency) != kErrorSuccess) {
            return kErrorServiceDependencyDeleted;
        }
        // A dependency in a pending state is good enough; nothing here waits until it runs.
        if (db.State(dependency) != kServiceStopped) {
            continue;
        }
        // The first call has depth 0, so a chain of 33 stopped services can start and a longer one
        // fails. A cycle ends here too: a service is marked only after its dependencies, so it
        // still looks stopped when the cycle comes back to it. Whatever the reason, the caller
        // sees the one dependency error.
        if (depth >= kMaxDependencyDepth || StartOne(db, dependency, depth + 1) != kErrorSuccess) {
            return kErrorServiceDependencyFail;
        }
    }
    const ServiceBehaviour behaviour = db.Behaviour(config.name);
    // Checked after the dependencies, so a service scripted to fail has already brought them up.
    if (behaviour.startError != 0) {
        return behaviour.startError;
    }
    db.SetState(config.name, kServiceStartPending);
    return kErrorSuccess;
}

bool ValidServiceType(uint32_t type) {
    // Whole values are matched, not bits: two types combined are refused, and the interactive flag
    // is accepted only together with a Win32 type.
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

// The name becomes both a registry key and a lock file name, and a slash or backslash in it would
// be taken for a path.
bool ValidServiceName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxServiceNameLength &&
           name.find_first_of("/\\") == std::string_view::npos;
}

std::vector<std::string> SplitMultiText(const char* list) {
    std::vector<std::string> texts;
    if (list == nullptr) {
        return texts;
    }
    // Each step skips one text and its terminator, and an empty text ends the list.
    // "Rpc\0Tcpip\0\0" advances by 4, then by 6, and stops at the last null, giving two names. The
    // list must therefore end in two nulls.
    for (const char* p = list; *p != '\0'; p += texts.back().size() + 1) {
        texts.emplace_back(p);
    }
    return texts;
}

// The ADVAPI32 lookup finds ChangeServiceConfig2 under its export name.
[[maybe_unused]] const bool kRegistered = [] {
    // Runs while the program's static objects are set up; the bool exists only to give the call a
    // place there.
    RegisterAdvapiFunction("ChangeServiceConfig2A",
                           reinterpret_cast<ProcAddress>(&ChangeServiceConfig2));
    return true;
}();

}  // namespace

ScHandle OpenSCManager(std::string_view machineName, std::string_view databaseName,
                       uint32_t access) {
    // An empty name means the active database, and any ASCII case of its name is accepted.
    if (!databaseName.empty() && ServiceDatabase::Fold(databaseName) != "SERVICESACTIVE") {
        SetLastError(kErrorDatabaseDoesNotExist);
        return kNullScHandle;
    }
    std::string_view name = machineName;
    // "\\PC2" and "PC2" name the same machine, and two backslashes alone leave an empty name, that
    // is, the local one.
    if (name.starts_with("\\\\")) {
        name.remove_prefix(2);
    }
    HandleObject object;
    // Kept as asked for; HasAccess later compares the needs of a call with this mask.
    object.info.access = access;
    if (name.empty()) {
        object.info.root = Machine::Local().Root();
    } else {
        Machine* machine = Machine::Remote(name);
        if (machine == nullptr) {
            SetLastError(kErrorRpcServerUnavailable);
            return kNullScHandle;
        }
        if (!RemoteAccessAllowed(*machine)) {
            SetLastError(kErrorAccessDenied);
            return kNullScHandle;
        }
        object.info.root = machine->Root();
        object.info.computer = std::string(name);
    }
    // No database has been opened so far, so a folder that cannot be used shows up only in the
    // first call that needs the services.
    return Handles().Add(std::move(object));
}

ScHandle OpenService(ScHandle manager, std::string_view serviceName, uint32_t access) {
    HandleInfo scm;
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
    // A service that was marked for deletion and is now stopped and unused is removed here, and
    // the caller is told that it does not exist. One that is still in use can be opened although
    // it is marked.
    if (error == kErrorSuccess && db.RemoveIfUnused(config)) {
        error = kErrorServiceDoesNotExist;
    }
    if (error != kErrorSuccess) {
        SetLastError(error);
        return kNullScHandle;
    }
    // Uses the name as the registry spells it, not as the caller typed it.
    return NewServiceHandle(db, scm, config.name, access);
}

ScHandle CreateService(ScHandle manager, std::string_view serviceName, std::string_view displayName,
                       uint32_t access, uint32_t serviceType, uint32_t startType,
                       uint32_t errorControl, std::string_view binaryPath,
                       const char* loadOrderGroup, uint32_t* tagId, const char* dependencies,
                       const char* serviceStartName, const char* password) {
    HandleInfo scm;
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
    // Start types below automatic, the boot and system ones, are for drivers only. Tags are not
    // supported, so asking for one by a non-null pointer is an invalid parameter.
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
    // A leftover that can be removed now makes way, and the creation goes on under its name.
    // Otherwise the error tells a service waiting for deletion from a live one.
    if (db.Find(serviceName, &existing) == kErrorSuccess && !db.RemoveIfUnused(existing)) {
        SetLastError(existing.deleteFlag ? kErrorServiceMarkedForDelete : kErrorServiceExists);
        return kNullScHandle;
    }
    ServiceConfig config;
    config.name = std::string(serviceName);
    config.displayName = displayName.empty() ? config.name : std::string(displayName);
    const std::string foldedDisplay = ServiceDatabase::Fold(config.displayName);
    // A display name may match neither the display name nor the key name of another service, in
    // any ASCII case. Without a display name, the service's own name is checked in this way.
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
    // Drivers get no account: objectName stays empty and Create then writes no such value, even if
    // the caller passed one.
    if (!driver) {
        config.objectName = serviceStartName != nullptr ? serviceStartName : "LocalSystem";
    }
    if (const uint32_t error = db.Create(config); error != kErrorSuccess) {
        SetLastError(error);
        return kNullScHandle;
    }
    // Keeps a script that SetServiceBehaviour stored under this name before the service existed.
    db.SetState(config.name, kServiceStopped);
    if (!Commit(db)) {
        // Without its recorded state the new service would count as started at boot.
        const uint32_t error = GetLastError();
        // Takes back the key just written, so that a failed call leaves no service behind. The
        // error is saved first because the registry calls may change it.
        db.Delete(config.name);
        SetLastError(error);
        return kNullScHandle;
    }
    return NewServiceHandle(db, scm, config.name, access);
}

bool CloseServiceHandle(ScHandle handle) {
    HandleObject object;
    // Takes the object out of the table, so a second close of the same handle fails with an
    // invalid handle.
    if (!Handles().Take(handle, &object)) {
        return Fail(kErrorInvalidHandle);
    }
    if (!object.info.isService) {
        return true;
    }
    // Must come before RemoveIfUnused, which needs the lock file exclusively; this handle's own
    // shared lock would make it refuse.
    object.handleLock.reset();
    ServiceDatabase db(object.info.root, object.info.computer);
    ServiceConfig config;
    if (db.Ok() && db.Find(object.info.serviceName, &config) == kErrorSuccess) {
        // The last handle to close completes a pending deletion. The result does not matter: the
        // handle is closed either way.
        db.RemoveIfUnused(config);
    }
    return true;
}

bool QueryServiceStatus(ScHandle service, ServiceStatus* status) {
    ServiceCall call;
    // A null status is reported only after the handle and its rights have passed. No Commit
    // follows, since a state moved on by the clock can be worked out again from the same record.
    if (!BeginServiceCall(service, kServiceQueryStatus,
                          status == nullptr ? kErrorInvalidParameter : kErrorSuccess, &call)) {
        return false;
    }
    *status = call.db->Status(call.config);
    return true;
}

bool StartService(ScHandle service, uint32_t argumentCount, const char* const* arguments) {
    ServiceCall call;
    if (!BeginServiceCall(service, kServiceStart, kErrorSuccess, &call)) {
        return false;
    }
    // Puts the service in the pending state but does not wait for it to run.
    const uint32_t error = StartOne(*call.db, call.config, 0);
    // Dependencies started before a failure stay started.
    const uint32_t saveError = call.db->Commit();
    // The start error wins over a save error, though the commit was tried in both cases.
    if (error != kErrorSuccess) {
        return Fail(error);
    }
    if (saveError != kErrorSuccess) {
        return Fail(saveError);
    }
    // The database is released first: the program may use the service manager at once.
    const std::string imagePath = call.config.imagePath;
    call.db.reset();
    // Only the program of the service named by the handle is launched; dependencies merely change
    // state. The start is already saved, so the call succeeds even if the machine is no longer
    // found.
    Machine* machine =
        call.handle.computer.empty() ? &Machine::Local() : Machine::Remote(call.handle.computer);
    if (machine != nullptr) {
        detail::StartServiceProgram(*machine, imagePath);
    }
    return true;
}

bool ControlService(ScHandle service, uint32_t control, ServiceStatus* status) {
    uint32_t needed = 0;
    uint32_t parameterError = status == nullptr ? kErrorInvalidParameter : kErrorSuccess;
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
            // 128 to 255 are the user-defined controls. 200 needs its own right and passes on to
            // the state checks, while 100 is an invalid parameter at once.
            if (control < 128 || control > 255) {
                // An unknown control is refused before the rights are looked at.
                needed = 0;
                parameterError = kErrorInvalidParameter;
            } else {
                needed = kServiceUserDefinedControl;
            }
            break;
    }
    ServiceCall call;
    if (!BeginServiceCall(service, needed, parameterError, &call)) {
        return false;
    }
    ServiceDatabase& db = *call.db;
    const ServiceConfig& config = call.config;
    const uint32_t state = db.State(config);
    uint32_t error = kErrorSuccess;
    // The state is judged before the control, so even an interrogation of a stopped or pending
    // service gives an error.
    if (state == kServiceStopped) {
        error = kErrorServiceNotActive;
    } else if (state != kServiceRunning) {
        error = kErrorServiceCannotAcceptCtrl;
    } else if (control == kServiceControlInterrogate) {
        error = kErrorSuccess;
    } else if (control != kServiceControlStop) {
        error = kErrorInvalidServiceControl;
    } else {
        // A dependent that is still starting or stopping blocks the stop as much as a running one.
        // Dependents are not stopped on the caller's behalf.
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
            // If this fails, the database reloads the saved states, so the status taken next shows
            // the service as it was before the stop.
            error = db.Commit();
        }
    }
    *status = db.Status(config);
    // The status has been filled in by now even when the control was refused, so the caller can
    // see the state that caused the error.
    return error == kErrorSuccess || Fail(error);
}

// Only marks the service. The handle used here holds the service's lock file itself, so the key
// goes at the earliest when that handle is closed; if the service still runs then, a later open,
// create or close that finds it stopped and unused removes it.
bool DeleteService(ScHandle service) {
    ServiceCall call;
    if (!BeginServiceCall(service, kServiceDeleteAccess, kErrorSuccess, &call)) {
        return false;
    }
    if (call.config.deleteFlag) {
        return Fail(kErrorServiceMarkedForDelete);
    }
    if (const uint32_t error = call.db->MarkForDeletion(call.config.name); error != kErrorSuccess) {
        return Fail(error);
    }
    return true;
}

bool EnumDependentServices(ScHandle service, uint32_t serviceState,
                           std::vector<EnumServiceStatus>* services, uint32_t bufferSize,
                           uint32_t* bytesNeeded, uint32_t* servicesReturned) {
    // The state argument is a pair of bits, active, inactive or both, so the valid values form one
    // range. A null list is allowed only with a buffer size of 0, to ask for the size needed.
    const bool valid = serviceState >= kServiceActive && serviceState <= kServiceStateAll &&
                       bytesNeeded != nullptr && servicesReturned != nullptr &&
                       (services != nullptr || bufferSize == 0);
    ServiceCall call;
    if (!BeginServiceCall(service, kServiceEnumerateDependents,
                          valid ? kErrorSuccess : kErrorInvalidParameter, &call)) {
        return false;
    }
    std::vector<EnumServiceStatus> found;
    uint64_t size = 0;
    for (const ServiceConfig& dependent : Dependents(call.db->All(), call.config.name)) {
        const ServiceStatus status = call.db->Status(dependent);
        const bool active = status.currentState != kServiceStopped;
        if ((active && (serviceState & kServiceActive) == 0) ||
            (!active && (serviceState & kServiceInactive) == 0)) {
            continue;
        }
        // Each entry counts its fixed part and both names with their terminators: "Spooler" and
        // "Print Spooler" add 8 + 14 = 22 bytes to it.
        size +=
            kEnumServiceStatusSize + dependent.name.size() + 1 + dependent.displayName.size() + 1;
        found.push_back({dependent.name, dependent.displayName, status});
    }
    // All or nothing: if the entries do not fit, none is returned and the caller learns the full
    // size. With no matching dependents the size is 0, so even an empty buffer succeeds.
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
    uint32_t parameterError = kErrorSuccess;
    // The level comes first because it decides what `info` points to.
    if (infoLevel != kServiceConfigDescription) {
        parameterError = kErrorInvalidLevel;
    } else if (info == nullptr) {
        parameterError = kErrorInvalidParameter;
    }
    ServiceCall call;
    if (!BeginServiceCall(service, kServiceChangeConfig, parameterError, &call)) {
        return false;
    }
    if (call.config.deleteFlag) {
        return Fail(kErrorServiceMarkedForDelete);
    }
    // The cast relies on the parameter check above, which has refused any other level and a null
    // pointer.
    const char* description = static_cast<const ServiceDescription*>(info)->description;
    // A null text means "leave it alone" and differs from an empty one, which makes SetDescription
    // remove the value.
    if (description == nullptr) {
        return true;
    }
    if (const uint32_t error = call.db->SetDescription(call.config.name, description);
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
    // The service is not looked up, so a script can be stored before the service is created.
    db.SetBehaviour(std::string(serviceName), behaviour);
    return Commit(db);
}

bool SetServiceState(std::string_view serviceName, uint32_t state, Machine* machine) {
    // Only settled states can be set directly; pending ones belong to StartService and
    // ControlService. Dependencies and scripted errors are not consulted on this path.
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
    return Commit(db);
}

void ResetServiceManagerForTests() {
    // Empties the handle table alone. Unlike CloseServiceHandle it does not complete deletions,
    // and run states and registry keys stay as they are.
    Handles().Clear();
}

}  // namespace platform
