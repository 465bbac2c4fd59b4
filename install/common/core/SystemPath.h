// SystemPath: a PathObject made from a system-folder code.
//
// Scripts, component files and the engine name the folders of the running Windows by number;
// SystemPath turns such a code into a path whose directory part is that folder, in the normal form
// of PathObject. The name part is left empty by every code but 4, which names the driver cabinet
// file. A folder that the system does not give, or a registry value that is absent, yields an
// empty directory part: callers test HasDir or the existence of the file they build. Codes
// outside 0 to 29 leave the object unchanged and write one debug-log line.
//
// Codes: 0 and 28 the package folder (the working directory, two folders up); 1 common files;
// 2 the current directory; 3 the desktop (all-users flag: the common desktop); 4 the driver
// cabinet file; 5 to 8 the driver caches (5: x64 on a 64-bit system, else i386; 6 i386; 7 amd64;
// 8 x64); 9 fonts; 10 the working directory; 11 the printer-driver folder; 12 its version
// sub-folder (2 on NT 4.0, 3 from 2000 on); 13 the print-processor folder; 14 program files;
// 15 SendTo; 16 and 17 the printer-driver folder two and one folders up on NT; 18 the start
// menu's programs (all-users flag: the common ones); 19 the system folder; 20 Inf; 21 the drive of
// the Windows folder; 22 the temporary folder; 23 the Windows folder; 24 the Windows 9x driver
// folder (Win40\0); 25 and 26 the version 3 and 2 driver folders; 27 the common application
// data; 29 the user's documents.
//
// The working directory: the folder of the install package, which holds its Config folder. It
// is one process-wide text, set by SetWorkingDirA/SetWorkingDirW; while it is empty, the folder
// of the running program stands in for it. Used by one thread at a time.
#pragma once

#include "core/CStdStr.h"
#include "core/PathObject.h"

class SystemPath : public PathObject {
  public:
    // Both parts empty.
    SystemPath() = default;
    // An empty path, then ctor(code, allUsers).
    explicit SystemPath(int code, bool allUsers = false);

    // Sets the directory part from the folder code. Only the codes 0, 4, 10 and 28 change the
    // name part; the all-users flag matters only for the codes 3 and 18.
    void ctor(int code, bool allUsers);

    // The process-wide working directory, stored unchecked and not normalised; an empty text
    // returns to the program's own folder.
    static void SetWorkingDir(const CStdStr& path);
    static CStdStr GetWorkingDir();
    // Returns the working directory to its state at load (empty).
    static void ResetForTests();

  private:
    // Sets the directory part to the registry value (root, key, value), read as text.
    void setFromRegistry(const char* root, const char* key, const char* value);
    // Goes up one folder: the directory part becomes FolderOf of itself.
    void up();
};
