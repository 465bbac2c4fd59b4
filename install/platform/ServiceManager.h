// The service control manager: Windows services of a computer, their configuration and run state.
//
// Windows keeps each service's configuration in the registry key
// HKLM\SYSTEM\CurrentControlSet\Services\<name> ("Type", "Start", "ErrorControl", "ImagePath",
// "DisplayName", "DependOnService", "ObjectName", "Description", ...). The service control manager
// (SCM) of the computer runs them: a caller opens the manager (OpenSCManager), opens a service by
// name (OpenService) with the rights it needs, queries its status, starts it and sends it controls.
// A start or stop does not finish at once: the service reports START_PENDING (STOP_PENDING) with
// a wait hint (how long it expects to take) and a check point that it increments while it makes
// progress, until it reports RUNNING (STOPPED).
//
// Behaviour reproduced here (every function sets the thread's last error when it fails):
// - OpenSCManager: an empty computer name (or "\\" alone) is the local machine; another name is
//   the machine folder network/<NAME> (Machine::Remote), and an absent computer gives 1722 (RPC
//   server unavailable). The database name must be empty or "ServicesActive" (else 1065).
// - OpenService: the name is matched ignoring case; 1060 when there is no such service (a key
//   under Services without a "Type" value is no service), 123 for an empty name. Handles carry
//   the rights asked for; a call without the right it needs gives 5.
// - StartService: 1056 when the service runs or is in a pending state, 1058 when it is disabled,
//   1072 when it is marked for deletion. Services named in "DependOnService" that are stopped are
//   started first (1075 when one does not exist, 1068 when one fails to start).
//   A service whose program ("ImagePath") is a host program (an ELF file or a "#!" script, as
//   Process.h runs them) gets it started as Local System in its computer's machine folder
//   (Process.h, detail::StartServiceProgram); its run state does not follow the program. Any
//   other program file is not run: the service only changes its state, as a stand-in would.
// - ControlService: SERVICE_CONTROL_STOP and SERVICE_CONTROL_INTERROGATE; 1062 when the service is
//   not running, 1061 when it is in a pending state, 1051 when an active service depends on it,
//   1052 for a control it does not accept. The status is filled whenever the service exists.
// - EnumDependentServices: the services that depend on this one, directly or through others,
//   ordered so that each comes before every service it depends on (so stopping them in the order
//   given is always allowed), ties in registry order. The caller gives the size of its buffer in
//   bytes; each entry takes kEnumServiceStatusSize bytes plus its two names with their NULs. When
//   they do not fit: 234 (more data), *bytesNeeded set and nothing returned. No dependents: success
//   with nothing returned, whatever the buffer.
// - CreateService: needs SC_MANAGER_CREATE_SERVICE on the manager handle; 1073 when the service
//   exists, 1072 when a service of that name is marked for deletion, 1078 when another service has
//   that display name, 123 for a name that is empty or holds a slash or backslash, 87 for a bad
//   start type, service type or an empty program path. The new service is stopped.
// - DeleteService: marks the service for deletion ("DeleteFlag" = 1 in its key; 1072 when it
//   already is). The service is removed once it is stopped and no handle to it is open in any
//   process: when the last handle closes, or when a later OpenService finds it so.
// - ChangeServiceConfig2 with SERVICE_CONFIG_DESCRIPTION: sets the "Description" value (an empty
//   text removes it, a null one changes nothing). It is reached through the ADVAPI32 run-time
//   lookup (Advapi.h) as "ChangeServiceConfig2A".
//
// Run state: the state of each service (and the behaviour a test scripted for it) is kept in the
// machine folder (scm/state, a StateFile under the FolderLock scm/lock), so every process on the
// machine folder, and a remote caller on network/<NAME>, sees the same services. A change of run
// state that cannot be written (StartService, the stop control, CreateService, the scripting
// functions) fails the call with 112 when the disk is full, else 1359 (StateFile.h), and the
// service stays as it was: a new service is then not created. An open service handle holds a
// lock; when it cannot be taken, OpenService and CreateService fail the same way. A service without
// a recorded state is in the state the computer gives it at start-up: running when its start type
// is boot, system or automatic, else stopped. Pending states move on with the layer's clock
// (Clock.h): a pending state that began at tick T ends when the clock of the process that looks
// reaches T plus the scripted duration; meanwhile the check point is 1 plus one per scripted step.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Machine;

