/*
 * Builds, paints and tracks a control made of a drawn indicator and a caption child window. The
 * constructor fixes the geometry and the writing direction once and binds the handlers last, when
 * the caption window exists. The handlers change the press flags and ask for a repaint; the paint
 * event then turns the flags into pixels through the derived class's drawIndicator. Nothing here
 * sets pressed_ to true: a derived class starts a press, this code follows and ends it.
 */
#include "framework/controls/IndicatorControl.h"

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>

#include <algorithm>

#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/base/SystemColour.h"
#include "framework/controls/FocusHandler.h"

namespace {

// The caption window's place beside the indicator, and what it leaves free of the control.
constexpr int kCaptionGap = 6;
// Right to left, the caption window begins 8 pixels before the indicator's width ends: with M = 13
// at x 5, against 19 left to right.
constexpr int kRtlCaptionOverlap = 8;
constexpr int kCaptionTop = 1;
constexpr int kCaptionWidthLess = 10;
constexpr int kCaptionHeightLess = 3;
// The focus rectangle of a right-to-left language begins this far right of the caption's x.
constexpr int kRtlFocusInset = 12;

// The character height of the system's default GUI font, measured once on the screen.
int IndicatorSize() {
    // A function-local static is measured at the first call, when the toolkit is running, and
    // keeps its value even if the system font changes later.
    static const int size = [] {
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        return dc.GetCharHeight();
    }();
    return size;
}

}  // namespace

IndicatorControl::IndicatorControl(wxWindow* parent, wxWindowID id, const CStdStr& caption,
                                   const wxPoint& position, const wxSize& size, long style,
                                   const wxValidator& validator, const wxString& name) {
    // After this return caption_ is still null, which the destructor checks for.
    if (!Create(parent, id, position, size, style, validator, name)) {
        return;
    }
    captionEmpty_ = caption.empty();
    captionText_ = caption;
    indicatorSize_ = IndicatorSize();
    const int m = indicatorSize_;
    rtl_ = IsRtlLanguage(NlsFile::GetLanguage());
    captionPosition_ = wxPoint(rtl_ ? m - kRtlCaptionOverlap : m + kCaptionGap, kCaptionTop);
    // Read back after Create, because the size asked for may hold default values (-1).
    const wxSize made = GetSize();
    // A control of 170x24 with M = 13 gets a caption of 147x21. The lower limit of 1 keeps the
    // size positive in a very small control.
    const wxSize captionSize(std::max(made.x - m - kCaptionWidthLess, 1),
                             std::max(made.y - kCaptionHeightLess, 1));
    caption_ =
        new TextWindow(this, wxID_ANY, captionPosition_, captionSize, TextWindow::kDefaultStyle);
    redirect_ = std::make_unique<RedirectHandler>(*this);
    // The caption window does not own the handler; redirect_ does, so it has to come off before
    // redirect_ is freed.
    caption_->PushEventHandler(redirect_.get());
    showCaption();
    caption_->Show();

    Bind(wxEVT_PAINT, &IndicatorControl::onPaint, this);
    Bind(wxEVT_SET_FOCUS, &IndicatorControl::onSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &IndicatorControl::onKillFocus, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &IndicatorControl::onCaptureLost, this);
    Bind(wxEVT_ENTER_WINDOW, &IndicatorControl::onEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &IndicatorControl::onLeave, this);
    Bind(wxEVT_MOTION, &IndicatorControl::onMotion, this);
}

IndicatorControl::~IndicatorControl() {
    releaseCapture();
    if (caption_ != nullptr) {
        caption_->RemoveEventHandler(redirect_.get());
        caption_->Destroy();
    }
    RemoveFocusHandlers(*this);
}

void IndicatorControl::SetCaption(const CStdStr& caption) {
    captionText_ = caption;
    // Stays in force for later repaints too, since showCaption passes it on each time.
    captionSource_ = TextSource::kValue;
    showCaption();
    caption_->Show();
}

