// A system library that callers load at run time and whose functions they look up by name
// (internal to the layer; Advapi.h and SetupApi.h are built on it).
//
// Windows: loading a library that is not there fails with 126 (module not found); looking up a
// function that it does not export gives no address and 127 (procedure not found). Here the
// library is a table of this layer's functions under their export names, and tests can make the
// library, or single functions, missing. The switches are process-wide and stay until reset.
//
// Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace platform {

// A function address as the table keeps it; the caller casts it to the function's type.
using ProcAddress = void (*)();

class FunctionTable {
  public:
    explicit FunctionTable(std::map<std::string, ProcAddress, std::less<>> functions)
        : functions_(std::move(functions)) {}

    // True when the library loads; false with the last error 126 while it is switched missing.
    bool Load();
    // The function's address; nullptr with the last error 127 when the library was not loaded,
    // the name is unknown or the function is switched missing. Names match exactly.
    ProcAddress GetProc(bool loaded, std::string_view name);
    // Adds or replaces a function.
    void Register(std::string_view name, ProcAddress function);
    void SetLibraryMissing(bool missing);
    void SetFunctionMissing(std::string_view name, bool missing);
    // Every switch off again.
    void ResetFaults();

  private:
    std::mutex mutex_;
    std::map<std::string, ProcAddress, std::less<>> functions_;
    bool libraryMissing_ = false;
    std::set<std::string, std::less<>> missingFunctions_;
};

// A table library loaded for the life of the object; the services' library classes derive from
// it with their own table.
class TableLibrary {
  public:
    // Loads the library; when it is switched missing, IsLoaded() is false and the last error 126.
    explicit TableLibrary(FunctionTable& table) : table_(table), loaded_(table.Load()) {}
    TableLibrary(const TableLibrary&) = delete;
    TableLibrary& operator=(const TableLibrary&) = delete;

    bool IsLoaded() const { return loaded_; }

    // The function's address; nullptr with last error 127 when the library is not loaded, the
    // name is unknown or the function is switched missing. Names match exactly.
    ProcAddress GetProc(std::string_view name) const { return table_.GetProc(loaded_, name); }

    template <class Fn>
    Fn Get(std::string_view name) const {
        return reinterpret_cast<Fn>(GetProc(name));
    }

  private:
    FunctionTable& table_;
    bool loaded_ = false;
};

}  // namespace platform