// A handle to an open manager or service; 0 is no handle.
using ScHandle = uint64_t;
inline constexpr ScHandle kNullScHandle = 0;

// Manager access rights.
inline constexpr uint32_t kScManagerConnect = 0x0001;
inline constexpr uint32_t kScManagerCreateService = 0x0002;
inline constexpr uint32_t kScManagerEnumerateService = 0x0004;
inline constexpr uint32_t kScManagerLock = 0x0008;
inline constexpr uint32_t kScManagerQueryLockStatus = 0x0010;
inline constexpr uint32_t kScManagerModifyBootConfig = 0x0020;
inline constexpr uint32_t kScManagerAllAccess = 0xF003F;

// Service access rights.
inline constexpr uint32_t kServiceQueryConfig = 0x0001;
inline constexpr uint32_t kServiceChangeConfig = 0x0002;
inline constexpr uint32_t kServiceQueryStatus = 0x0004;
inline constexpr uint32_t kServiceEnumerateDependents = 0x0008;
inline constexpr uint32_t kServiceStart = 0x0010;
inline constexpr uint32_t kServiceStop = 0x0020;
inline constexpr uint32_t kServicePauseContinue = 0x0040;
inline constexpr uint32_t kServiceInterrogate = 0x0080;
inline constexpr uint32_t kServiceUserDefinedControl = 0x0100;
inline constexpr uint32_t kServiceDeleteAccess = 0x00010000;  // DELETE
inline constexpr uint32_t kServiceAllAccess = 0xF01FF;

// Service types.
inline constexpr uint32_t kServiceKernelDriver = 0x001;
inline constexpr uint32_t kServiceFileSystemDriver = 0x002;
inline constexpr uint32_t kServiceWin32OwnProcess = 0x010;
inline constexpr uint32_t kServiceWin32ShareProcess = 0x020;
inline constexpr uint32_t kServiceInteractiveProcess = 0x100;

// Start types.
inline constexpr uint32_t kServiceBootStart = 0;
inline constexpr uint32_t kServiceSystemStart = 1;
inline constexpr uint32_t kServiceAutoStart = 2;
inline constexpr uint32_t kServiceDemandStart = 3;
inline constexpr uint32_t kServiceDisabled = 4;

// Error control.
inline constexpr uint32_t kServiceErrorIgnore = 0;
inline constexpr uint32_t kServiceErrorNormal = 1;
inline constexpr uint32_t kServiceErrorSevere = 2;
inline constexpr uint32_t kServiceErrorCritical = 3;

// Current states.
inline constexpr uint32_t kServiceStopped = 1;
inline constexpr uint32_t kServiceStartPending = 2;
inline constexpr uint32_t kServiceStopPending = 3;
inline constexpr uint32_t kServiceRunning = 4;
inline constexpr uint32_t kServiceContinuePending = 5;
inline constexpr uint32_t kServicePausePending = 6;
inline constexpr uint32_t kServicePaused = 7;

// Controls and the controls a service accepts.
inline constexpr uint32_t kServiceControlStop = 1;
inline constexpr uint32_t kServiceControlPause = 2;
inline constexpr uint32_t kServiceControlContinue = 3;
inline constexpr uint32_t kServiceControlInterrogate = 4;
inline constexpr uint32_t kServiceAcceptStop = 0x1;

// EnumDependentServices state filter.
inline constexpr uint32_t kServiceActive = 1;
inline constexpr uint32_t kServiceInactive = 2;
inline constexpr uint32_t kServiceStateAll = 3;

// ChangeServiceConfig2 information levels.
inline constexpr uint32_t kServiceConfigDescription = 1;

// Error codes of the service functions beyond LastError.h.
inline constexpr uint32_t kErrorInvalidLevel = 124;
inline constexpr uint32_t kErrorDatabaseDoesNotExist = 1065;
inline constexpr uint32_t kErrorServiceDependencyFail = 1068;
inline constexpr uint32_t kErrorServiceDependencyDeleted = 1075;
inline constexpr uint32_t kErrorDuplicateServiceName = 1078;

