#include "printing/RemovalHooks.h"

#include <ostream>

#include "core/DebugLog.h"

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

int CountLoggedItems(const CStdStr& component) {
    return Current().countItems != nullptr ? Current().countItems(component) : 0;
}

void RemoveLoggedItems(const CStdStr& component, GuiEngineTransfer* sink) {
    if (Current().removeItems == nullptr) {
        GetDebugLog() << "RemovalHooks::RemoveLoggedItems: no removal of logged items for "
                      << component << std::endl;
        return;
    }
    Current().removeItems(component, sink);
}

bool IsDriverMarkedForUninstall() {
    return Current().driverMarkedForUninstall != nullptr && Current().driverMarkedForUninstall();
}

bool IsScannerPresent() {
    return Current().scannerPresent != nullptr && Current().scannerPresent();
}

}  // namespace RemovalHooks
