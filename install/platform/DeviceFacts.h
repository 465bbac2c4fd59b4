// DeviceFacts: a yes-or-no fact about each host device (a file system), found once per device of
// the process and kept (internal to the layer). Thread-safe.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class DeviceFacts {
  public:
    // The device's fact: as found before, else as `find` gives it now. When `find` gives nullopt
    // (the fact cannot be found this time) the answer is false and `find` is asked again next
    // time.
    template <typename Find>
    bool Of(dev_t device, Find find) {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const auto& [known, fact] : facts_) {
            if (known == device) {
                return fact;
            }
        }
        const std::optional<bool> found = find();
        if (found) {
            facts_.emplace_back(device, *found);
        }
        return found.value_or(false);
    }

  private:
    std::mutex mutex_;
    std::vector<std::pair<dev_t, bool>> facts_;
};

}  // namespace platform
