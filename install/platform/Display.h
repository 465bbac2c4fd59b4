// The display: the desktop window and the device contexts that tell what the screen is like
// (GetDesktopWindow, GetWindowDC, ReleaseDC, GetDeviceCaps).
//
// Windows behaviour reproduced:
// - GetDesktopWindow gives the handle of the desktop window, the window that covers the screen;
//   it is the same handle for the whole session.
// - GetWindowDC gives a device context of a window's whole area; 0, with last error 1400, for a
//   handle that names no window. Every context it gives is handed back with ReleaseDC, which
//   returns 1 when it released the context and 0 when the context was not the window's (or was
//   released already).
// - GetDeviceCaps(LOGPIXELSX, LOGPIXELSY) of a display context gives the screen's logical dots
//   per inch across and down: 96 at the normal font size, 120 at large fonts. An index that the
//   device does not answer gives 0, and so does a context that is not open.
//
// Here the screen's dots per inch are the machine profile's `dpi` (96 unless the profile says
// otherwise); the desktop is the only window with contexts, and no other device capability is
// modelled.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>

#include "platform/WindowMessages.h"

namespace platform {

// A device context; 0 is none.
using DeviceContext = uint64_t;

// GetDeviceCaps indices.
inline constexpr int kLogPixelsX = 88;
inline constexpr int kLogPixelsY = 90;

// The desktop window's handle (see above).
WindowHandle GetDesktopWindow();

// A context of the window's whole area; 0 with last error 1400 when the handle names no window
// that has contexts.
DeviceContext GetWindowDC(WindowHandle window);

// 1 when the context was given for the window and is released now; 0 otherwise.
int ReleaseDC(WindowHandle window, DeviceContext context);

// The capability of the context's device (see above); 0 for a context that is not open and for
// an index the display does not answer.
int GetDeviceCaps(DeviceContext context, int index);

// Forgets every open context (part of the layer's reset for tests).
void ResetDisplayForTests();

}  // namespace platform
