/*
 * Keeps the platform layer's style bits and the toolkit's windows in step. A change of bits goes
 * down through SetWindowLongA and comes back through the host callbacks, which find the toolkit
 * window by its handle and then set its layout direction, place it or repaint it.
 * InstallWindowStyleHost must therefore run before bits are changed, or no layout follows them. A
 * set of watched windows, shared by the callbacks, ties the bits to the life of their window.
 */
#include "framework/base/ExtendedStyle.h"

#include <wx/splitter.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <set>

#include "core/OSInfo.h"
#include "framework/base/StyleTranslation.h"
#include "framework/base/WxBridge.h"
#include "platform/WindowStyles.h"

namespace {

// Windows whose destruction the layer hears of; the toolkit sends each its destroy event once.
std::set<const wxWindow*>& WatchedWindows() {
    static auto* watched = new std::set<const wxWindow*>();  // used until the toolkit ends
    return *watched;
}

// Binds the destroy handler once per window, however often its bits change; the set's insert tells
// whether it is bound already. The handler takes the window out of the set again, so that a later
// window at the same address gets a handler of its own.
void ForgetWhenDestroyed(wxWindow& window) {
    if (!WatchedWindows().insert(&window).second) {
        return;
    }
    window.Bind(wxEVT_DESTROY, [&window](wxWindowDestroyEvent& event) {
        // The event of a child travels up to its parents.
        if (event.GetEventObject() == &window) {
            WatchedWindows().erase(&window);
            platform::ForgetWindowStyles(HandleOf(&window));
        }
        // Lets the other handlers of the destroy event, the toolkit's included, see it as well.
        event.Skip();
    });
}

// Tells the system that the window's frame changed, so that its new style is drawn.
void RedrawFrame(platform::WindowHandle handle) {
    // The zeros are placeholders: the flags for no move, no size and no reordering make the call
    // pass over them.
    platform::SetWindowPos(handle, 0, 0, 0, 0, 0,
                           platform::kSwpFrameChanged | platform::kSwpNoActivate |
                               platform::kSwpNoZOrder | platform::kSwpNoMove |
                               platform::kSwpNoSize);
}

bool HasBits(uint32_t style, uint32_t bits) {
    return (style & bits) == bits;
}

void OnExtendedStyleChanged(platform::WindowHandle handle, uint32_t before, uint32_t after) {
    wxWindow* window = WindowOfHandle(handle);
    if (window == nullptr) {
        return;
    }
    // Bits kept past the window's end would fall to a later window that gets the same handle.
    ForgetWhenDestroyed(*window);
    const bool mirrored = HasBits(after, platform::kWsExLayoutRtl);
    // Only a flip of the mirroring bit sets the direction; a change of other bits leaves the
    // window's present direction alone.
    if (mirrored != HasBits(before, platform::kWsExLayoutRtl)) {
        window->SetLayoutDirection(mirrored ? wxLayout_RightToLeft : wxLayout_LeftToRight);
    }
}

void OnSetWindowPos(const platform::WindowPlacement& placement) {
    wxWindow* window = WindowOfHandle(placement.window);
    if (window == nullptr) {
        return;
    }
    // The flags say what not to do, so a clear bit asks for the move or the new size.
    const bool move = (placement.flags & platform::kSwpNoMove) == 0;
    const bool size = (placement.flags & platform::kSwpNoSize) == 0;
    if (move && size) {
        window->SetSize(placement.x, placement.y, placement.width, placement.height);
    } else if (move) {
        window->Move(placement.x, placement.y);
    } else if (size) {
        window->SetSize(placement.width, placement.height);
    }
    if ((placement.flags & platform::kSwpFrameChanged) != 0) {
        window->Refresh();
    }
}

// Left-to-right for the window and its descendants, except those mirrored by bits of their own
// (and what lies inside them).
void LayOutLeftToRight(wxWindow& window) {
    if (HasBits(GetExtendedStyle(window), platform::kWsExLayoutRtl)) {
        return;
    }
    // The toolkit mirrors a window made inside a mirrored one, so the direction can be
    // right-to-left with no bit to show for it.
    if (window.GetLayoutDirection() == wxLayout_RightToLeft) {
        window.SetLayoutDirection(wxLayout_LeftToRight);
    }
    for (wxWindow* child : window.GetChildren()) {
        LayOutLeftToRight(*child);
    }
}

}  // namespace

void InstallWindowStyleHost() {
    platform::SetWindowStyleHost(platform::WindowStyleHost{
        [](platform::WindowHandle handle) { return WindowOfHandle(handle) != nullptr; },
        &OnExtendedStyleChanged, &OnSetWindowPos});
}

uint32_t GetExtendedStyle(const wxWindow& window) {
    return static_cast<uint32_t>(platform::GetWindowLongA(HandleOf(&window), platform::kGwlExStyle));
}

void AddExtendedStyle(wxWindow& window, uint32_t bits) {
    if (bits == 0) {
        return;
    }
    const platform::WindowHandle handle = HandleOf(&window);
    const uint32_t style = GetExtendedStyle(window);
    // The host callback changes the layout direction within this call, before the frame is
    // redrawn.
    platform::SetWindowLongA(handle, platform::kGwlExStyle, static_cast<int32_t>(style | bits));
    RedrawFrame(handle);
}

void ReplaceWindowStyle(wxWindow& window, uint32_t style) {
    StyleKind kind = StyleKind::kWindow;
    if (dynamic_cast<wxTopLevelWindow*>(&window) != nullptr) {
        kind = StyleKind::kTopLevel;
    } else if (dynamic_cast<wxSplitterWindow*>(&window) != nullptr) {
        kind = StyleKind::kSplitter;
    }
    window.SetWindowStyleFlag(TranslateStyle(kind, style));
    RedrawFrame(HandleOf(&window));
}

void SetRightToLeftLayout(wxWindow& window) {
    const bool nt4 = OSInfo().GetType() == OSInfo::kWinNT4;
    AddExtendedStyle(window, nt4 ? platform::kWsExRtlReading | platform::kWsExRight
                                 : platform::kWsExLayoutRtl | platform::kWsExNoInheritLayout);
}

void FollowParentLayout(wxWindow& window) {
    const wxWindow* parent = window.GetParent();
    // A window without a parent is treated like one whose parent has no bits: it is laid out
    // left-to-right unless its own bits mirror it.
    const uint32_t parentStyle = parent != nullptr ? GetExtendedStyle(*parent) : 0;
    if (HasBits(parentStyle, platform::kWsExLayoutRtl) &&
        !HasBits(parentStyle, platform::kWsExNoInheritLayout)) {
        AddExtendedStyle(window, platform::kWsExLayoutRtl);
        return;
    }
    LayOutLeftToRight(window);
}
