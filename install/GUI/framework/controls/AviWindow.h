// AviWindow: the animation window of the window templates. While it is shown it plays a silent
// animation from an AVI file in a loop, through the system's video window (platform/VideoWindow.h),
// a child of this window.
//
// The animation starts when the window is made, stops when it is hidden and starts again from its
// first frame whenever the window is shown, also when it already was. The window's colours are
// those of its data; it never takes the keyboard focus. Its data is an AviData, which names the
// file; a window whose data is of another kind plays nothing and makes no video window. A file
// the video window cannot open shows nothing and says nothing.
//
// GUI thread only.
#pragma once

#include <wx/window.h>

#include "core/CStdStr.h"
#include "platform/WindowMessages.h"

class ControlData;

class AviWindow : public wxWindow {
  public:
    // The style when the template gives none.
    static constexpr long kDefaultStyle = wxTAB_TRAVERSAL;
    // The video window: a visible child without play bar, menu, error box or open command.
    static const uint32_t kVideoStyle;

    // data: the control's data, not owned. The window has no id of its own (-1); the factory
    // gives it the registered one.
    AviWindow(wxWindow* parent, ControlData* data, const wxPoint& position, const wxSize& size,
              long style = kDefaultStyle);
    // Stops the animation and closes the video window.
    ~AviWindow() override;

    // Plays the animation in a loop from its first frame, making the video window on the first
    // call. Nothing without an animation.
    void Play();

    // The toolkit's show, then Play when showing, else the animation stops.
    bool Show(bool show = true) override;

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // The video window; 0 before the first Play and without an animation.
    platform::WindowHandle GetVideoWindow() const { return video_; }

  private:
    bool hasAnimation_ = false;
    CStdStr file_;
    platform::WindowHandle video_ = 0;
};
