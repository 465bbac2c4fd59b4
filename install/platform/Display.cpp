#include "platform/Display.h"

#include <map>
#include <mutex>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/MessageQueue.h"

namespace platform {

namespace {

// The desktop's handle: even like every window handle, and below the numbers given to the
// windows that programs make (MessageQueue.h), so it never names another window.
constexpr WindowHandle kDesktopWindow = 0x10000;

// The first number given to a device context.
constexpr DeviceContext kFirstContext = 0x1000;

struct OpenContexts {
    std::mutex mutex;
    // Each open context with the window it was given for.
    std::map<DeviceContext, WindowHandle> windows;
    DeviceContext next = kFirstContext;
};

OpenContexts& Contexts() {
    static OpenContexts contexts;
    return contexts;
}

}  // namespace

WindowHandle GetDesktopWindow() {
    return kDesktopWindow;
}

DeviceContext GetWindowDC(WindowHandle window) {
    if (window != kDesktopWindow && !IsWindow(window)) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    OpenContexts& contexts = Contexts();
    std::lock_guard lock(contexts.mutex);
    const DeviceContext context = contexts.next++;
    contexts.windows.emplace(context, window);
    return context;
}

int ReleaseDC(WindowHandle window, DeviceContext context) {
    OpenContexts& contexts = Contexts();
    std::lock_guard lock(contexts.mutex);
    const auto found = contexts.windows.find(context);
    if (found == contexts.windows.end() || found->second != window) {
        return 0;
    }
    contexts.windows.erase(found);
    return 1;
}

int GetDeviceCaps(DeviceContext context, int index) {
    {
        OpenContexts& contexts = Contexts();
        std::lock_guard lock(contexts.mutex);
        if (contexts.windows.find(context) == contexts.windows.end()) {
            return 0;
        }
    }
    switch (index) {
        case kLogPixelsX:
        case kLogPixelsY:
            return static_cast<int>(Machine::Local().Profile().dpi);
        default:
            return 0;
    }
}

void ResetDisplayForTests() {
    OpenContexts& contexts = Contexts();
    std::lock_guard lock(contexts.mutex);
    contexts.windows.clear();
    contexts.next = kFirstContext;
}

}  // namespace platform
