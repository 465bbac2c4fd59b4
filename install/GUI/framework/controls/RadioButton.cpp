/*
 * Draws a radio button and keeps at most one button of its group selected when a selection is
 * made. A group has no object of its own: it is a run of neighbouring radio buttons among the
 * parent's children, begun by one that starts a group. Mouse and space key handlers keep the
 * pressed state for drawing, and on release call SetValue to select and then Click to queue the
 * select event. SetValue alone queues no event, so the program can set a button silently.
 */
#include "framework/controls/RadioButton.h"

#include <wx/dc.h>

#include <vector>

#include "framework/base/SystemColour.h"
#include "framework/controls/WindowRegistry.h"

wxIMPLEMENT_ABSTRACT_CLASS(RadioButton, wxWindow);

namespace {

// The radio button among the window's siblings, or null (a kind-of test).
RadioButton* AsRadioButton(wxWindow* window) {
    return window->IsKindOf(wxCLASSINFO(RadioButton)) ? static_cast<RadioButton*>(window) : nullptr;
}

}  // namespace

RadioButton::RadioButton(wxWindow* parent, wxWindowID id, const CStdStr& caption,
                         const wxPoint& position, const wxSize& size, long style,
                         const wxValidator& validator, const wxString& name)
    : IndicatorControl(parent, id, caption, position, size, style, validator, name) {
    // Without a native window there is nothing to set up, so no handler is bound.
    if (GetHandle() == nullptr) {
        return;
    }
    // The button that starts a group begins selected. SetValue does not write the registry, so the
    // text is set separately.
    SetValue(startsGroup());
    WindowRegistry::SetText(GetId(), startsGroup() ? "true" : "false");

    Bind(wxEVT_LEFT_DOWN, &RadioButton::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &RadioButton::onLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &RadioButton::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &RadioButton::onKeyUp, this);
}

// Reports the selection but does not make it: the handlers call SetValue(true) first.
void RadioButton::Click() {
    if (GetParent() == nullptr) {
        return;
    }
    queueState(kEvtRadioSelect);
    Refresh(false);
}

// Setting false leaves the rest of the group alone, so a group can end up with no selection. It
// also keeps the calls from clearGroup from recursing.
void RadioButton::SetValue(bool value) {
    selected_ = value;
    if (value) {
        clearGroup();
    }
    Refresh(false);
}

// Walks both ways from this button. With children A, B, C, D, E, where A and D start groups,
// selecting C clears B and A and stops, then meets D and stops; D and E keep their state. A
// sibling that is not a radio button ends the group too.
void RadioButton::clearGroup() {
    wxWindow* parent = GetParent();
    if (parent == nullptr) {
        return;
    }
    const wxWindowList& children = parent->GetChildren();
    const std::vector<wxWindow*> siblings(children.begin(), children.end());
    size_t self = 0;
    while (self < siblings.size() && siblings[self] != this) {
        ++self;
    }
    const auto clear = [](RadioButton& button) {
        if (button.GetValue()) {
            button.SetValue(false);
        }
    };
    // The group began before this button: back to the button that starts it.
    for (size_t i = self; !startsGroup() && i-- > 0;) {
        RadioButton* button = AsRadioButton(siblings[i]);
        if (button == nullptr) {
            break;
        }
        clear(*button);
        // The starting button is still part of the group, so this test comes after clearing it; in
        // the forward loop a starting button belongs to the next group and is tested before.
        if (button->startsGroup()) {
            break;
        }
    }
    for (size_t i = self + 1; i < siblings.size(); ++i) {
        RadioButton* button = AsRadioButton(siblings[i]);
        if (button == nullptr || button->startsGroup()) {
            break;
        }
        clear(*button);
    }
}

bool RadioButton::Enable(bool enable) {
    GetCaptionWindow().Enable(enable);
    Refresh(true);
    return IndicatorControl::Enable(enable);
}

void RadioButton::drawIndicator(wxDC& dc, bool focused) {
    const int m = GetIndicatorSize();
    // For an indicator size of 16, r is 7 and d is 3. The dot then starts at 7 + 5 - 3 = 9 and is
    // 6 wide, so its centre is 12, the same as that of the circle at 5. Sizes below 4 give r = 0.
    const int r = m / 2 > 0 ? m / 2 - 1 : 0;
    const int d = r / 2;
    const wxColour darkShadow = SystemColour(platform::kColor3dDkShadow);
    const wxColour light = SystemColour(platform::kColor3dLight);
    const wxColour inactiveBorder = SystemColour(platform::kColorInactiveBorder);
    const wxColour text = SystemColour(platform::kColorBtnText);
    const auto circle = [&](const wxBrush& brush, const wxPen& pen, int at) {
        dc.SetBrush(brush);
        dc.SetPen(pen);
        dc.DrawEllipse(at, at, 2 * r, 2 * r);
    };
    const auto dot = [&](const wxBrush& brush, const wxPen& pen) {
        dc.SetBrush(brush);
        dc.SetPen(pen);
        dc.DrawEllipse(r + 5 - d, r + 5 - d, 2 * d, 2 * d);
    };
    // The white circle lies one pixel right and down of the dark one, which leaves a dark edge at
    // the upper left.
    circle(wxBrush(darkShadow), wxPen(darkShadow, 2, wxPENSTYLE_SOLID), 4);
    circle(*wxWHITE_BRUSH, wxPen(light), 5);
    if (pressHighlight_) {
        circle(wxBrush(light), wxPen(inactiveBorder), 5);
    }
    if (pressed_ && inside_) {
        dot(wxBrush(light), wxPen(inactiveBorder));
    } else if (showsFocusRect(focused)) {
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        drawFocusRect(dc);
    }
    if (selected_) {
        dot(wxBrush(text), wxPen(text));
    }
    // Painted last, over everything above; it hides the selection dot, which is therefore drawn
    // again in grey.
    if (!IsEnabled()) {
        circle(wxBrush(inactiveBorder), wxPen(inactiveBorder), 5);
        if (selected_) {
            dot(*wxGREY_BRUSH, *wxGREY_PEN);
        }
    }
}

void RadioButton::onLeftDown(wxMouseEvent& /*event*/) {
    // A window that already has the mouse must not capture it a second time.
    if (!HasCapture()) {
        CaptureMouse();
    }
    pressed_ = true;
    inside_ = true;
    pressHighlight_ = true;
    Refresh(false);
}

void RadioButton::onLeftUp(wxMouseEvent& /*event*/) {
    pressHighlight_ = false;
    // Taken before pressed_ is cleared, as Click runs last, after the capture is released and the
    // state reset.
    const bool click = pressed_ && inside_;
    if (click) {
        SetValue(true);
        SetFocus();
    }
    releaseCapture();
    pressed_ = false;
    Refresh(false);
    if (click) {
        Click();
    }
}

void RadioButton::onKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Skipped so that these keys can still reach the toolkit's further handling, such as Tab
    // navigation.
    if (event.AltDown() || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_TAB) {
        event.Skip();
        return;
    }
    if (key == WXK_SPACE) {
        pressed_ = true;
        inside_ = true;
        pressHighlight_ = true;
        Refresh(false);
    }
}

void RadioButton::onKeyUp(wxKeyEvent& event) {
    if (event.AltDown() || event.GetKeyCode() == WXK_TAB) {
        event.Skip();
        return;
    }
    if (event.GetKeyCode() == WXK_SPACE) {
        // Selection happens on release, as with the mouse; the key going down merely shows the
        // button pressed.
        SetValue(true);
        pressed_ = false;
        inside_ = false;
        pressHighlight_ = false;
        Refresh(false);
        Click();
    }
}
