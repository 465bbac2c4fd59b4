// RemovalHooks: the removal services the general components call that live in other parts of the
// install library: the removal of a component's logged items, and the two tests that keep the
// uninstaller in place (a printer driver marked for uninstall, a scanner device still present).
//
// The engine sets the hooks it has once, before building components; each hook left null answers
// with its default: no logged items counted or removed (a debug-log line says that the removal
// was skipped), no marked driver, no scanner. Tests set their own. Process-wide; one thread at a
// time.
#pragma once

#include "core/CStdStr.h"

class GuiEngineTransfer;

namespace RemovalHooks {

// Number of items the uninstall log holds for the component (its progress steps on removal).
using CountItemsFn = int (*)(const CStdStr& component);
// Removes from the machine and the log what the uninstall log records for the component,
// advancing the sink (may be null) by one per item.
using RemoveItemsFn = void (*)(const CStdStr& component, GuiEngineTransfer* sink);
// True when the answer holds.
using TestFn = bool (*)();

struct Hooks {
    CountItemsFn countItems = nullptr;
    RemoveItemsFn removeItems = nullptr;
    TestFn driverMarkedForUninstall = nullptr;
    TestFn scannerPresent = nullptr;
};

void Set(const Hooks& hooks);
// Back to the defaults.
void ResetForTests();

int CountLoggedItems(const CStdStr& component);
void RemoveLoggedItems(const CStdStr& component, GuiEngineTransfer* sink);
bool IsDriverMarkedForUninstall();
bool IsScannerPresent();

}  // namespace RemovalHooks
