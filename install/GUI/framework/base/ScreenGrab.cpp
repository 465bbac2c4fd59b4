#include "framework/base/ScreenGrab.h"

#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <bit>

// Last: Xlib defines macros (None, Status, ...) that would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A colour channel of an X pixel, scaled to 0..255.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

wxImage GrabWindowImage(wxWindow& window) {
    window.Update();
    wxRect area = window.GetScreenRect();
    if (window.IsTopLevel()) {
        // NOTE: a right-to-left window mirrors its client coordinates: its client x 0 is the
        // right edge, and the left edge is at its client width.
        const wxSize size = window.GetClientSize();
        const bool mirrored = window.GetLayoutDirection() == wxLayout_RightToLeft;
        area = wxRect(window.ClientToScreen(wxPoint(mirrored ? size.x : 0, 0)), size);
    }
    // The pixels come from the X server through the toolkit's own connection: after its
    // drawing, in order. (The toolkit's screen DC keeps a copy of what it read first.)
    auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
    const Window root = DefaultRootWindow(display);
    area.Intersect(wxRect(0, 0, DisplayWidth(display, DefaultScreen(display)),
                          DisplayHeight(display, DefaultScreen(display))));
    wxImage image(std::max(area.width, 1), std::max(area.height, 1));
    XSync(display, False);
    XImage* pixels = area.IsEmpty() ? nullptr
                                    : XGetImage(display, root, area.x, area.y, area.width,
                                                area.height, AllPlanes, ZPixmap);
    if (pixels == nullptr) {
        return image;
    }
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            image.SetRGB(x, y, Channel(pixel, pixels->red_mask), Channel(pixel, pixels->green_mask),
                         Channel(pixel, pixels->blue_mask));
        }
    }
    XDestroyImage(pixels);
    return image;
}
