// WindowData, SplitterData and TextData: the template data of a page (Window), of a splitter and
// of a static text.
//
// WindowData: the data of a page and the base of the data of the windows that show a page's
// colours (AviData.h): the colours of the page (background and text; at first the system's window
// and window-text colours), its name (the element's ID, under which its control templates are
// stored), a second text that the template reader leaves empty, and its background bitmap, owned
// (already scaled to the screen by the template reader). The page (ChildWindow) takes its title
// from the caption.
//
// SplitterData: a WindowData with the splitter's sash position (pixels, 0 at first) and split
// mode (kHorizontal 1 or kVertical 2, the toolkit's values; kNoMode when the template gave none).
//
// TextData: a ControlData with the force-HTML flag of a static text: a text without it is shown
// as plain text in Chinese, Japanese, Korean and right-to-left languages.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

#include <memory>

#include "core/CStdStr.h"
#include "framework/controldata/ControlData.h"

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

class SplitterData : public WindowData {
  public:
    // The toolkit's split modes.
    static constexpr int kNoMode = -1;
    static constexpr int kHorizontal = 1;
    static constexpr int kVertical = 2;

    int GetSashPosition() const { return sashPosition_; }
    void SetSashPosition(int position) { sashPosition_ = position; }
    int GetSplitMode() const { return splitMode_; }
    void SetSplitMode(int mode) { splitMode_ = mode; }

  private:
    int sashPosition_ = 0;
    int splitMode_ = kNoMode;
};

class TextData : public ControlData {
  public:
    bool IsForceHtml() const { return forceHtml_; }
    void SetForceHtml(bool on) { forceHtml_ = on; }

  private:
    bool forceHtml_ = false;
};
