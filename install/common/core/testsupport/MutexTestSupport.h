// Helpers of the tests that meet a named mutex someone else holds.
#pragma once

#include <string>
#include <utility>

#include "core/Mutex.h"
#include "platform/KernelObjects.h"

namespace mutextest {

// Holds the named mutex on a thread of its own, as another program would, from its construction
// (which returns once the mutex is owned) until it is destroyed.
class HeldMutex {
  public:
    explicit HeldMutex(std::string name) : name_(std::move(name)) {
        held_ = platform::CreateEvent(nullptr, true, false, "");
        leave_ = platform::CreateEvent(nullptr, true, false, "");
        thread_ = platform::CreateThread(
            nullptr, 0,
            [this]() -> uint32_t {
                Mutex mutex(name_);
                const bool taken = mutex.Wait(platform::kInfinite);
                platform::SetEvent(held_);
                platform::WaitForSingleObject(leave_, platform::kInfinite);
                return taken ? 0 : 1;
            },
            0, nullptr);
        platform::WaitForSingleObject(held_, platform::kInfinite);
    }
    ~HeldMutex() {
        platform::SetEvent(leave_);
        platform::WaitForSingleObject(thread_, platform::kInfinite);
        for (platform::KernelHandle handle : {thread_, held_, leave_}) {
            platform::CloseHandle(handle);
        }
    }
    HeldMutex(const HeldMutex&) = delete;
    HeldMutex& operator=(const HeldMutex&) = delete;

  private:
    std::string name_;
    platform::KernelHandle held_ = platform::kNullKernelHandle;
    platform::KernelHandle leave_ = platform::kNullKernelHandle;
    platform::KernelHandle thread_ = platform::kNullKernelHandle;
};

}  // namespace mutextest
