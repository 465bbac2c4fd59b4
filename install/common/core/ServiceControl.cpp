/*
 * Holds a manager handle and a service handle, opened by the constructor and closed by the
 * destructor; methods that act on an existing service give up at once when the service handle is
 * null. Start and stop send their request, wait by polling, and then judge by a fresh status query
 * instead of the request's own result. Stopping with dependents makes a short-lived object for
 * each dependent and notes its name in a table shared by the whole process. A later successful
 * start, or the rollback of a failed stop, starts the noted services and empties the list.
 */
#include "core/ServiceControl.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/DebugLog.h"
#include "platform/Advapi.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/TestReset.h"

namespace {

// Manager access of the dependents' objects: enumerate services, query lock status, modify boot
// configuration.
constexpr uint32_t kDependentManagerAccess = 0x34;

// The stopped-dependents table: upper-cased service name to the dependents stopped with it, in
// the order they were stopped.
std::map<CStdStr, CStdStringList>& StoppedDependents() {
    // Both statics are set up at the first call, so the reset is registered once, and only in a
    // process that uses the table.
    static std::map<CStdStr, CStdStringList> table;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&ServiceControl::ResetForTests);
    return table;
}

// Windows service names ignore case, so the key does too: a stop through "spooler" and a start
// through "SPOOLER" reach the same entry.
CStdStr TableKey(const CStdStr& serviceName) {
    CStdStr key = serviceName;
    key.MakeUpper();
    return key;
}

}  // namespace

ServiceControl::ServiceControl(const CStdStr& serviceName, const CStdStr& computerName,
                               uint32_t managerAccess)
    : m_serviceName(serviceName), m_computerName(computerName) {
    m_manager = platform::OpenSCManager(m_computerName, "", managerAccess);
    if (m_manager == platform::kNullScHandle) {
        GetDebugLog() << "ServiceControl::ctor: OpenSCManager failed with code "
                      << platform::GetLastError() << std::endl;
        // m_service keeps its null default here, and the other methods test for that.
        return;
    }
    m_service = platform::OpenService(m_manager, m_serviceName, platform::kServiceAllAccess);
    if (m_service == platform::kNullScHandle &&
        platform::GetLastError() != platform::kErrorServiceDoesNotExist) {
        GetDebugLog() << "ServiceControl::ctor: OpenService of " << m_serviceName
                      << " failed with code " << platform::GetLastError() << std::endl;
    }
}

ServiceControl::~ServiceControl() {
    // Delete sets the handle back to null after closing it, so it is not closed a second time
    // here.
    if (m_service != platform::kNullScHandle) {
        platform::CloseServiceHandle(m_service);
    }
    if (m_manager != platform::kNullScHandle) {
        platform::CloseServiceHandle(m_manager);
    }
}

bool ServiceControl::isRunning() {
    if (m_service == platform::kNullScHandle) {
        return false;
    }
    platform::ServiceStatus status;
    if (!platform::QueryServiceStatus(m_service, &status)) {
        GetDebugLog() << "ServiceControl::isRunning: QueryServiceStatus of " << m_serviceName
                      << " failed with code " << platform::GetLastError() << std::endl;
        return false;
    }
    // A service that is still starting or stopping counts as not running.
    return status.currentState == platform::kServiceRunning;
}

uint32_t ServiceControl::waitOnService(uint32_t wantedState) {
    if (m_service == platform::kNullScHandle) {
        return 0;
    }
    platform::ServiceStatus status;
    if (!platform::QueryServiceStatus(m_service, &status)) {
        GetDebugLog() << "ServiceControl::waitOnService: QueryServiceStatus of " << m_serviceName
                      << " failed with code " << platform::GetLastError() << std::endl;
        return 0;
    }
    // Holds the time at which progress was last seen; the check point read before the loop is the
    // mark that later readings must exceed.
    uint64_t noted = platform::Clock::TickCount();
    uint32_t checkPoint = status.checkPoint;
    while (status.currentState != wantedState) {
        // Milliseconds, worked out anew each round because the service may change its hint: 0
        // gives 1000, 30000 gives 3000 and 200000 gives 10000.
        const uint32_t interval = std::clamp<uint32_t>(status.waitHint / 10, 1000, 10000);
        platform::Clock::Sleep(interval);
        if (!platform::QueryServiceStatus(m_service, &status)) {
            break;
        }
        const uint64_t now = platform::Clock::TickCount();
        if (status.checkPoint > checkPoint) {
            noted = now;
            // The sleep has just used up one interval, so a single poll without progress is
            // normally enough to end the wait. If the wanted state was reached during that sleep,
            // the break still returns it, since status holds the latest reading.
            checkPoint = status.checkPoint;
        } else if (now - noted >= interval) {
            // A whole interval without progress: the service is stuck.
            break;
        }
        if (!platform::QueryServiceStatus(m_service, &status)) {
            break;
        }
    }
    return status.currentState;
}