struct ServiceStatus {
    uint32_t serviceType = 0;
    uint32_t currentState = 0;
    uint32_t controlsAccepted = 0;
    uint32_t win32ExitCode = 0;
    uint32_t serviceSpecificExitCode = 0;
    uint32_t checkPoint = 0;
    uint32_t waitHint = 0;
};

struct EnumServiceStatus {
    std::string serviceName;
    std::string displayName;
    ServiceStatus status;
};
// The fixed part of an entry of EnumDependentServices: two text pointers and the status, as a
// 64-bit Windows lays it out.
inline constexpr uint32_t kEnumServiceStatusSize = 48;

// The information of SERVICE_CONFIG_DESCRIPTION.
struct ServiceDescription {
    const char* description = nullptr;
};

ScHandle OpenSCManager(std::string_view machineName, std::string_view databaseName,
                       uint32_t access);
ScHandle OpenService(ScHandle manager, std::string_view serviceName, uint32_t access);
// dependencies: null, or service names each ended by a NUL, the list ended by an empty name.
// loadOrderGroup, serviceStartName (the account; null: "LocalSystem") and password may be null.
// tagId is not supported: it must be null (else 87).
ScHandle CreateService(ScHandle manager, std::string_view serviceName, std::string_view displayName,
                       uint32_t access, uint32_t serviceType, uint32_t startType,
                       uint32_t errorControl, std::string_view binaryPath,
                       const char* loadOrderGroup, uint32_t* tagId, const char* dependencies,
                       const char* serviceStartName, const char* password);
bool CloseServiceHandle(ScHandle handle);
bool QueryServiceStatus(ScHandle service, ServiceStatus* status);
// Arguments are accepted and not used.
bool StartService(ScHandle service, uint32_t argumentCount, const char* const* arguments);
bool ControlService(ScHandle service, uint32_t control, ServiceStatus* status);
bool DeleteService(ScHandle service);
// services may be null when bufferSize is 0.
bool EnumDependentServices(ScHandle service, uint32_t serviceState,
                           std::vector<EnumServiceStatus>* services, uint32_t bufferSize,
                           uint32_t* bytesNeeded, uint32_t* servicesReturned);
// info points to the structure of the level (ServiceDescription for level 1); 124 for another
// level.
bool ChangeServiceConfig2(ScHandle service, uint32_t infoLevel, const void* info);

// The signature behind "ChangeServiceConfig2A" of the ADVAPI32 lookup.
using ChangeServiceConfig2Function = bool (*)(ScHandle service, uint32_t infoLevel,
                                              const void* info);

// ---- Scripted behaviour (tests, machine tool) ----

// A pending state that never ends.
inline constexpr uint32_t kServiceNeverEnds = 0xFFFFFFFF;

// How a service answers. Defaults: starts and stops at once, accepts the stop control.
struct ServiceBehaviour {
    uint32_t startMs = 0;          // time in START_PENDING (kServiceNeverEnds: hangs)
    uint32_t stopMs = 0;           // time in STOP_PENDING (kServiceNeverEnds: hangs)
    uint32_t waitHint = 0;         // the wait hint reported in a pending state
    uint32_t checkPointMs = 1000;  // the check point grows by one each such step; 0: it never grows
    uint32_t startError = 0;       // StartService fails with this code (the service stays stopped)
    uint32_t stopError = 0;        // the stop control fails with this code (it refuses to stop)
    bool operator==(const ServiceBehaviour&) const = default;
};

// Scripts a service of the machine (null: the local machine). The service need not exist yet; the
// script stays until the service is removed. False with 1722 for an unusable machine folder.
bool SetServiceBehaviour(std::string_view serviceName, const ServiceBehaviour& behaviour,
                         Machine* machine = nullptr);
// Puts an existing service in a stable state at once (kServiceRunning or kServiceStopped), as if
// it had been started or stopped before. False with 1060 when there is no such service, 87 for
// another state.
bool SetServiceState(std::string_view serviceName, uint32_t state, Machine* machine = nullptr);

// Closes every handle this process holds (tests).
void ResetServiceManagerForTests();

}  // namespace platform
