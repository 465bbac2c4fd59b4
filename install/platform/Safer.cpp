/*
 * Keeps open Safer levels in a handle table whose value is the level id, and turns a level into a
 * token by handing that id to the token code. A level must be created before a token is computed
 * from it; closing it removes only the table entry. Failures go through one helper that sets the
 * last error and returns false.
 */
#include "platform/Safer.h"

#include "platform/HandleTable.h"
#include "platform/LastError.h"

namespace platform {

namespace {

// Levels carry their level id.
HandleTable<SaferLevelHandle, uint32_t>& Levels() {
    static HandleTable<SaferLevelHandle, uint32_t> levels(4);
    return levels;
}

bool KnownLevel(uint32_t levelId) {
    // An exact list, not a range: 0x3000 is refused although it lies between two known ids.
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
    *level = Levels().Add(levelId);
    return true;
}

bool SaferComputeTokenFromLevel(SaferLevelHandle level, TokenHandle inToken, TokenHandle* outToken,
                                uint32_t flags, void* reserved) {
    uint32_t levelId = 0;
    uint32_t unused = 0;
    // The handles are checked before the output pointer, so a closed level with a null outToken
    // gives 6. The null token stands for the thread's own and is not looked up.
    if (!Levels().Get(level, &levelId) ||
        (inToken != kNullTokenHandle && !GetTokenLevel(inToken, &unused))) {
        return Fail(kErrorInvalidHandle);
    }
    if (outToken == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    *outToken = detail::OpenLevelToken(levelId);
    return true;
}

bool SaferCloseLevel(SaferLevelHandle level) {
    // Fail returns false, so the expression is true only when an open level was removed.
    return Levels().Remove(level) || Fail(kErrorInvalidHandle);
}

void ResetSaferForTests() {
    Levels().Clear();
}

}  // namespace platform
