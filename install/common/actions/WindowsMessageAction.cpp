/*
 * Turns a line's two fields into an operation and a message name, then broadcasts when Perform is
 * called. The constructor reports a bad operation word just in the log and leaves operation_ at
 * kInvalid, which Perform later turns into its false result.
 */
#include "actions/WindowsMessageAction.h"

#include <ostream>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "platform/WindowMessages.h"

namespace {

constexpr size_t kFieldCount = 2;
constexpr char kShutdownMessage[] = "UWM_SHUTDOWN_APP-{DA1BECB7-4D99-4c99-9445-224AD08104ED}";
constexpr uint32_t kTimeoutMs = 100;

}  // namespace

WindowsMessageAction::WindowsMessageAction(std::vector<CStdStr>& fields) {
    // Pads a short line with empty fields, so both indexes below exist, and drops extra ones.
    fields.resize(kFieldCount);
    if (CompareIgnoreCase(fields[0].c_str(), "Broadcast") == 0) {
        operation_ = kBroadcast;
    } else {
        GetDebugLog() << "WindowsMessageAction::ctor: Invalid operation: " << fields[0]
                      << std::endl;
    }
    messageName_ = fields[1];
    fields.clear();
}

bool WindowsMessageAction::Perform() {
    if (operation_ != kBroadcast) {
        return false;
    }
    if (CompareIgnoreCase(messageName_.c_str(), "ShutdownApps") == 0) {
        const uint32_t message = platform::RegisterWindowMessage(kShutdownMessage);
        uint64_t answer = 0;
        // The call's result and the answer are both ignored, so a window that times out does not
        // fail the action.
        platform::SendMessageTimeout(platform::kHwndBroadcast, message, 0, int64_t{0},
                                     platform::kSmtoAbortIfHung, kTimeoutMs, &answer);
    }
    return true;
}

void WindowsMessageAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_).Name(messageName_);
}
