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

#include "platform/Security.h"

namespace platform {

// A function address as the table keeps it; the caller casts it to the function's type.
using ProcAddress = void (*)();

// The signature behind "SetEntriesInAclA".
using SetEntriesInAclFunction = uint32_t (*)(uint32_t count, const ExplicitAccess* entries,
                                             const Acl* oldAcl, Acl* newAcl);

// The loaded library for the life of the object (LoadLibrary on construction, FreeLibrary on
// destruction).
class AdvapiLibrary {
  public:
    // Loads the library; when it is switched missing, IsLoaded() is false and the last error 126.
    AdvapiLibrary();
    ~AdvapiLibrary() = default;
    AdvapiLibrary(const AdvapiLibrary&) = delete;
    AdvapiLibrary& operator=(const AdvapiLibrary&) = delete;

    bool IsLoaded() const { return loaded_; }

    // The function's address; nullptr with last error 127 when the library is not loaded, the
    // name is unknown or the function is switched missing. Names match exactly.
    ProcAddress GetProc(std::string_view name) const;

    template <class Fn>
    Fn Get(std::string_view name) const {
        return reinterpret_cast<Fn>(GetProc(name));
    }

  private:
    bool loaded_ = false;
};

// Adds (or replaces) a function of the library's table.
void RegisterAdvapiFunction(std::string_view name, ProcAddress function);

// Test switches: the whole library missing, or one function missing.
void SetAdvapiLibraryMissing(bool missing);
void SetMissingAdvapiFunction(std::string_view name, bool missing = true);
// Every switch off again.
void ResetAdvapiFaults();

}  // namespace platform
