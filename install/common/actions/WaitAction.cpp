/*
 * Tests once whether the named service is running and sets freeze_ to the opposite; the code here
 * does not block. Perform returns true even for a stopped service, so the answer lies in freeze_.
 */
#include "actions/WaitAction.h"

#include <ostream>

#include "core/DebugLog.h"
#include "core/ServiceControl.h"
#include "core/SpoolerControl.h"

namespace {

constexpr size_t kFieldCount = 2;
constexpr uint32_t kManagerAccess = 0x34;

}  // namespace

WaitAction::WaitAction(std::vector<CStdStr>& fields) {
    fields.resize(kFieldCount);
    if (CompareIgnoreCase(fields[0].c_str(), "SERVICE") == 0) {
        operation_ = kService;
    } else {
        GetDebugLog() << "WaitAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    serviceName_ = fields[1];
    fields.clear();
}

bool WaitAction::Perform() {
    // Cleared first, so that a call without a valid operation leaves no freeze set.
    freeze_ = false;
    if (operation_ != kService) {
        return false;
    }
    bool running = false;
    if (CompareIgnoreCase(serviceName_.c_str(), "Spooler") == 0) {
        SpoolerControl spooler;
        running = spooler.isRunning();
    } else {
        ServiceControl service(serviceName_, "", kManagerAccess);
        running = service.isRunning();
    }
    freeze_ = !running;
    return true;
}
