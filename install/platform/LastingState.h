// Process-wide objects of the layer that outlive the statics, and their release when a shared
// library that carries its own copy of the layer is unloaded.
//
// Some state of the layer (the registry's cached stores and open keys, the clock, the machines'
// wake-up counters, the process token) is made on first use and never destroyed: a detached
// thread of the layer may still use it while the process exits, after the statics are gone. In a
// program that is right. A shared library that links the layer (Engine) has a copy of its own of
// every such object, and the library may be loaded and unloaded many times in one process: each
// unload would lose that copy's objects, their memory and the files they keep open. So the
// library calls ReleaseLastingStates when it is unloaded, after its last use of the layer.
//
// A LastingState is a namespace-scope `constinit` object: it is never destroyed itself (its
// destructor is trivial), so it stays usable until the code that holds it is unmapped.
#pragma once

#include <atomic>
#include <mutex>

namespace platform {

namespace detail {

// Adds a release to the list that ReleaseLastingStates runs. Called once per LastingState, when
// it makes its object.
void RegisterLastingState(void (*release)(void* state), void* state);

}  // namespace detail

// Frees the object of every LastingState of this copy of the layer, the latest made first.
// For the unload of a shared library only: no thread may use the layer while it runs. A later use
// makes the object anew.
void ReleaseLastingStates();

// One object of type T, made by the first Get and never destroyed but by ReleaseLastingStates.
// Get may be called from any thread.
template <typename T>
class LastingState {
  public:
    constexpr LastingState() = default;
    LastingState(const LastingState&) = delete;
    LastingState& operator=(const LastingState&) = delete;

    T& Get() {
        if (T* object = object_.load(std::memory_order_acquire)) {
            return *object;
        }
        std::lock_guard lock(mutex_);
        T* object = object_.load(std::memory_order_relaxed);
        if (object == nullptr) {
            object = new T;
            object_.store(object, std::memory_order_release);
            if (!registered_) {
                registered_ = true;
                detail::RegisterLastingState(&Release, this);
            }
        }
        return *object;
    }

  private:
    static void Release(void* self) {
        auto* state = static_cast<LastingState*>(self);
        T* object = nullptr;
        {
            std::lock_guard lock(state->mutex_);
            object = state->object_.exchange(nullptr, std::memory_order_acq_rel);
            state->registered_ = false;
        }
        delete object;
    }

    std::mutex mutex_;
    std::atomic<T*> object_{nullptr};
    bool registered_ = false;
};

}  // namespace platform
