/*
 * Keeps the extended style bits per window handle and passes style changes and placements on to an
 * installed host. Each call takes its own reference to the host, asks who owns the handle, and
 * only then touches the bits. The mutex guards the map and the host pointer for short sections and
 * is released before a host function runs, so the host may call back into these functions.
 */
#include "platform/WindowStyles.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/LastError.h"
#include "platform/MessageQueue.h"

namespace platform {

namespace {

struct Styles {
    std::mutex mutex;
    // A window without an entry has the bits 0.
    std::map<WindowHandle, uint32_t> extended;
    // Shared, so that a call keeps the host it started with while another thread replaces it.
    std::shared_ptr<const WindowStyleHost> host;
};

Styles& TheStyles() {
    static Styles styles;
    return styles;
}

std::shared_ptr<const WindowStyleHost> Host() {
    Styles& styles = TheStyles();
    std::lock_guard lock(styles.mutex);
    return styles.host;
}

// Whose window the handle names.
enum class Owner { kNone, kHost, kMessageQueue };

// A window that is none any more loses its bits.
Owner OwnerOf(WindowHandle window, const WindowStyleHost* host) {
    if (host != nullptr && host->isWindow && host->isWindow(window)) {
        return Owner::kHost;
    }
    if (IsWindow(window)) {
        return Owner::kMessageQueue;
    }
    ForgetWindowStyles(window);
    return Owner::kNone;
}

// Whether GetWindowLongA and SetWindowLongA may go on: a window and an index they keep; else the
// last error says which is wrong.
bool KeptIndexOfWindow(WindowHandle window, const WindowStyleHost* host, int index) {
    // The window is checked before the index, so a call with both wrong reports 1400, not 1413.
    if (OwnerOf(window, host) == Owner::kNone) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    if (index != kGwlExStyle) {
        SetLastError(kErrorInvalidIndex);
        return false;
    }
    return true;
}

}  // namespace

void SetWindowStyleHost(WindowStyleHost host) {
    Styles& styles = TheStyles();
    std::lock_guard lock(styles.mutex);
    // An empty host is stored as an object whose functions are empty, which is why callers test
    // each function as well as the pointer.
    styles.host = std::make_shared<const WindowStyleHost>(std::move(host));
}

int32_t GetWindowLongA(WindowHandle window, int index) {
    // The temporary shared pointer lives until the whole condition is evaluated, so the raw
    // pointer stays valid during the check.
    if (!KeptIndexOfWindow(window, Host().get(), index)) {
        return 0;
    }
    Styles& styles = TheStyles();
    std::lock_guard lock(styles.mutex);
    const auto found = styles.extended.find(window);
    return static_cast<int32_t>(found != styles.extended.end() ? found->second : 0);
}

int32_t SetWindowLongA(WindowHandle window, int index, int32_t value) {
    // Held for the whole call, so the host that vouched for the window is also the one told of the
    // change.
    const std::shared_ptr<const WindowStyleHost> host = Host();
    if (!KeptIndexOfWindow(window, host.get(), index)) {
        return 0;
    }
    const auto after = static_cast<uint32_t>(value);
    uint32_t before = 0;
    {
        Styles& styles = TheStyles();
        std::lock_guard lock(styles.mutex);
        // Creates the entry with 0 when there is none: a first call with 0x00400000 returns 0, and
        // a following call with 0 returns 0x00400000.
        uint32_t& bits = styles.extended[window];
        before = bits;
        bits = after;
    }
    // Runs after the lock is released, and also when before and after are equal.
    if (host != nullptr && host->extendedStyleChanged) {
        host->extendedStyleChanged(window, before, after);
    }
    return static_cast<int32_t>(before);
}

bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width,
                  int height, uint32_t flags) {
    const std::shared_ptr<const WindowStyleHost> host = Host();
    const Owner owner = OwnerOf(window, host.get());
    if (owner == Owner::kNone) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    // A window of the message queues has no one to carry out the placement, yet the call succeeds.
    if (owner == Owner::kHost && host->setWindowPos) {
        host->setWindowPos(WindowPlacement{window, insertAfter, x, y, width, height, flags});
    }
    return true;
}

void ForgetWindowStyles(WindowHandle window) {
    Styles& styles = TheStyles();
    std::lock_guard lock(styles.mutex);
    // Erasing a handle without an entry does nothing, so this may be called for any handle.
    styles.extended.erase(window);
}

void ResetWindowStylesForTests() {
    Styles& styles = TheStyles();
    std::lock_guard lock(styles.mutex);
    styles.extended.clear();
}

}  // namespace platform
