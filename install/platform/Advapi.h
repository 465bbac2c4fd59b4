// Run-time lookup of the functions that the system takes from "ADVAPI32.DLL".
//
// Some callers do not link the security functions they need but load "ADVAPI32.DLL" at run time
// and look a function up by name (LoadLibrary, GetProcAddress, FreeLibrary), so that a system
// without the library or without the function makes only that one operation fail. Loading a
// missing library fails with error 126 (module not found); looking up a missing function gives
// no address and error 127 (procedure not found).
//
// Here the library is a table of this layer's functions under their Windows export names
// ("SetEntriesInAclA" is SetEntriesInAcl of Security.h, with that function's signature). Tests
// can make the library missing, or single functions missing; the switches are process-wide and
// stay until they are reset.
//
// All functions may be called from any thread.
#pragma once

#include <string_view>

#include "platform/FunctionTable.h"
#include "platform/Security.h"

namespace platform {

// The signature behind "SetEntriesInAclA".
using SetEntriesInAclFunction = uint32_t (*)(uint32_t count, const ExplicitAccess* entries,
                                             const Acl* oldAcl, Acl* newAcl);

// The loaded library for the life of the object (LoadLibrary on construction, FreeLibrary on
// destruction; see TableLibrary).
class AdvapiLibrary : public TableLibrary {
  public:
    AdvapiLibrary();
};

// Adds (or replaces) a function of the library's table.
void RegisterAdvapiFunction(std::string_view name, ProcAddress function);

// Test switches: the whole library missing, or one function missing.
void SetAdvapiLibraryMissing(bool missing);
void SetMissingAdvapiFunction(std::string_view name, bool missing = true);
// Every switch off again.
void ResetAdvapiFaults();

}  // namespace platform
