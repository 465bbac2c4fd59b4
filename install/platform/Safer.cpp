#include "platform/Safer.h"

#include <map>
#include <mutex>

#include "platform/LastError.h"

namespace platform {

namespace {

struct SaferState {
    std::mutex mutex;
    uint64_t next = 4;
    std::map<SaferLevelHandle, uint32_t> levels;
    std::map<TokenHandle, uint32_t> tokens;
};

SaferState& State() {
    static SaferState state;
    return state;
}

bool KnownLevel(uint32_t levelId) {
    return levelId == kSaferLevelIdDisallowed || levelId == kSaferLevelIdUntrusted ||
           levelId == kSaferLevelIdConstrained || levelId == kSaferLevelIdNormalUser ||
           levelId == kSaferLevelIdFullyTrusted;
}

bool Fail(uint32_t code) {
    SetLastError(code);
    return false;
}

}  // namespace

bool SaferCreateLevel(uint32_t scopeId, uint32_t levelId, uint32_t openFlags,
                      SaferLevelHandle* level, void* reserved) {
    if ((scopeId != kSaferScopeIdMachine && scopeId != kSaferScopeIdUser) || !KnownLevel(levelId) ||
        level == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    SaferState& state = State();
    std::lock_guard lock(state.mutex);
    const SaferLevelHandle handle = state.next;
    state.next += 4;
    state.levels.emplace(handle, levelId);
    *level = handle;
    return true;
}

bool SaferComputeTokenFromLevel(SaferLevelHandle level, TokenHandle inToken, TokenHandle* outToken,
                                uint32_t flags, void* reserved) {
    SaferState& state = State();
    std::lock_guard lock(state.mutex);
    auto found = state.levels.find(level);
    if (found == state.levels.end() ||
        (inToken != kNullTokenHandle && !state.tokens.contains(inToken))) {
        return Fail(kErrorInvalidHandle);
    }
    if (outToken == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    const TokenHandle handle = state.next;
    state.next += 4;
    state.tokens.emplace(handle, found->second);
    *outToken = handle;
    return true;
}

bool SaferCloseLevel(SaferLevelHandle level) {
    SaferState& state = State();
    std::lock_guard lock(state.mutex);
    return state.levels.erase(level) == 1 || Fail(kErrorInvalidHandle);
}

bool CloseTokenHandle(TokenHandle token) {
    SaferState& state = State();
    std::lock_guard lock(state.mutex);
    return state.tokens.erase(token) == 1 || Fail(kErrorInvalidHandle);
}

bool GetTokenLevel(TokenHandle token, uint32_t* level) {
    SaferState& state = State();
    std::lock_guard lock(state.mutex);
    auto found = state.tokens.find(token);
    if (found == state.tokens.end()) {
        return Fail(kErrorInvalidHandle);
    }
    *level = found->second;
    return true;
}

uint32_t OpenTokenCount() {
    SaferState& state = State();
    std::lock_guard lock(state.mutex);
    return static_cast<uint32_t>(state.tokens.size());
}

void ResetSaferForTests() {
    SaferState& state = State();
    std::lock_guard lock(state.mutex);
    state.levels.clear();
    state.tokens.clear();
}

}  // namespace platform
