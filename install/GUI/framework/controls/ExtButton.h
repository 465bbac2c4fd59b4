// ExtButton: the push button of the window templates, which paints its own face.
//
// The caption is shown by a TextWindow child; a redirect handler pushed onto it hands the
// caption's left-button events to the button, so a click on the caption is a click on the
// button. The button's ButtonData (a process-wide default one when the template gave another
// kind) chooses the caption of each look (normal, selected: it has the focus, clicked, selected and
// clicked, disabled), the pictures, the four colours of its face and frame and its flags. A
// colour the data leaves unset is the system's (SystemColour): face the button face, focus colour
// the dark shadow, shadow the button shadow, outline the button highlight.
//
// A click is a press of the left button (on the button or its caption) released over the button,
// Enter, or the space bar released; Alt with either key does nothing and lets the key travel on.
// Moving the pointer off the button while it is pressed shows it raised, and back on pressed
// again. A button with mouse-over focus takes the keyboard focus when the pointer comes over it;
// when the pointer leaves, it shows its normal caption, the focus staying, until its state next
// changes (focus, press, pointer, keys, highlight, enabling). Tab passes, so that the keyboard
// focus can leave the button. A click hands the parent a button-clicked command event with the
// button's id at once (Click).
//
// A button whose data makes it a default button is one of the window's default buttons
// (WindowRegistry) from its construction to its destruction, and is drawn with the default frame
// while highlighted: showing such a button that thereby becomes the active default button moves
// the highlight to it, and hiding the active one moves it to the next, unless the keyboard focus
// is on another button of the window (which then stands for the default).
//
// The toolkit knows the class, and its three subclasses, by the name "ExtButton" (kind-of tests
// of the script functions). GUI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <memory>

#include "core/CStdStr.h"
#include "framework/controldata/ButtonData.h"

class ControlData;
class TextWindow;

class ExtButton : public wxControl {
  public:
    // The style when the template gives none: no border.
    static constexpr long kDefaultStyle = wxBORDER_NONE;

    // Hands the left-button events of the window it is pushed onto to its owner's event
    // processing and returns the owner's answer; every other event goes on along the chain.
    class RedirectHandler : public wxEvtHandler {
      public:
        explicit RedirectHandler(wxWindow& owner) : owner_(owner) {}
        bool ProcessEvent(wxEvent& event) override;

      private:
        wxWindow& owner_;
    };

    // data: the control's data, not owned; anything but a ButtonData means the defaults.
    ExtButton(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
              const wxSize& size, long style);
    ~ExtButton() override;

    // Hands the parent a button-clicked command event with the button's id and the integer 1,
    // at once; nothing without a parent. NOTE: the parent's handlers may destroy the button.
    virtual void Click();

    // Draws or stops drawing the button as the window's default button.
    void SetHighlight(bool on);
    bool IsHighlighted() const { return highlighted_; }
    // Sets the caption's two font faces and shows the plain caption again.
    void SetFonts(const wxString& normalFace, const wxString& fixedFace);

    // Shows or hides the button and moves the default highlight (see above).
    bool Show(bool show = true) override;
    // Enables or disables the button and its caption.
    bool Enable(bool enable = true) override;

    // Draws the face on the DC, with the caption of the look; the paint handler draws on the
    // window, tests on a memory DC.
    void Paint(wxDC& dc);

    bool IsPressed() const { return pressed_; }
    bool IsInside() const { return inside_; }
    TextWindow& GetCaptionWindow() const { return *caption_; }
    const ButtonData& GetData() const { return *data_; }

  private:
    void showCaption(const CStdStr& caption);
    // Repaints without erasing for a change of the button's state, which ends a leave reset.
    void repaint();
    // The colour of the role: the data's, else the system's.
    wxColour colourOf(ButtonData::Colour role) const;

    void onPaint(wxPaintEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onMotion(wxMouseEvent& event);
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);

    std::unique_ptr<RedirectHandler> redirect_;
    wxPoint normalCaptionPosition_{4, 4};
    wxPoint pressedCaptionPosition_{5, 5};
    // A child window: the toolkit deletes it with the button.
    TextWindow* caption_ = nullptr;
    const ButtonData* data_ = nullptr;
    bool pressed_ = false;
    bool inside_ = false;
    bool mouseOverFocus_ = false;
    bool defaultCandidate_ = false;
    bool highlighted_ = false;
    // Set when the pointer left a mouse-over-focus button: it shows the normal caption until its
    // state next changes. NOTE: not cleared by a paint, since the toolkit paints the button again
    // whenever its caption changes.
    bool leaveReset_ = false;
    wxBitmap images_[ButtonData::kImageCount];
    bool focusDotOnly_ = false;

    wxDECLARE_ABSTRACT_CLASS(ExtButton);
};