bool ServiceControl::start() {
    if (m_service == platform::kNullScHandle) {
        return false;
    }
    // A refusal does not end the method: a service that already runs gives code 1056, and the
    // query below still finds it running, so the result is true.
    if (platform::StartService(m_service, 0, nullptr)) {
        waitOnService(platform::kServiceRunning);
    } else {
        GetDebugLog() << "ServiceControl::start: StartService of " << m_serviceName << " returned "
                      << platform::GetLastError() << std::endl;
    }
    platform::ServiceStatus status;
    if (!platform::QueryServiceStatus(m_service, &status)) {
        GetDebugLog() << "ServiceControl::start: QueryServiceStatus of " << m_serviceName
                      << " returned " << platform::GetLastError() << std::endl;
        return false;
    }
    if (status.currentState != platform::kServiceRunning) {
        return false;
    }
    // Done only once this service runs, because its dependents need it running before they can
    // start.
    restartDependents();
    return true;
}

bool ServiceControl::stop(bool withDependents) {
    if (m_service == platform::kNullScHandle) {
        return false;
    }
    // When a dependent refuses, the stop control is not sent to this service, and the query below
    // reports the state it was left in.
    if (!withDependents || stopDependents()) {
        platform::ServiceStatus status;
        if (platform::ControlService(m_service, platform::kServiceControlStop, &status)) {
            waitOnService(platform::kServiceStopped);
        } else {
            // Read before the first log write, which could change the last error.
            const uint32_t code = platform::GetLastError();
            GetDebugLog() << "ServiceControl::stop: failed to stop service " << m_serviceName
                          << std::endl;
            GetDebugLog() << "\tControlService returned code " << code << std::endl;
        }
    }
    platform::ServiceStatus status;
    // This query decides the result, so a service that was already stopped, and therefore refused
    // the control, still gives true.
    if (!platform::QueryServiceStatus(m_service, &status)) {
        GetDebugLog() << "ServiceControl::stop: QueryServiceStatus of service " << m_serviceName
                      << " failed with code " << platform::GetLastError() << std::endl;
        return false;
    }
    return status.currentState == platform::kServiceStopped;
}

bool ServiceControl::stopDependents() {
    if (m_service == platform::kNullScHandle) {
        return false;
    }
    uint32_t needed = 0;
    uint32_t count = 0;
    // Asked without a buffer, the call succeeds only when there is nothing to list; otherwise it
    // fails and sets needed to the size for the second call.
    if (platform::EnumDependentServices(m_service, platform::kServiceActive, nullptr, 0, &needed,
                                        &count)) {
        return true;
    }
    std::vector<platform::EnumServiceStatus> dependents;
    if (!platform::EnumDependentServices(m_service, platform::kServiceActive, &dependents, needed,
                                         &needed, &count)) {
        GetDebugLog() << "ServiceControl::stopDependents: EnumDependentServices of "
                      << m_serviceName << " failed with code " << platform::GetLastError()
                      << std::endl;
        // True lets stop go on to its own control, which Windows refuses while dependents still
        // run.
        return true;
    }
    // An existing list is kept and added to, so names from an earlier stop that were not started
    // again are not lost.
    CStdStringList& stopped =
        StoppedDependents().try_emplace(TableKey(m_serviceName), 0).first->second;
    bool allStopped = true;
    for (const platform::EnumServiceStatus& entry : dependents) {
        // The dependents live on the computer of this service.
        ServiceControl dependent(CStdStr(entry.serviceName), m_computerName,
                                 kDependentManagerAccess);
        // Noted before the attempt, so that the rollback also starts a dependent that refused or
        // got stuck while stopping.
        stopped.push_back(CStdStr(entry.serviceName));
        // Stops this dependent alone, so the order of the listing matters: Windows lists
        // dependents in reverse start order, which puts a service before the ones it needs.
        if (!dependent.stop(false)) {
            allStopped = false;
            break;
        }
    }
    if (allStopped) {
        return true;
    }
    restartDependents();
    return false;
}

