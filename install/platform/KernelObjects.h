// Named kernel objects shared by the processes of a computer: mutexes, events, file mappings;
// and threads.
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
// An event is signalled (SetEvent) or not (ResetEvent). A wait on a manual-reset event returns
// while it is signalled and leaves it so; a wait on an auto-reset event takes the signal: one
// waiter returns and the event is reset. CreateEvent of an existing event ignores the reset kind
// and initial state given.
//
// A file mapping backed by the paging file (no file handle) is a block of memory of the size
// given at creation (size 0: 87), filled with zeros, that every process of the computer can map
// (MapViewOfFile, with FILE_MAP_WRITE or FILE_MAP_READ; an offset that is no multiple of 64 KB
// gives 1132, a view beyond the end 5, write access through a handle without it 5). A view keeps
// the mapping alive after its handle is closed, until UnmapViewOfFile. Here the block is POSIX
// shared memory named after the machine folder and the object, so every process of the machine
// folder maps the same memory.
//
// A named object keeps the access list of the security attributes it was created with; without
// one it grants everybody everything. Opening it (Open*, or Create* of an existing one, which
// asks for all access) checks the calling thread's token (Security.h, ImpersonateUser) against
// that list: 5 when a right asked for is not granted. Generic rights in the list mean the kind's
// rights (GENERIC_ALL its all-access mask).
//
// CreateThread runs a function on a new thread; its handle is signalled when the function has
// returned, and GetExitCodeThread then gives its result (259, STILL_ACTIVE, until then).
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
// Every change of an object's state (release, set, a thread's end, a last handle closed) bumps a
// wake-up counter kept in shared memory of the machine folder ("objects/wake") and wakes the
// waiters of every process at once (futex). Waits run on the layer's clock (Clock.h): in manual
// mode a wait pauses with Clock::PauseUntil, so the clock reaches the wait's time-out only when
// every thread that takes part in the clock is waiting; a wait of the only such thread therefore
// times out at once, without real sleeping.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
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

// Event access rights.
inline constexpr uint32_t kEventModifyState = 0x0002;
inline constexpr uint32_t kEventAllAccess = 0x1F0003;

// File mapping protection and access rights.
inline constexpr uint32_t kPageReadOnly = 0x02;
inline constexpr uint32_t kPageReadWrite = 0x04;
inline constexpr uint32_t kFileMapWrite = 0x0002;
inline constexpr uint32_t kFileMapRead = 0x0004;
inline constexpr uint32_t kFileMapAllAccess = 0xF001F;
// The allocation granularity: view offsets are multiples of it.
inline constexpr uint64_t kAllocationGranularity = 0x10000;

// Thread access rights.
inline constexpr uint32_t kThreadAllAccess = 0x1F03FF;

inline constexpr uint32_t kErrorNotOwner = 288;
inline constexpr uint32_t kErrorMappedAlignment = 1132;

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

// Events: as CreateMutex and OpenMutex (183 with the existing event, 6 for another kind).
KernelHandle CreateEvent(const SecurityAttributes* security, bool manualReset, bool initialState,
                         std::string_view name);
KernelHandle OpenEvent(uint32_t access, bool inheritHandle, std::string_view name);
// False with 6 for a handle that is not an open event, 5 without EVENT_MODIFY_STATE.
bool SetEvent(KernelHandle handle);
bool ResetEvent(KernelHandle handle);

// Mappings backed by the paging file (the file handle is not taken: always the paging file).
// protect is kPageReadWrite or kPageReadOnly (else 87).
KernelHandle CreateFileMapping(const SecurityAttributes* security, uint32_t protect,
                               uint32_t maximumSizeHigh, uint32_t maximumSizeLow,
                               std::string_view name);
KernelHandle OpenFileMapping(uint32_t access, bool inheritHandle, std::string_view name);
// The view's address, or null with the last error set; bytes 0 maps to the end.
void* MapViewOfFile(KernelHandle mapping, uint32_t access, uint32_t offsetHigh, uint32_t offsetLow,
                    size_t bytes);
// False with 487 (invalid address) for an address that is no view of this process.
bool UnmapViewOfFile(const void* address);

// Threads. The function runs on a new thread that takes part in the manual clock (Clock.h);
// *threadId (may be null) receives its id. flags must be 0 (else 87).
KernelHandle CreateThread(const SecurityAttributes* security, size_t stackSize,
                          std::function<uint32_t()> function, uint32_t flags, uint32_t* threadId);
// *exitCode: the function's result, or 259 while it runs. False with 6 for no thread handle.
bool GetExitCodeThread(KernelHandle thread, uint32_t* exitCode);

// Closes every handle this process holds and unmaps its views (tests). Threads still running
// keep their own handles.
void ResetKernelObjectsForTests();

}  // namespace platform
