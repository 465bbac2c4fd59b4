// DependentFileMap: which printer drivers of the machine use which files, so that the removal of
// logged items keeps a file that a driver still needs. The printer-driver removal fills it from
// the spooler before an uninstall; until then it is empty and keeps nothing.
//
// Process-wide, used by one thread at a time.
#pragma once

#include "core/CStdStr.h"

class DependentFileMap {
  public:
    DependentFileMap() = delete;

    // Records that the driver uses the file (full path, ignoring case).
    static void Add(const CStdStr& file, const CStdStr& driver);
    // True when the file may go: no driver uses it, or the only driver that does is the given one
    // (ignoring case).
    static bool CanRemove(const CStdStr& file, const CStdStr& driver);
    // Forgets every entry.
    static void Clear();
};
