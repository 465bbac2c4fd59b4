// Software-restriction (Safer) levels and the access tokens computed from them.
//
// Windows XP and later let a program start another one with fewer rights: SaferCreateLevel opens
// a level of a scope (SAFER_SCOPEID_MACHINE 1, SAFER_SCOPEID_USER 2) by its id (SAFER_LEVELID_
// FULLYTRUSTED 0x40000, NORMALUSER 0x20000, CONSTRAINED 0x10000, UNTRUSTED 0x1000, DISALLOWED 0);
// SaferComputeTokenFromLevel makes a restricted copy of a token (null: the calling thread's own)
// for that level, and SaferCloseLevel closes the level. The token is closed with CloseHandle.
// A bad scope or level gives 87; a handle that is not open gives 6. Windows 2000 and older have
// no Safer functions: they are missing from ADVAPI32 there (127).
//
// Here a token carries its level: CreateProcessAsUser (Process.h) records it on the new process,
// so tests can see that a program was started as a limited user; its groups and privileges are
// those of Token.h. The functions are
// reached through the ADVAPI32 run-time lookup (Advapi.h) under their export names
// "SaferCreateLevel", "SaferComputeTokenFromLevel" and "SaferCloseLevel" (tests make them
// missing there with the lookup's switches).
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>

#include "platform/Token.h"

namespace platform {

using SaferLevelHandle = uint64_t;

inline constexpr uint32_t kSaferScopeIdMachine = 1;
inline constexpr uint32_t kSaferScopeIdUser = 2;
inline constexpr uint32_t kSaferLevelIdDisallowed = 0x00000;
inline constexpr uint32_t kSaferLevelIdUntrusted = 0x01000;
inline constexpr uint32_t kSaferLevelIdConstrained = 0x10000;
inline constexpr uint32_t kSaferLevelIdNormalUser = 0x20000;
inline constexpr uint32_t kSaferLevelIdFullyTrusted = 0x40000;
inline constexpr uint32_t kSaferLevelOpen = 1;

bool SaferCreateLevel(uint32_t scopeId, uint32_t levelId, uint32_t openFlags,
                      SaferLevelHandle* level, void* reserved);
// inToken: kNullTokenHandle for the calling thread's token. flags and reserved are not used.
bool SaferComputeTokenFromLevel(SaferLevelHandle level, TokenHandle inToken, TokenHandle* outToken,
                                uint32_t flags, void* reserved);
bool SaferCloseLevel(SaferLevelHandle level);

// The signatures behind the export names.
using SaferCreateLevelFunction = bool (*)(uint32_t, uint32_t, uint32_t, SaferLevelHandle*, void*);
using SaferComputeTokenFromLevelFunction = bool (*)(SaferLevelHandle, TokenHandle, TokenHandle*,
                                                    uint32_t, void*);
using SaferCloseLevelFunction = bool (*)(SaferLevelHandle);

// Tokens are closed, and their levels read, with the functions of Token.h.

// Closes every level (tests).
void ResetSaferForTests();

}  // namespace platform
