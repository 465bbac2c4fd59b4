// Mutex: a named system mutex shared by every process of the computer, so that the engine, the
// uninstaller and other programs of the product family keep out of each other's way.
//
// From Windows 2000 on the name lives in the machine-wide name space ("Global\" + name); on older
// systems it is used as given. The object is made or opened without being taken; a failure to
// get it is logged, and every operation then fails.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "platform/KernelObjects.h"

class Mutex {
  public:
    explicit Mutex(const CStdStr& name);
    // Releases the mutex (once), then closes the handle.
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // True when this thread now owns the mutex; an abandoned mutex or a time-out gives false.
    bool Wait(uint32_t milliseconds);
    // False when there is no handle or this thread does not own the mutex.
    bool Release();
    // True when the mutex existed before this object opened it.
    bool AlreadyExisted() const { return m_alreadyExisted; }

  private:
    platform::KernelHandle m_handle = platform::kNullKernelHandle;
    bool m_alreadyExisted = false;
};
