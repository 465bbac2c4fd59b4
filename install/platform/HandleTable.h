// The handles of one kind of object that this process has open (services, kernel objects,
// printers, registry keys, file searches): a map from handle to object under a mutex.
//
// Windows hands out handle values that are multiples of four, from a start value of each kind;
// a closed value is not given out again while the process lives. The table counts up from
// `first` by `step`.
//
// All functions may be called from any thread. Functions that take a callback run it under the
// table's mutex: the callback must not use the table again.
#pragma once

#include <map>
#include <mutex>
#include <utility>

namespace platform {

template <typename Handle, typename T>
class HandleTable {
  public:
    explicit HandleTable(Handle first, Handle step = 4) : next_(first), step_(step) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Adds an object and returns its new handle.
    Handle Add(T object) {
        std::lock_guard lock(mutex_);
        const Handle handle = next_;
        next_ += step_;
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    // Adds an object under a handle chosen by the caller (one that is unique beyond this
    // process); false when the handle is already open.
    bool Insert(Handle handle, T object) {
        std::lock_guard lock(mutex_);
        return objects_.emplace(handle, std::move(object)).second;
    }

    // Runs visit(T&) on the handle's object; false when the handle is not open. NOTE: a pointer
    // kept from the callback stays valid until the handle is removed, so only a caller that
    // serialises its removals under a lock of its own may keep one.
    template <typename Visitor>
    bool Visit(Handle handle, Visitor&& visit) {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(handle);
        if (it == objects_.end()) {
            return false;
        }
        std::forward<Visitor>(visit)(it->second);
        return true;
    }

    // A copy of the handle's object; false when the handle is not open.
    bool Get(Handle handle, T* object) {
        return Visit(handle, [&](T& found) { *object = found; });
    }

    // Takes the handle's object out of the table (the handle is closed); false when it is not
    // open.
    bool Take(Handle handle, T* object) {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(handle);
        if (it == objects_.end()) {
            return false;
        }
        *object = std::move(it->second);
        objects_.erase(it);
        return true;
    }

    // Closes the handle; false when it is not open.
    bool Remove(Handle handle) {
        std::lock_guard lock(mutex_);
        return objects_.erase(handle) != 0;
    }

    // Runs each(T&) on every object.
    template <typename Each>
    void ForEach(Each&& each) {
        std::lock_guard lock(mutex_);
        for (auto& [handle, object] : objects_) {
            each(object);
        }
    }

    // Runs each(handle) on every handle, in ascending order.
    template <class Each>
    void ForEachHandle(Each&& each) {
        std::lock_guard lock(mutex_);
        for (const auto& entry : objects_) {
            each(entry.first);
        }
    }

    // Closes every handle; the values go on counting.
    void Clear() {
        std::lock_guard lock(mutex_);
        objects_.clear();
    }

  private:
    std::mutex mutex_;
    std::map<Handle, T> objects_;
    Handle next_;
    const Handle step_;
};

}  // namespace platform
