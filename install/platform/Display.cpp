/*
 * Models the screen as one desktop window whose device contexts are numbers in a shared table
 * guarded by a mutex. GetWindowDC adds an entry, GetDeviceCaps answers only while the entry is
 * there, and ReleaseDC removes it. The resolution is not stored here but read from the machine
 * profile at each query.
 */
#include "platform/Display.h"

#include <map>
#include <mutex>

#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

// Below the numbers that the message queues give the windows that programs make, so the
// desktop's handle never names another window.
constexpr WindowHandle kDesktopWindow = 0x10000;
constexpr DeviceContext kFirstContext = 0x2000;

struct Contexts {
    std::mutex mutex;
    // Each open context with the window it was given for.
    std::map<DeviceContext, WindowHandle> open;
    DeviceContext next = kFirstContext;
};

Contexts& TheContexts() {
    static Contexts contexts;
    return contexts;
}

}  // namespace

WindowHandle GetDesktopWindow() {
    return kDesktopWindow;
}

DeviceContext GetWindowDC(WindowHandle window) {
    if (window != kDesktopWindow) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    Contexts& contexts = TheContexts();
    std::lock_guard lock(contexts.mutex);
    // Numbers only go up until a reset, so a released context is not confused with a newer one.
    const DeviceContext context = contexts.next++;
    contexts.open.emplace(context, window);
    return context;
}

int ReleaseDC(WindowHandle window, DeviceContext context) {
    Contexts& contexts = TheContexts();
    std::lock_guard lock(contexts.mutex);
    const auto found = contexts.open.find(context);
    if (found == contexts.open.end() || found->second != window) {
        return 0;
    }
    contexts.open.erase(found);
    return 1;
}

int GetDeviceCaps(DeviceContext context, int index) {
    {
        // The inner block releases the table's lock before the machine profile is read.
        Contexts& contexts = TheContexts();
        std::lock_guard lock(contexts.mutex);
        if (contexts.open.count(context) == 0) {
            return 0;
        }
    }
    if (index == kLogPixelsX || index == kLogPixelsY) {
        return static_cast<int>(Machine::Local().Profile().dpi);
    }
    return 0;
}

void ResetDisplayForTests() {
    Contexts& contexts = TheContexts();
    std::lock_guard lock(contexts.mutex);
    contexts.open.clear();
    // Numbering restarts at 0x2000, so a context kept across a reset may match a new one.
    contexts.next = kFirstContext;
}

}  // namespace platform
