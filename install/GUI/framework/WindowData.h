// WindowData: the template data of a page (Window) and the base of the data of the windows that
// show a page's colours: the colours of the page (background and text; at first the system's
// window and window-text colours), its name (the element's ID, under which its control templates
// are stored), a second text that the template reader leaves empty, and its background bitmap,
// owned (already scaled to the screen by the template reader). The page takes its title from the
// caption.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

#include <memory>

#include "core/CStdStr.h"
#include "framework/ControlData.h"

class WindowData : public ControlData {
  public:
    // The system's window and window-text colours, empty texts, no bitmap.
    WindowData();

    const wxColour& GetBackgroundColour() const { return backgroundColour_; }
    void SetBackgroundColour(const wxColour& colour) { backgroundColour_ = colour; }
    const wxColour& GetTextColour() const { return textColour_; }
    void SetTextColour(const wxColour& colour) { textColour_ = colour; }
    // A copy of the window's name.
    CStdStr GetWindowName() const { return windowName_; }
    void SetWindowName(const CStdStr& name) { windowName_ = name; }
    CStdStr GetSecondText() const { return secondText_; }
    void SetSecondText(const CStdStr& text) { secondText_ = text; }
    // The background bitmap; null when there is none.
    const wxBitmap* GetBitmap() const { return bitmap_.get(); }
    void SetBitmap(std::unique_ptr<wxBitmap> bitmap) { bitmap_ = std::move(bitmap); }

  private:
    wxColour backgroundColour_;
    wxColour textColour_;
    CStdStr windowName_;
    CStdStr secondText_;
    std::unique_ptr<wxBitmap> bitmap_;
};