void IndicatorControl::showCaption() {
    caption_->SetText(captionText_, "", captionSource_);
}

wxSize IndicatorControl::DoGetBestSize() const {
    // The function is asked and not indicatorSize_, which is still 0 while Create runs.
    const int m = IndicatorSize();
    const wxString label = GetLabel();
    if (label.empty()) {
        return wxSize(m, m);
    }
    int width = 0;
    int height = 0;
    GetTextExtent(label, &width, &height);
    return wxSize(width + m + GetCharWidth(), std::max(height, m));
}

bool IndicatorControl::releaseCapture() {
    if (!HasCapture()) {
        return false;
    }
    ReleaseMouse();
    return true;
}

void IndicatorControl::queueState(const CommandEventType& type) {
    wxWindow* parent = GetParent();
    if (parent == nullptr) {
        return;
    }
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(GetValue() ? 1 : 0);
    // The event is handled later by the event loop, so it carries the value as it was when queued.
    parent->GetEventHandler()->AddPendingEvent(event);
}

bool IndicatorControl::showsFocusRect(bool focused) const {
    return focused && !captionEmpty_ && !(pressed_ && inside_);
}

void IndicatorControl::drawFocusRect(wxDC& dc) const {
    const int x = captionPosition_.x;
    const int w = GetSize().x;
    const int h = GetSize().y;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(SystemColour(platform::kColor3dDkShadow), 1, wxPENSTYLE_DOT));
    if (rtl_) {
        dc.DrawRectangle(x + kRtlFocusInset, 0, w - x - kRtlFocusInset, h - 1);
    } else {
        // With a width of 170 and M = 13 this covers columns 18 to 168; the right-to-left
        // rectangle covers 17 to 169.
        dc.DrawRectangle(x - 1, 0, w - x, h - 1);
    }
}

void IndicatorControl::Paint(wxDC& dc) {
    const wxSize size = GetSize();
    const wxColour background =
        UseBackgroundColour() ? GetBackgroundColour() : SystemColour(platform::kColorBtnFace);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, size.x, size.y);
    showCaption();
    drawIndicator(dc, HasFocus());
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

void IndicatorControl::onPaint(wxPaintEvent& /*event*/) {
    // A paint handler must create a wxPaintDC, even if it draws nothing; otherwise Windows keeps
    // the area invalid and sends paint events without end.
    wxPaintDC dc(this);
    Paint(dc);
}

void IndicatorControl::onSetFocus(wxFocusEvent& event) {
    Refresh(false);
    event.Skip();
}

void IndicatorControl::onKillFocus(wxFocusEvent& event) {
    if (releaseCapture()) {
        pressed_ = false;
        pressHighlight_ = false;
    }
    Refresh(false);
    event.Skip();
}

void IndicatorControl::onCaptureLost(wxMouseCaptureLostEvent& /*event*/) {
    // The capture is already gone here, so it must not be released again.
    pressed_ = false;
    inside_ = false;
    Refresh(false);
}

void IndicatorControl::pointerOver(bool over) {
    if (!pressed_) {
        return;
    }
    inside_ = over;
    // Cleared in both directions: coming back over the control does not bring the highlight back.
    pressHighlight_ = false;
    Refresh(false);
}

void IndicatorControl::onEnter(wxMouseEvent& event) {
    pointerOver(true);
    event.Skip();
}

void IndicatorControl::onLeave(wxMouseEvent& event) {
    pointerOver(false);
    event.Skip();
}

void IndicatorControl::onMotion(wxMouseEvent& event) {
    // NOTE: while the control holds the mouse, the toolkit reports no crossing when the pointer
    // comes back over the caption window; the position tells whether it is over the control.
    if (pressed_ && HasCapture()) {
        const bool over = GetClientRect().Contains(event.GetPosition());
        // Acting on a change alone spares a repaint for each mouse move.
        if (over != inside_) {
            pointerOver(over);
        }
    }
    event.Skip();
}
