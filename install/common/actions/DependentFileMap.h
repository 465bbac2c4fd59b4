// DependentFileMap: which printer drivers of the machine use which files, so that the removal of
// logged items keeps a file that a driver still needs. The printer-driver removal fills it from
// the spooler before an uninstall and empties it as drivers go; until then it is empty and keeps
// nothing.
//
// Process-wide, used by one thread at a time.
#pragma once

#include <vector>

#include "core/CStdStr.h"

class DependentFileMap {
  public:
    DependentFileMap() = delete;

    // Records that the driver uses the file (full path, ignoring case).
    static void Add(const CStdStr& file, const CStdStr& driver);
    // True when the file may go: no driver uses it, or the only driver that does is the given one
    // (ignoring case).
    static bool CanRemove(const CStdStr& file, const CStdStr& driver);
    // Takes the driver (ignoring case) off every file's list and returns, in key order, the
    // files whose list is then empty, as the map holds them (full paths in lower case).
    static std::vector<CStdStr> DropDriver(const CStdStr& driver);
    // The files whose list holds the driver (ignoring case), as DropDriver gives them.
    static std::vector<CStdStr> FilesOf(const CStdStr& driver);
    // Forgets the file's entry.
    static void Erase(const CStdStr& file);
    // Forgets every entry.
    static void Clear();
};
