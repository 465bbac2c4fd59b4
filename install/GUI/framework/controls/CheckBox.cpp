/*
 * Keeps one checked flag and paints it as a box with a tick. Mouse and keyboard handlers toggle it
 * through SetValue, which stores the value, resets the press flags, repaints and calls Click to
 * queue the event. The handlers then set the press flags again, and drawIndicator reads these on
 * the next paint to pick the pressed, focused or disabled look.
 */
#include "framework/controls/CheckBox.h"

#include <wx/dc.h>

#include "framework/base/SystemColour.h"
#include "framework/controls/WindowRegistry.h"

wxIMPLEMENT_ABSTRACT_CLASS(CheckBox, wxWindow);

namespace {

// The registry text of a checked box.
constexpr const char* kChecked = "true";

// The tick, with its corner at the box's lower left, for the indicator size m.
void DrawTick(wxDC& dc, const wxPen& pen, int m) {
    dc.SetPen(pen);
    dc.DrawLine(4, m / 2 + 3, 7, m / 2 + 6);
    dc.DrawLine(7, m / 2 + 6, m - 3, 6);
}

}  // namespace

CheckBox::CheckBox(wxWindow* parent, wxWindowID id, const CStdStr& caption, const wxPoint& position,
                   const wxSize& size, long style, const wxValidator& validator,
                   const wxString& name)
    : IndicatorControl(parent, id, caption, position, size, style, validator, name) {
    // Without a native window there is nothing to draw or click, so no event is queued and no
    // handler is bound.
    if (GetHandle() == nullptr) {
        return;
    }
    // The first value queues no event of its own: the one below tells it.
    checked_ = WindowRegistry::GetText(GetId()) == kChecked;
    Click();

    Bind(wxEVT_LEFT_DOWN, &CheckBox::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CheckBox::onLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CheckBox::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &CheckBox::onKeyUp, this);
}

void CheckBox::Click() {
    queueState(kEvtCheckboxCheck);
}

void CheckBox::SetValue(bool value) {
    if (value == checked_) {
        return;
    }
    checked_ = value;
    pressed_ = false;
    inside_ = false;
    Refresh(false);
    Click();
}

bool CheckBox::Enable(bool enable) {
    showCaption();
    GetCaptionWindow().Show();
    const bool result = IndicatorControl::Enable(enable);
    Refresh(true);
    return result;
}

void CheckBox::drawIndicator(wxDC& dc, bool focused) {
    const int m = GetIndicatorSize();
    const wxColour darkShadow = SystemColour(platform::kColor3dDkShadow);
    const wxColour inactiveBorder = SystemColour(platform::kColorInactiveBorder);
    const auto box = [&](const wxBrush& brush, const wxPen& pen, int at, int size) {
        dc.SetBrush(brush);
        dc.SetPen(pen);
        dc.DrawRectangle(at, at + 2, size, size);
    };
    // Each square covers all but one edge of the one before, which leaves the sunken frame. With m
    // = 13 the white square spans 1 to 13 and the dark one 1 to 12, so white remains at the right
    // and bottom; the last white square spans 3 to 11 and is the interior.
    box(*wxWHITE_BRUSH, *wxWHITE_PEN, 1, m);
    box(wxBrush(darkShadow), wxPen(darkShadow), 1, m - 1);
    box(*wxGREY_BRUSH, *wxLIGHT_GREY_PEN, 2, m - 2);
    box(*wxBLACK_BRUSH, *wxBLACK_PEN, 2, m - 3);
    box(*wxWHITE_BRUSH, *wxWHITE_PEN, 3, m - 4);
    if (pressHighlight_) {
        box(wxBrush(SystemColour(platform::kColor3dLight)), wxPen(inactiveBorder), 3, m - 4);
    }

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxPen tick(SystemColour(platform::kColorBtnText), 2, wxPENSTYLE_SOLID);
    if (pressed_ && inside_) {
        DrawTick(dc, tick, m);
    } else if (showsFocusRect(focused)) {
        drawFocusRect(dc);
    }
    if (checked_) {
        DrawTick(dc, tick, m);
    }
    // The grey fill hides the tick already drawn, so a checked box gets its tick again in grey.
    if (!IsEnabled()) {
        box(wxBrush(inactiveBorder), wxPen(inactiveBorder), 3, m - 4);
        if (checked_) {
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            DrawTick(dc, *wxGREY_PEN, m);
        }
    }
}

void CheckBox::onLeftDown(wxMouseEvent& /*event*/) {
    if (!HasCapture()) {
        CaptureMouse();
    }
    SetFocus();
    SetValue(!GetValue());
    // Set after SetValue, which clears pressed_ and inside_; set before it, the press would be
    // lost.
    pressed_ = true;
    pressHighlight_ = true;
    inside_ = true;
    Refresh(false);
}

void CheckBox::onLeftUp(wxMouseEvent& /*event*/) {
    pressHighlight_ = false;
    releaseCapture();
    pressed_ = false;
    Refresh(false);
}

void CheckBox::onKeyDown(wxKeyEvent& event) {
    if (event.AltDown() || event.GetKeyCode() != WXK_SPACE) {
        event.Skip();
        return;
    }
    SetValue(!GetValue());
    // The space bar never counts as a press: with pressed_ false, drawIndicator skips the pressed
    // tick, and inside_ alone marks the key as down until onKeyUp.
    pressed_ = false;
    inside_ = true;
    pressHighlight_ = false;
    Refresh(false);
}

void CheckBox::onKeyUp(wxKeyEvent& event) {
    if (event.AltDown() || event.GetKeyCode() != WXK_SPACE) {
        event.Skip();
        return;
    }
    pressed_ = false;
    inside_ = false;
    pressHighlight_ = false;
    Refresh(false);
}
