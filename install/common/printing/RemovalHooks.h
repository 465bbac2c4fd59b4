// RemovalHooks: the two tests that keep the uninstaller in place and that other parts of the
// install library answer: a printer driver of the printer-removal bookkeeping marked for
// uninstall, and a scanner device that the driver list names still present.
//
// The engine sets the hooks once, before building components; a hook left null gives the default:
// no marked driver (the printer-removal bookkeeping sets its hook when it has marked drivers), and
// the scanner test of a Scan action made from an empty field list. Tests set their own.
// Process-wide; one thread at a time.
#pragma once

namespace RemovalHooks {

// True when the answer holds.
using TestFn = bool (*)();

struct Hooks {
    TestFn driverMarkedForUninstall = nullptr;
    TestFn scannerPresent = nullptr;
};

void Set(const Hooks& hooks);
// Back to the defaults.
void ResetForTests();

bool IsDriverMarkedForUninstall();
bool IsScannerPresent();

}  // namespace RemovalHooks
