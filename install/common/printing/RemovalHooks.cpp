/*
 * Keeps one process-wide Hooks value and answers the scanner question from it, falling back to a
 * Scan action built from no fields while the hook is null.
 */
#include "printing/RemovalHooks.h"

#include <vector>

#include "actions/ScanAction.h"
#include "core/CStdStr.h"

namespace RemovalHooks {
namespace {

Hooks& Current() {
    static Hooks hooks;
    return hooks;
}

}  // namespace

void Set(const Hooks& hooks) {
    Current() = hooks;
}

void ResetForTests() {
    Current() = Hooks();
}

bool IsScannerPresent() {
    if (Current().scannerPresent != nullptr) {
        return Current().scannerPresent();
    }
    std::vector<CStdStr> fields;
    return ScanAction(fields).HasMatchingDevice();
}

}  // namespace RemovalHooks
