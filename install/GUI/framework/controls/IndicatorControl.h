// IndicatorControl: what the check box and the radio button of the window templates share. Each
// draws its indicator (a box, a circle) at the left and shows its caption in a TextWindow child
// beside it; a redirect handler (ExtButton::RedirectHandler) pushed onto the caption hands its
// left-button events to the control, so a click on the caption is a click on the control.
//
// The indicator is M pixels wide, M being the character height of the system's default GUI font
// (measured once, on the screen): the control's best size is (M, M). The caption window stands at
// (M + 6, 1), or (M - 8, 1) in a right-to-left language (the current language of NlsFile), and is
// the control's width less M + 10 wide and its height less 3 high.
//
// Paint draws the control's face: its background (the control's background colour, which it
// takes from its parent when that has one, else the system's button face), then the caption page is
// built again (so that it turns grey while the control is disabled), then the indicator and its
// marks, which each kind draws from its state: pressed (the left button or the space bar is down on
// the control), inside (while pressed, the pointer is over it), press highlight, focused, enabled,
// and its value. While the control has the keyboard focus and a caption, and is not pressed with
// the pointer inside, a dotted focus rectangle surrounds the caption.
//
// The pointer leaving a pressed control clears inside and the press highlight, coming back sets
// inside; losing the mouse capture or the keyboard focus ends the press.
//
// GUI thread only.
#pragma once

#include <wx/control.h>

#include <memory>

#include "core/CStdStr.h"
#include "framework/base/CustomEvents.h"
#include "framework/controls/ExtButton.h"
#include "framework/controls/TextWindow.h"

class IndicatorControl : public wxControl {
  public:
    // The shared forwarder of the caption's left-button events.
    using RedirectHandler = ExtButton::RedirectHandler;

    // The toolkit control, then the caption window showing the caption. When the toolkit cannot
    // make the control, the constructor stops and the object must not be used.
    IndicatorControl(wxWindow* parent, wxWindowID id, const CStdStr& caption,
                     const wxPoint& position, const wxSize& size, long style,
                     const wxValidator& validator, const wxString& name);
    // Takes the redirect handler off the caption window and destroys the caption window.
    ~IndicatorControl() override;

    // Queues the kind's state event on the parent (see the kinds).
    virtual void Click() = 0;
    virtual void SetValue(bool value) = 0;
    virtual bool GetValue() const = 0;
    // Shows the text as the caption; its links open only as a control value's (TextSource::kValue).
    virtual void SetCaption(const CStdStr& caption);

    // Draws the face (see above) on the DC; the paint handler draws on the window, tests on a
    // memory DC.
    void Paint(wxDC& dc);

    // M: the indicator's size.
    int GetIndicatorSize() const { return indicatorSize_; }
    TextWindow& GetCaptionWindow() const { return *caption_; }
    const CStdStr& GetCaption() const { return captionText_; }
    bool IsPressed() const { return pressed_; }
    bool IsInside() const { return inside_; }
    bool IsPressHighlighted() const { return pressHighlight_; }

    // The control takes the background colour of its parent window when that has one of its own.
    bool ShouldInheritColours() const override { return true; }

  protected:
    wxSize DoGetBestSize() const override;

    // Draws the indicator and its marks of the kind's table.
    virtual void drawIndicator(wxDC& dc, bool focused) = 0;
    // The focus rectangle around the caption, dotted in the system's dark shadow colour.
    void drawFocusRect(wxDC& dc) const;
    // Whether the focus rectangle is drawn: focused, a caption given at creation, and not pressed
    // with the pointer inside.
    bool showsFocusRect(bool focused) const;
    // Queues the event with the control's id, the control and its value on the parent.
    void queueState(const CommandEventType& type);
    // Builds the caption page anew.
    void showCaption();
    // Releases the mouse when the control holds it; whether it did.
    bool releaseCapture();

    bool pressed_ = false;
    bool inside_ = false;
    bool pressHighlight_ = false;

  private:
    void onPaint(wxPaintEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    // The pointer has come over a pressed control, or has left it.
    void pointerOver(bool over);

    std::unique_ptr<RedirectHandler> redirect_;
    wxPoint captionPosition_;
    // A child window: destroyed by the destructor.
    TextWindow* caption_ = nullptr;
    CStdStr captionText_;
    TextSource captionSource_ = TextSource::kTemplate;
    int indicatorSize_ = 0;
    bool captionEmpty_ = true;
    // The language was written right to left when the control was made.
    bool rtl_ = false;
};