void ServiceControl::restartDependents() {
    auto it = StoppedDependents().find(TableKey(m_serviceName));
    if (it == StoppedDependents().end()) {
        return;
    }
    for (const CStdStr& name : it->second) {
        // A successful start also brings back services noted under the dependent's own name. That
        // path finds and clears entries but inserts none, so the iterator stays valid.
        ServiceControl dependent(name, m_computerName, kDependentManagerAccess);
        dependent.start();
    }
    // Emptied even when a dependent failed to start; it is not tried again by the next start.
    it->second.clear();
}

bool ServiceControl::Create(const CStdStr& displayName, const CStdStr& programPath,
                            uint32_t serviceAccess, uint32_t serviceType, uint32_t startType,
                            const char* dependencies) {
    if (m_service != platform::kNullScHandle) {
        GetDebugLog() << "ServiceControl::Create: tried to create a service that already exists!"
                      << std::endl;
        return false;
    }
    const CStdStr& display = displayName.IsEmpty() ? m_serviceName : displayName;
    // A path with a blank, unquoted, would let Windows try "C:\Program.exe" first.
    CStdStr path = programPath;
    // The whole text goes inside the quotes, so programPath must be a path alone; a caller who
    // needs arguments has to pass the path already quoted.
    if (path.Find(' ') >= 0 && path.Left(1) != "\"") {
        path = "\"" + path + "\"";
    }
    // The nulls before dependencies stand for the load-order group and its tag, those after it for
    // the account and password.
    m_service = platform::CreateService(m_manager, m_serviceName, display, serviceAccess,
                                        serviceType, startType, platform::kServiceErrorNormal, path,
                                        nullptr, nullptr, dependencies, nullptr, nullptr);
    if (m_service == platform::kNullScHandle) {
        GetDebugLog() << "ServiceControl::Create: could not create service " << m_serviceName
                      << " (Error " << platform::GetLastError() << ")" << std::endl;
        return false;
    }
    return true;
}

bool ServiceControl::Delete(bool force) {
    if (m_service == platform::kNullScHandle) {
        return false;
    }
    if (!force && isRunning()) {
        GetDebugLog() << "ServiceControl::Delete: this service is running, first we will stop it."
                      << std::endl;
        // The result is ignored because isRunning asks again. Dependents are left alone, so active
        // ones make Windows refuse the stop and the service is kept.
        stop(false);
        if (isRunning()) {
            GetDebugLog() << "ServiceControl: not deleting service " << m_serviceName
                          << " becuase it is still running." << std::endl;
            return false;
        }
    }
    if (!platform::DeleteService(m_service)) {
        GetDebugLog() << "ServiceControl::Delete: DeleteService of " << m_serviceName
                      << " failed with code " << platform::GetLastError() << std::endl;
        return false;
    }
    // Windows removes a marked service once its last handle is closed and it has stopped, so the
    // handle must not stay open; null also lets Create be used on this object again.
    platform::CloseServiceHandle(m_service);
    m_service = platform::kNullScHandle;
    return true;
}

bool ServiceControl::SetDescription(const CStdStr& text) {
    if (m_service == platform::kNullScHandle) {
        return false;
    }
    // Kept to the end of the function, because the function pointer is good only while the library
    // stays loaded.
    platform::AdvapiLibrary advapi;
    if (!advapi.IsLoaded()) {
        return false;
    }
    const auto change = advapi.Get<platform::ChangeServiceConfig2Function>("ChangeServiceConfig2A");
    if (change == nullptr) {
        return false;
    }
    // The description structure holds a bare pointer into this string, which must therefore
    // outlive the call.
    const CStdStr copy = text;
    const platform::ServiceDescription description{copy.c_str()};
    if (!change(m_service, platform::kServiceConfigDescription, &description)) {
        GetDebugLog()
            << "ServiceControl::SetDescription: ChangeServiceConfig2() failed with error code "
            << platform::GetLastError() << std::endl;
        return false;
    }
    return true;
}

void ServiceControl::ResetForTests() {
    // Forgets the noted names without starting their services.
    StoppedDependents().clear();
}
