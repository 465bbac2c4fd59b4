// CheckBox: the check box of the window templates, which draws its box itself and shows its
// caption beside it (IndicatorControl).
//
// Each change of its value queues kEvtCheckboxCheck (7778) on the parent with the new value as the
// event's integer (1 checked, 0 not): a press of the left button (on the box or its caption), or
// of the space bar, toggles it at once; the release changes nothing. Setting the value it already
// has queues nothing. Alt with any key, and every key but the space bar, travel on.
//
// A new check box starts checked when the window registry's text of its id is "true", and queues
// one 7778 with its first value in any case.
//
// Its face: a sunken white box (its frame from the system's dark shadow, black, grey, light grey
// and white), filled with the 3-D light colour while pressed, with a tick in the button-text
// colour while checked or pressed with the pointer inside it; a disabled box is grey, its tick too.
//
// The toolkit knows the class by the name "CheckBox" (kind-of tests of the script functions).
// GUI thread only.
#pragma once

#include "framework/controls/IndicatorControl.h"

class CheckBox : public IndicatorControl {
  public:
    // The factory's style: no border.
    static constexpr long kDefaultStyle = wxBORDER_NONE;

    CheckBox(wxWindow* parent, wxWindowID id, const CStdStr& caption, const wxPoint& position,
             const wxSize& size, long style = kDefaultStyle,
             const wxValidator& validator = wxDefaultValidator, const wxString& name = "check");

    // Queues 7778 with the current value on the parent; nothing without a parent.
    void Click() override;
    // Stores a new value, ends any press, repaints and queues 7778; nothing for the current value.
    void SetValue(bool value) override;
    bool GetValue() const override { return checked_; }

    // Enables or disables the box and its caption, which turns grey.
    bool Enable(bool enable = true) override;

  protected:
    void drawIndicator(wxDC& dc, bool focused) override;

  private:
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);

    bool checked_ = false;

    wxDECLARE_ABSTRACT_CLASS(CheckBox);
};
