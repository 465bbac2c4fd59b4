#include "platform/Advapi.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/LastError.h"
#include "platform/Safer.h"

namespace platform {

namespace {

struct AdvapiState {
    std::mutex mutex;
    std::map<std::string, ProcAddress, std::less<>> functions = {
        {"SetEntriesInAclA", reinterpret_cast<ProcAddress>(&SetEntriesInAcl)},
        {"SaferCreateLevel", reinterpret_cast<ProcAddress>(&SaferCreateLevel)},
        {"SaferComputeTokenFromLevel", reinterpret_cast<ProcAddress>(&SaferComputeTokenFromLevel)},
        {"SaferCloseLevel", reinterpret_cast<ProcAddress>(&SaferCloseLevel)},
    };
    bool libraryMissing = false;
    std::set<std::string, std::less<>> missingFunctions;
};

AdvapiState& State() {
    static AdvapiState state;
    return state;
}

}  // namespace

AdvapiLibrary::AdvapiLibrary() {
    AdvapiState& state = State();
    std::lock_guard lock(state.mutex);
    loaded_ = !state.libraryMissing;
    if (!loaded_) {
        SetLastError(kErrorModNotFound);
    }
}

ProcAddress AdvapiLibrary::GetProc(std::string_view name) const {
    AdvapiState& state = State();
    std::lock_guard lock(state.mutex);
    auto it = state.functions.find(name);
    if (!loaded_ || it == state.functions.end() || state.missingFunctions.contains(name)) {
        SetLastError(kErrorProcNotFound);
        return nullptr;
    }
    return it->second;
}

void RegisterAdvapiFunction(std::string_view name, ProcAddress function) {
    AdvapiState& state = State();
    std::lock_guard lock(state.mutex);
    state.functions.insert_or_assign(std::string(name), function);
}

void SetAdvapiLibraryMissing(bool missing) {
    AdvapiState& state = State();
    std::lock_guard lock(state.mutex);
    state.libraryMissing = missing;
}

void SetMissingAdvapiFunction(std::string_view name, bool missing) {
    AdvapiState& state = State();
    std::lock_guard lock(state.mutex);
    if (missing) {
        state.missingFunctions.emplace(name);
    } else if (auto it = state.missingFunctions.find(name); it != state.missingFunctions.end()) {
        state.missingFunctions.erase(it);
    }
}

void ResetAdvapiFaults() {
    AdvapiState& state = State();
    std::lock_guard lock(state.mutex);
    state.libraryMissing = false;
    state.missingFunctions.clear();
}

}  // namespace platform
