#include "actions/MutexAction.h"

#include <cstdlib>
#include <ostream>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/Mutex.h"
#include "platform/Clock.h"

namespace {

constexpr size_t kFieldCount = 3;
constexpr uint32_t kWaitMs = 500;

}  // namespace

MutexAction::MutexAction(std::vector<CStdStr>& fields) {
    fields.resize(kFieldCount);
    if (CompareIgnoreCase(fields[0].c_str(), "Create") == 0) {
        operation_ = kCreate;
    } else {
        GetDebugLog() << "MutexAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    name_ = fields[1];
    holdMs_ = std::atoi(fields[2].c_str());
    fields.clear();
}

bool MutexAction::Perform() {
    if (operation_ != kCreate) {
        return false;
    }
    Mutex mutex(name_);
    if (mutex.Wait(kWaitMs) && holdMs_ > 0) {
        platform::Clock::Sleep(static_cast<uint32_t>(holdMs_));
    }
    return true;
}

void MutexAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_).Name(name_).Number(holdMs_);
}
