// ServiceControl: one Windows service, started, stopped, created, deleted and described through
// the service control manager of the local machine or of another computer.
//
// A start or stop waits for the service to reach the state asked for, following its check point
// on the layer's clock. Stopping with dependents first stops the active services that depend on
// this one and notes them in the process-wide stopped-dependents table; the next successful start
// of a service of that name (by any object) starts them again, in the order they were stopped.
//
// Every failure writes one line "ServiceControl::<method>: ..." to the debug log. Objects are
// made for one step on the caller's thread; the table is process-wide and unguarded (one thread
// at a time).
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "core/CStdStringList.h"
#include "platform/ServiceManager.h"

class ServiceControl {
  public:
    // Opens the manager of the computer (empty: the local machine) with the access given, then
    // the service with SERVICE_ALL_ACCESS. A service that does not exist leaves the service
    // handle empty without a log line (Create needs that); other failures are logged.
    ServiceControl(const CStdStr& serviceName, const CStdStr& computerName, uint32_t managerAccess);
    virtual ~ServiceControl();
    ServiceControl(const ServiceControl&) = delete;
    ServiceControl& operator=(const ServiceControl&) = delete;

    // True when the service was found (or created by Create).
    bool Exists() const { return m_service != platform::kNullScHandle; }
    // True when the service reports SERVICE_RUNNING.
    bool isRunning();
    // Starts the service and waits for it to run; true when it runs afterwards (also when it
    // already ran). A running service gets its stopped dependents back.
    virtual bool start();
    // Stops the service (first its active dependents when withDependents is set) and waits for
    // it; true when it is stopped afterwards.
    virtual bool stop(bool withDependents);
    // Polls the status until it is the wanted state or the check point stops moving; the state
    // last read, 0 when the first query fails.
    uint32_t waitOnService(uint32_t wantedState);

    // Creates the service (see the manager's CreateService) with error control
    // SERVICE_ERROR_NORMAL and the Local System account. An empty display name stands for the
    // service name; a program path holding a blank is stored quoted. dependencies: service names
    // each ended by a NUL, the list ended by an empty name, or null. The new handle becomes the
    // service handle. The manager must have been opened with SC_MANAGER_CREATE_SERVICE.
    bool Create(const CStdStr& displayName, const CStdStr& programPath, uint32_t serviceAccess,
                uint32_t serviceType, uint32_t startType, const char* dependencies);
    // Marks the service for deletion and closes the handle. Without force a running service is
    // stopped first, and kept when it does not stop.
    bool Delete(bool force);
    // Sets the description through "ChangeServiceConfig2A" of "ADVAPI32.DLL", looked up at run
    // time; a missing library or function fails without a log line.
    bool SetDescription(const CStdStr& text);

    // Stops the active dependents one by one; when one refuses, starts all of them again and
    // returns false.
    bool stopDependents();
    // Starts the dependents noted for this service in the table, in order, and empties the list.
    void restartDependents();

    // Empties the stopped-dependents table (tests).
    static void ResetForTests();

  private:
    CStdStr m_serviceName;
    CStdStr m_computerName;
    platform::ScHandle m_manager = platform::kNullScHandle;
    platform::ScHandle m_service = platform::kNullScHandle;
};
