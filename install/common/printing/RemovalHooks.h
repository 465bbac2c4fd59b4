// RemovalHooks: the test that keeps the uninstaller in place while a scanner device that the
// driver list names is still present (a printer driver marked for uninstall keeps it too; the
// uninstaller asks PrintKiller for that).
//
// The engine may set the hook before building components; a hook left null gives the default:
// the scanner test of a Scan action made from an empty field list. Tests set their own.
// Process-wide; one thread at a time.
#pragma once

namespace RemovalHooks {

// True when the answer holds.
using TestFn = bool (*)();

struct Hooks {
    TestFn scannerPresent = nullptr;
};

void Set(const Hooks& hooks);
// Back to the defaults.
void ResetForTests();

bool IsScannerPresent();

}  // namespace RemovalHooks
