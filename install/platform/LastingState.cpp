#include "platform/LastingState.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Room for every LastingState of the layer.
constexpr size_t kMaxLastingStates = 16;

struct Release {
    void (*release)(void* state);
    void* state;
};

// Plain data, so that it is never destroyed either: the list must outlive every static of the
// library whose unload runs it.
struct Releases {
    std::mutex mutex;
    Release entries[kMaxLastingStates];
    size_t count;
};

constinit Releases releases{};

}  // namespace

namespace detail {

void RegisterLastingState(void (*release)(void* state), void* state) {
    std::lock_guard lock(releases.mutex);
    if (releases.count == kMaxLastingStates) {
        // A programming error (a new LastingState without room for it), found by the first test.
        std::fprintf(stderr, "platform::RegisterLastingState: more than %zu lasting states\n",
                     kMaxLastingStates);
        std::abort();
    }
    releases.entries[releases.count++] = Release{release, state};
}

}  // namespace detail

void ReleaseLastingStates() {
    for (;;) {
        Release entry{};
        {
            std::lock_guard lock(releases.mutex);
            if (releases.count == 0) {
                return;
            }
            entry = releases.entries[--releases.count];
        }
        // Without the lock: a destructor may use (and so make anew) another lasting state.
        entry.release(entry.state);
    }
}

}  // namespace platform
