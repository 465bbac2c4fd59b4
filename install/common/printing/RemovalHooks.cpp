#include "printing/RemovalHooks.h"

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

bool IsDriverMarkedForUninstall() {
    return Current().driverMarkedForUninstall != nullptr && Current().driverMarkedForUninstall();
}

bool IsScannerPresent() {
    return Current().scannerPresent != nullptr && Current().scannerPresent();
}

}  // namespace RemovalHooks
