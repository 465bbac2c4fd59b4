// Window styles and placement: GetWindowLongA and SetWindowLongA with GWL_EXSTYLE, and
// SetWindowPos.
//
// Windows behaviour reproduced:
// - Every window has extended style bits (WS_EX_...). GetWindowLongA(window, GWL_EXSTYLE) gives
//   them; SetWindowLongA(window, GWL_EXSTYLE, bits) replaces them and returns the bits it
//   replaced. A handle that names no window gives 0 with last error 1400; an index these calls do
//   not keep gives 0 with last error 1413 (invalid index). A successful call does not clear the
//   last error, so a caller that must tell an answer 0 from a failure sets it to 0 first.
// - WS_EX_LAYOUTRTL lays the window out from right to left (its children's x counted from its
//   right edge, its content mirrored); with WS_EX_NOINHERITLAYOUT the windows made inside it do
//   not take that layout from it.
// - A change of the style bits shows only once the window is told that its frame changed:
//   SetWindowPos with SWP_FRAMECHANGED. SetWindowPos also moves (unless SWP_NOMOVE) and sizes
//   (unless SWP_NOSIZE) the window; it returns false with 1400 for a handle that names no window.
//
// Here the windows are those of the GUI toolkit, which the GUI makes known through a host
// (SetWindowStyleHost): it says which handles are windows, hears every change of a window's
// extended style (and gives a toolkit window the right-to-left layout of WS_EX_LAYOUTRTL), and
// carries out SetWindowPos. The extended bits themselves are kept here, per window, where tests
// read them; a window that its host reports gone loses its bits, and the host tells the layer
// when a window is destroyed (ForgetWindowStyles). Without a host only the windows of this
// process's message queues (MessageQueue.h) are windows; their changes reach nobody.
//
// All functions may be called from any thread; the host's functions run on the caller's thread,
// without any lock held.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/WindowMessages.h"

namespace platform {

// Indices of GetWindowLongA and SetWindowLongA.
inline constexpr int kGwlStyle = -16;
inline constexpr int kGwlExStyle = -20;

// Extended styles.
inline constexpr uint32_t kWsExRight = 0x00001000;
inline constexpr uint32_t kWsExRtlReading = 0x00002000;
inline constexpr uint32_t kWsExLeftScrollbar = 0x00004000;
inline constexpr uint32_t kWsExNoInheritLayout = 0x00100000;
inline constexpr uint32_t kWsExLayoutRtl = 0x00400000;

// SetWindowPos flags.
inline constexpr uint32_t kSwpNoSize = 0x0001;
inline constexpr uint32_t kSwpNoMove = 0x0002;
inline constexpr uint32_t kSwpNoZOrder = 0x0004;
inline constexpr uint32_t kSwpNoActivate = 0x0010;
inline constexpr uint32_t kSwpFrameChanged = 0x0020;

// The error of an index that GetWindowLongA and SetWindowLongA do not keep.
inline constexpr uint32_t kErrorInvalidIndex = 1413;

// One SetWindowPos call.
struct WindowPlacement {
    WindowHandle window = 0;
    WindowHandle insertAfter = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    uint32_t flags = 0;
};

// The GUI's windows (see above); any function may be empty.
struct WindowStyleHost {
    // Whether the handle names a window of the GUI.
    std::function<bool(WindowHandle window)> isWindow;
    // The window's extended style changed from before to after.
    std::function<void(WindowHandle window, uint32_t before, uint32_t after)> extendedStyleChanged;
    // Carries out SetWindowPos on a window of the GUI.
    std::function<void(const WindowPlacement& placement)> setWindowPos;
};

// Installs the host of the GUI's windows; an empty one removes it.
void SetWindowStyleHost(WindowStyleHost host);

// The window's extended style (see above).
int32_t GetWindowLongA(WindowHandle window, int index);
// Replaces the window's extended style and returns the bits replaced (see above).
int32_t SetWindowLongA(WindowHandle window, int index, int32_t value);
// Moves, sizes and refreshes the window (see above).
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width,
                  int height, uint32_t flags);

// Forgets the extended style of a window that is destroyed.
void ForgetWindowStyles(WindowHandle window);

// Forgets every window's style (part of the layer's reset for tests). The host stays: it is the
// GUI's wiring, installed once per process.
void ResetWindowStylesForTests();

}  // namespace platform
