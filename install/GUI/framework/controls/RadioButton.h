// RadioButton: the radio button of the window templates, which draws its circle itself and shows
// its caption beside it (IndicatorControl).
//
// The radio buttons of one group are a run of consecutive radio buttons among their parent's
// children, starting at one whose style has the group bit (RB_GROUP, kGroupStyle); selecting one
// clears the others of its group. A press of the left button (on the button or its caption)
// released over it, or the space bar released, selects it, takes the focus and queues
// kEvtRadioSelect (7777) on the parent with the integer 1. SetValue queues nothing. Alt with any
// key, Enter and Tab travel on; the button takes every other key.
//
// A new radio button starts selected when it starts a group (its window registry text "true"),
// else not ("false").
//
// Its face: a sunken white circle (a dark-shadow ring), filled with the 3-D light colour while
// pressed, with a dot in the button-text colour while selected (3-D light while pressed with the
// pointer inside it); a disabled one is grey, its dot too.
//
// The toolkit knows the class by the name "RadioButton" (kind-of tests of the script functions
// and of the groups). GUI thread only.
#pragma once

#include "framework/controls/IndicatorControl.h"

class RadioButton : public IndicatorControl {
  public:
    // The style bit that starts a group.
    static constexpr long kGroupStyle = wxRB_GROUP;

    RadioButton(wxWindow* parent, wxWindowID id, const CStdStr& caption, const wxPoint& position,
                const wxSize& size, long style = 0,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "radioButton");

    // Queues 7777 with the current value on the parent and repaints; nothing without a parent.
    void Click() override;
    // Stores the value, clearing the others of the group when it is true, and repaints.
    void SetValue(bool value) override;
    bool GetValue() const override { return selected_; }

    // Enables or disables the button and its caption, which turns grey.
    bool Enable(bool enable = true) override;

  protected:
    void drawIndicator(wxDC& dc, bool focused) override;

  private:
    bool startsGroup() const { return (GetWindowStyleFlag() & kGroupStyle) != 0; }
    // Clears the selected radio buttons of this one's group.
    void clearGroup();

    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);

    bool selected_ = false;

    wxDECLARE_ABSTRACT_CLASS(RadioButton);
};
