/*
 * Answers loads and name lookups from a map of functions, with two kinds of fault switch laid over
 * it. The switches leave the map untouched, so turning them off brings the functions back.
 */
#include "platform/FunctionTable.h"

#include "platform/LastError.h"

namespace platform {

bool FunctionTable::Load() {
    std::lock_guard lock(mutex_);
    if (libraryMissing_) {
        SetLastError(kErrorModNotFound);
        return false;
    }
    return true;
}

ProcAddress FunctionTable::GetProc(bool loaded, std::string_view name) {
    // The library switch is not asked here: a caller that loaded before it was set still passes
    // loaded as true and gets its addresses.
    std::lock_guard lock(mutex_);
    auto it = functions_.find(name);
    if (!loaded || it == functions_.end() || missingFunctions_.contains(name)) {
        SetLastError(kErrorProcNotFound);
        return nullptr;
    }
    return it->second;
}

void FunctionTable::Register(std::string_view name, ProcAddress function) {
    std::lock_guard lock(mutex_);
    functions_.insert_or_assign(std::string(name), function);
}

void FunctionTable::SetLibraryMissing(bool missing) {
    std::lock_guard lock(mutex_);
    libraryMissing_ = missing;
}

void FunctionTable::SetFunctionMissing(std::string_view name, bool missing) {
    std::lock_guard lock(mutex_);
    if (missing) {
        // The name need not be registered, and a later Register does not lift the switch.
        missingFunctions_.emplace(name);
    } else if (auto it = missingFunctions_.find(name); it != missingFunctions_.end()) {
        missingFunctions_.erase(it);
    }
}

void FunctionTable::ResetFaults() {
    std::lock_guard lock(mutex_);
    libraryMissing_ = false;
    missingFunctions_.clear();
}

}  // namespace platform
