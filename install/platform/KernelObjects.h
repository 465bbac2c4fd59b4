// Named kernel objects shared by the processes of a computer: mutexes.
//
// Windows names synchronisation objects in an object name space that every process of the
// computer shares. CreateMutex makes the named mutex, or opens it when it exists (the last error
// is then 183, already exists, and the initial-owner request is ignored; otherwise the last error
// is 0); OpenMutex only opens (2 when it does not exist). An object lives while any process has
// a handle to it: when the last handle is closed it is gone. Names are case-sensitive and hold no
// backslash other than after a name-space prefix (else 3). Since Windows 2000 the name spaces are
// "Global\" (the computer's) and "Local\" (the session's; a name without prefix is local too);
// the programs of a Windows 2000, XP or 2003 console run in session 0, whose local name space is
// the global one, while Vista puts them in session 1, apart from it. Windows NT 4.0 and 9x have
// one name space and no prefixes. Objects of different kinds share the name space: opening a
// name that belongs to another kind gives 6.
//
// A mutex is owned by one thread at a time; its owner may wait on it again (each wait needs a
// release). WaitForSingleObject returns WAIT_OBJECT_0 when the calling thread now owns it,
// WAIT_TIMEOUT when the time ran out, and WAIT_ABANDONED when its owner ended without releasing it
// (the caller then owns it). ReleaseMutex by a thread that does not own it fails with 288.
//
// Here the objects of a machine folder live in its folder "objects", one folder per name space:
// each handle holds a shared FolderLock on the object's file "<name>.open" (so that a crashed
// process lets go of its handles), and the object's state is kept in the StateFile
// "<name>.state", both changed only under the FolderLock "objects/lock". A state that cannot be
// written fails the call with 112 when the disk is full, else 1359, and the mutex stays as it
// was: CreateMutex makes no object, a wait (kWaitFailed) takes no ownership, a release gives none
// up. An owner is a process id and a thread id; an owner whose
// thread no longer exists has abandoned the mutex.
//
// Waits run on the layer's clock (Clock.h): a wait polls the object and sleeps between polls
// with Clock::Sleep, so in manual mode a wait that cannot be satisfied advances the clock by its
// time-out and returns WAIT_TIMEOUT without really sleeping.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Security.h"

namespace platform {

// A handle to a kernel object; 0 is no handle.
using KernelHandle = uint64_t;
inline constexpr KernelHandle kNullKernelHandle = 0;

// Wait results and the endless time-out.
inline constexpr uint32_t kWaitObject0 = 0x000;
inline constexpr uint32_t kWaitAbandoned = 0x080;
inline constexpr uint32_t kWaitTimeout = 0x102;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// Mutex access rights.
inline constexpr uint32_t kMutexModifyState = 0x0001;
inline constexpr uint32_t kMutexAllAccess = 0x1F0001;

inline constexpr uint32_t kErrorNotOwner = 288;

// An empty name makes an unnamed mutex that no other handle can open. security is accepted and
// not used.
KernelHandle CreateMutex(const SecurityAttributes* security, bool initialOwner,
                         std::string_view name);
KernelHandle OpenMutex(uint32_t access, bool inheritHandle, std::string_view name);
// kWaitObject0, kWaitAbandoned, kWaitTimeout, or kWaitFailed (6 for a handle that is not open, 5
// for a handle without SYNCHRONIZE).
uint32_t WaitForSingleObject(KernelHandle handle, uint32_t milliseconds);
bool ReleaseMutex(KernelHandle handle);
// Closes a handle of this file; 6 when it is not open. Ownership is not given up by closing.
bool CloseHandle(KernelHandle handle);

// Closes every handle this process holds (tests).
void ResetKernelObjectsForTests();

}  // namespace platform
