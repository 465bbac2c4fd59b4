/*
 * Wraps a named kernel mutex: the constructor picks the name and gets the handle, and the other
 * operations check that handle first, so an object whose creation failed can still be used and
 * just answers false.
 */
#include "core/Mutex.h"

#include "core/DebugLog.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace {

// Windows 2000 or later (NT 5 or 6) on the local machine.
bool Is2000OrLater() {
    const platform::MachineProfile profile = platform::Machine::Local().Profile();
    return profile.platformId == platform::kPlatformWin32Nt &&
           (profile.osMajor == 5 || profile.osMajor == 6);
}

}  // namespace

Mutex::Mutex(const CStdStr& name) {
    const CStdStr fullName = Is2000OrLater() ? CStdStr("Global\\" + name) : name;
    m_handle = platform::CreateMutex(nullptr, false, fullName);
    if (m_handle == platform::kNullKernelHandle) {
        const uint32_t code = platform::GetLastError();
        GetDebugLog() << "Mutex::ctor: Could not get a handle to the mutex." << std::endl;
        GetDebugLog() << "\tMutex name: " << fullName << std::endl;
        GetDebugLog() << "\tError code: " << code << std::endl;
        return;
    }
    // CreateMutex succeeds for an existing mutex too and tells the difference through the last
    // error, so the code is read here, before another system call can replace it.
    m_alreadyExisted = platform::GetLastError() == platform::kErrorAlreadyExists;
}

Mutex::~Mutex() {
    if (m_handle != platform::kNullKernelHandle) {
        platform::ReleaseMutex(m_handle);
        platform::CloseHandle(m_handle);
    }
}

bool Mutex::Wait(uint32_t milliseconds) {
    return m_handle != platform::kNullKernelHandle &&
           platform::WaitForSingleObject(m_handle, milliseconds) == platform::kWaitObject0;
}

bool Mutex::Release() {
    return m_handle != platform::kNullKernelHandle && platform::ReleaseMutex(m_handle);
}
