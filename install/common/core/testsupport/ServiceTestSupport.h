// Helpers of the service, spooler and mutex tests: a test machine with the default services, its
// debug log, and the process-wide state of these classes reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SpoolerControl.h"
#include "core/testsupport/LogTestSupport.h"
#include "platform/KernelObjects.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/Spooler.h"

namespace servicetest {

using logtest::kLogPath;

// The current state of a service (0 when it cannot be queried).
inline uint32_t ServiceState(const std::string& name, const std::string& computer = "") {
    const platform::ScHandle manager =
        platform::OpenSCManager(computer, "", platform::kScManagerConnect);
    const platform::ScHandle service =
        platform::OpenService(manager, name, platform::kServiceQueryStatus);
    platform::ServiceStatus status;
    status.currentState = 0;
    platform::QueryServiceStatus(service, &status);
    platform::CloseServiceHandle(service);
    platform::CloseServiceHandle(manager);
    return status.currentState;
}

class ServiceTest : public logtest::LogTest {
  protected:
    // A stopped demand-start service; deps: names each ended by '|'.
    static void AddService(const std::string& name, const std::string& deps = "",
                           const std::string& computer = "") {
        std::string list = deps;
        for (char& c : list) {
            c = c == '|' ? '\0' : c;
        }
        list += '\0';
        const platform::ScHandle manager =
            platform::OpenSCManager(computer, "", platform::kScManagerAllAccess);
        const platform::ScHandle service = platform::CreateService(
            manager, name, "", platform::kServiceAllAccess, platform::kServiceWin32OwnProcess,
            platform::kServiceDemandStart, platform::kServiceErrorNormal, name + ".exe", nullptr,
            nullptr, deps.empty() ? nullptr : list.c_str(), nullptr, nullptr);
        ASSERT_NE(service, platform::kNullScHandle) << name;
        platform::CloseServiceHandle(service);
        platform::CloseServiceHandle(manager);
    }

    static uint32_t StateOf(const std::string& name, const std::string& computer = "") {
        return ServiceState(name, computer);
    }
};

}  // namespace servicetest
