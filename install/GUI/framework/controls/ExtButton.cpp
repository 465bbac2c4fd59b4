/*
 * Draws a push button and turns mouse and key events into clicks for the parent. The event
 * handlers change a few flags (pressed_, inside_, highlighted_, leaveReset_) and ask for a
 * refresh; Paint then works out the caption, the picture and the frame from those flags and from
 * the focus and enabled state at that moment. Left-button events on the caption child reach the
 * same handlers through the redirect handler. Where a handler ends in Click, the call comes last,
 * after the flags are settled.
 */
#include "framework/controls/ExtButton.h"

#include <wx/dcclient.h>
#include <wx/log.h>

#include "core/DebugLog.h"
#include "framework/base/SystemColour.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/FocusHandler.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"

// The class information names wxWindow as the base although the C++ base is wxControl, so a
// kind-of test against wxControl fails for this class.
wxIMPLEMENT_ABSTRACT_CLASS(ExtButton, wxWindow);

namespace {

// The data of a button whose template gave data of another kind.
const ButtonData& DefaultButtonData() {
    // Built on first use and kept until the process ends, so the pointer a button holds to it
    // stays valid.
    static const ButtonData data;
    return data;
}

// The system colour that stands for a colour the data leaves unset.
constexpr int kSystemColours[ButtonData::kColourCount] = {
    platform::kColorBtnFace,       // face
    platform::kColor3dDkShadow,    // focus
    platform::kColorBtnShadow,     // shadow
    platform::kColorBtnHighlight,  // outline
};

// A line from (x1, y1) to (x2, y2), its last point not drawn.
struct Line {
    int x1, y1, x2, y2;
};

// As wxDC::DrawLine leaves out the end point, {0, 0, w - 1, 0} with w = 80 colours x 0 to 78, and
// {w - 1, 0, w - 1, h} with h = 24 colours rows 0 to 23, corner included.
void DrawLines(wxDC& dc, const wxColour& colour, std::initializer_list<Line> lines) {
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    for (const Line& line : lines) {
        dc.DrawLine(line.x1, line.y1, line.x2, line.y2);
    }
}

}  // namespace

bool ExtButton::RedirectHandler::ProcessEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP) {
        // The event still carries the caption's coordinates. That works because onLeftDown and
        // onLeftUp read no position; onMotion does, and motion is not redirected.
        return owner_.GetEventHandler()->ProcessEvent(event);
    }
    wxEvtHandler* next = GetNextHandler();
    return next != nullptr && next->ProcessEvent(event);
}

ExtButton::ExtButton(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
                     const wxSize& size, long style)
    : wxControl(parent, id, position, size, style, wxDefaultValidator, "control") {
    // The cast gives null for null data as well as for data of another kind.
    data_ = dynamic_cast<const ButtonData*>(data);
    if (data_ == nullptr) {
        data_ = &DefaultButtonData();
    }
    const wxSize made = GetSize();
    // An 80x24 button with a simple caption gets a 70x14 caption window at (4, 4). Moved to (5, 5)
    // when pressed, it ends at column 74 and row 18, still inside the dotted focus rectangle.
    // Other captions cover the whole face but its last column and row.
    const wxRect frame = data_->IsSimple() ? wxRect(normalCaptionPosition_, made - wxSize(10, 10))
                                           : wxRect(0, 0, made.x - 1, made.y - 1);
    if (data_->IsDefault()) {
        defaultCandidate_ = true;
        WindowRegistry::AddButton(this);
    }
    mouseOverFocus_ = data_->HasMouseOverFocus();
    focusDotOnly_ = data_->IsFocusDotOnly();

    caption_ = new TextWindow(this, wxID_ANY, frame.GetPosition(), frame.GetSize(),
                              TextWindow::kDefaultStyle);
    // The button owns the handler, so the destructor has to take it off the caption itself.
    redirect_ = std::make_unique<RedirectHandler>(*this);
    caption_->PushEventHandler(redirect_.get());
    showCaption(data_->GetCaption());

    for (int image = 0; image < ButtonData::kImageCount; ++image) {
        const CStdStr& file = data_->GetImage(static_cast<ButtonData::Image>(image));
        if (file.empty()) {
            continue;
        }
        // The toolkit would report a file it cannot read in a box of its own.
        wxLogNull quiet;
        // A picture that fails to load stays invalid, and Paint passes over it when it picks one.
        if (!images_[image].LoadFile(ToWxPath(file), wxBITMAP_TYPE_BMP)) {
            GetDebugLog() << "ExtButton::ExtButton: cannot load the image " << file << std::endl;
        }
    }
    caption_->SetFocusRect(data_->GetFocusRect());
    caption_->SetTextPosition(data_->GetTextPosition());
    caption_->Show();

    Bind(wxEVT_PAINT, &ExtButton::onPaint, this);
    Bind(wxEVT_SET_FOCUS, &ExtButton::onSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &ExtButton::onKillFocus, this);
    Bind(wxEVT_LEFT_DOWN, &ExtButton::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ExtButton::onLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ExtButton::onCaptureLost, this);
    Bind(wxEVT_MOTION, &ExtButton::onMotion, this);
    Bind(wxEVT_ENTER_WINDOW, &ExtButton::onEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ExtButton::onLeave, this);
    Bind(wxEVT_KEY_DOWN, &ExtButton::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &ExtButton::onKeyUp, this);
}

ExtButton::~ExtButton() {
    if (HasCapture()) {
        ReleaseMouse();
    }
    // The handler comes off before the caption goes, because a window must not be destroyed with a
    // handler still pushed onto it. Destroying the caption here, not in the base class, does both
    // while redirect_ still exists.
    caption_->RemoveEventHandler(redirect_.get());
    caption_->Destroy();
    if (defaultCandidate_) {
        WindowRegistry::RemoveButton(this);
    }
    RemoveFocusHandlers(*this);
}

void ExtButton::Click() {
    wxWindow* parent = GetParent();
    if (parent == nullptr) {
        return;
    }
    // The event goes straight to the parent's handler, so a wxEVT_BUTTON handler bound to the
    // button itself does not see it. No member is touched after ProcessEvent.
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetInt(1);
    event.SetEventObject(this);
    parent->GetEventHandler()->ProcessEvent(event);
}

void ExtButton::repaint() {
    leaveReset_ = false;
    Refresh(false);
}

void ExtButton::SetHighlight(bool on) {
    // An unchanged highlight returns before repaint, which would otherwise end a leave reset for
    // nothing.
    if (on == highlighted_) {
        return;
    }
    highlighted_ = on;
    repaint();
}

void ExtButton::SetFonts(const wxString& normalFace, const wxString& fixedFace) {
    caption_->SetFonts(normalFace, fixedFace);
    showCaption(data_->GetCaption());
}

void ExtButton::showCaption(const CStdStr& caption) {
    if (data_->IsSimple()) {
        caption_->SetText(caption, "", TextSource::kTemplate);
    } else {
        caption_->SetPage(ToWxString(caption));
    }
}

bool ExtButton::Show(bool show) {
    // The active button is looked up on both sides of the base call, since that call can change
    // the answer. With default buttons A and B in that order, hiding A gives before = A and after
    // = B; showing it again gives before = B and after = A.
    ExtButton* before = WindowRegistry::FindActiveButton();
    const bool result = wxControl::Show(show);
    ExtButton* after = WindowRegistry::FindActiveButton();
    // Goes on in two cases: the button has just appeared and is now the active one, or it is being
    // hidden and was the active one.
    if (!((show && result && after == this) || (!show && before == this))) {
        return result;
    }
    // A button with the focus stands for the default button of its window.
    const auto* focused = dynamic_cast<const ExtButton*>(wxWindow::FindFocus());
    // after can be null only when hiding, with no default button left; then a focused button of
    // whatever window leaves the highlight as it is.
    if (focused != nullptr && (after == nullptr || focused->GetParent() == after->GetParent())) {
        return result;
    }
    SetHighlight(show);
    if (show && before != nullptr) {
        before->SetHighlight(false);
    } else if (!show && after != nullptr) {
        after->SetHighlight(true);
    }
    return result;
}

bool ExtButton::Enable(bool enable) {
    caption_->Enable(enable);
    // The flag is cleared by hand because repaint would not erase the background. Refresh only
    // marks the window, so the later paint sees the new enabled state.
    leaveReset_ = false;
    Refresh(true);
    return wxControl::Enable(enable);
}

wxColour ExtButton::colourOf(ButtonData::Colour role) const {
    const wxColour& colour = data_->GetColour(role);
    // The table is indexed by the role, so its rows must keep the order of ButtonData::Colour.
    return colour.IsOk() ? colour : SystemColour(kSystemColours[role]);
}

void ExtButton::Paint(wxDC& dc) {
    const int w = GetSize().x;
    const int h = GetSize().y;
    const bool focused = HasFocus();
    int state = focused ? ButtonData::kSelected : ButtonData::kNormal;
    // Disabled comes before pressed, and a press counts only while the pointer is inside.
    if (!IsEnabled()) {
        state = ButtonData::kDisabled;
    } else if (pressed_ && inside_) {
        state = focused ? ButtonData::kSelectedClicked : ButtonData::kClicked;
    }
    // Checked last, so it overrides the choices above. It changes the caption alone: focused is
    // left as it was, and the frame and dots of the focus are still drawn.
    if (leaveReset_) {
        state = ButtonData::kNormal;
    }
    const CStdStr caption = data_->GetCaption(state);
    // A caption of this kind fills the face, so no frame is drawn around it.
    if (!data_->IsSimple()) {
        caption_->SetPage(ToWxString(caption));
        return;
    }
    caption_->SetText(caption, "", TextSource::kTemplate);
    const wxColour outline = colourOf(ButtonData::kOutlineColour);
    const wxColour shadow = colourOf(ButtonData::kShadowColour);
    const wxColour face = colourOf(ButtonData::kFaceColour);
    const wxColour focus = colourOf(ButtonData::kFocusColour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    caption_->SetBackgroundColour(face);
    dc.SetBrush(wxBrush(face, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(face, 1, wxPENSTYLE_SOLID));
    if (focusDotOnly_) {
        // No frame follows in this mode, so the rectangle must reach the last column and row; the
        // excess is clipped. The smaller one below stops at column w - 2 and row h - 2, and the
        // frame lines cover the rest.
        dc.DrawRectangle(0, 0, w + 1, h + 1);
    } else {
        dc.DrawRectangle(0, 0, w - 1, h - 1);
    }

    if (!focusDotOnly_) {
        const bool disabled = !IsEnabled();
        const wxBitmap* image = nullptr;
        // Picks the first picture in the list whose condition holds and which was loaded; with
        // none, image stays null.
        const auto firstValid =
            [&](std::initializer_list<std::pair<bool, ButtonData::Image>> order) {
                for (const auto& [applies, which] : order) {
                    if (applies && images_[which].IsOk()) {
                        image = &images_[which];
                        return;
                    }
                }
            };
        wxPoint position = normalCaptionPosition_;
        if (pressed_ && inside_) {
            // Without a down picture the caption keeps the background it already has.
            firstValid({{true, ButtonData::kDownImage}});
            position = pressedCaptionPosition_;
            DrawLines(dc, focus,
                      {{0, 0, w - 1, 0},
                       {0, 0, 0, h - 1},
                       {0, h - 1, w - 1, h - 1},
                       {w - 1, 0, w - 1, h}});
            DrawLines(dc, shadow,
                      {{1, 1, w - 2, 1},
                       {1, 1, 1, h - 2},
                       {1, h - 2, w - 2, h - 2},
                       {w - 2, 1, w - 2, h - 1}});
        } else if (focused || highlighted_) {
            firstValid({{disabled, ButtonData::kDisabledImage},
                        {focused, ButtonData::kFocusImage},
                        {true, ButtonData::kUpImage}});
            DrawLines(dc, focus,
                      {{0, 0, w - 1, 0},
                       {0, 0, 0, h - 1},
                       {0, h - 1, w - 1, h - 1},
                       {w - 1, 0, w - 1, h}});
            // With h = 24 the outline is on row 1, the shadow on row 21 and the focus colour on
            // rows 22 and 23, which makes the default frame two pixels thick at the bottom and
            // right.
            DrawLines(dc, outline, {{1, 1, w - 2, 1}, {1, 1, 1, h - 2}});
            DrawLines(dc, shadow, {{2, h - 3, w - 3, h - 3}, {w - 3, 2, w - 3, h - 2}});
            DrawLines(dc, focus, {{1, h - 2, w - 2, h - 2}, {w - 2, 1, w - 2, h - 1}});
        } else {
            firstValid({{disabled, ButtonData::kDisabledImage}, {true, ButtonData::kUpImage}});
            DrawLines(dc, outline, {{0, 0, w - 1, 0}, {0, 0, 0, h - 1}});
            DrawLines(dc, shadow, {{1, h - 2, w - 2, h - 2}, {w - 2, 1, w - 2, h - 1}});
            DrawLines(dc, focus, {{0, h - 1, w - 1, h - 1}, {w - 1, 0, w - 1, h}});
        }
        // IsSameAs compares the shared bitmap data, not pixels. Setting the same picture at each
        // paint would change the caption and so bring on another paint.
        if (image != nullptr && !image->IsSameAs(caption_->GetBackgroundBitmap())) {
            caption_->SetBackgroundBitmap(*image);
        }
        caption_->Move(position);
    }

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (focused) {
        dc.SetPen(wxPen(focus, 1, wxPENSTYLE_DOT));
        // For 80x24 this covers x 3 to 75 and y 3 to 19. The face brush is still selected, so the
        // inside is filled with the face colour again.
        dc.DrawRectangle(3, 3, w - 7, h - 7);
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

void ExtButton::onPaint(wxPaintEvent& /*event*/) {
    // A paint handler must create a wxPaintDC even if nothing gets drawn, or the window stays
    // marked for painting.
    wxPaintDC dc(this);
    Paint(dc);
}

void ExtButton::onSetFocus(wxFocusEvent& event) {
    repaint();
    event.Skip();
}

void ExtButton::onKillFocus(wxFocusEvent& event) {
    // Losing the focus in the middle of a mouse press gives the press up, so a later release makes
    // no click.
    if (HasCapture()) {
        ReleaseMouse();
        pressed_ = false;
    }
    repaint();
    event.Skip();
}

void ExtButton::onLeftDown(wxMouseEvent& /*event*/) {
    // The capture brings motion and the release here even when the pointer is off the button.
    // Capturing twice from one window is an error in the toolkit, hence the test.
    if (!HasCapture()) {
        CaptureMouse();
    }
    SetFocus();
    pressed_ = true;
    inside_ = true;
    repaint();
}

void ExtButton::onLeftUp(wxMouseEvent& /*event*/) {
    // Worked out first, because pressed_ is cleared below.
    const bool click = pressed_ && inside_;
    if (HasCapture()) {
        ReleaseMouse();
        pressed_ = false;
    }
    repaint();
    if (click) {
        Click();
    }
}

void ExtButton::onCaptureLost(wxMouseCaptureLostEvent& /*event*/) {
    // The capture is already gone here, so ReleaseMouse must not be called.
    pressed_ = false;
    inside_ = false;
    repaint();
}

void ExtButton::onMotion(wxMouseEvent& event) {
    // NOTE: while the button holds the mouse, the toolkit reports no crossing when the pointer
    // comes back over the caption window; the position tells whether it is over the button.
    if (pressed_ && HasCapture()) {
        // For an 80x24 button, a pointer at (40, 72) is outside and one at (60, 12) is inside.
        const bool over = GetClientRect().Contains(event.GetPosition());
        if (over != inside_) {
            inside_ = over;
            repaint();
        }
    }
    event.Skip();
}

void ExtButton::onEnter(wxMouseEvent& event) {
    if (pressed_) {
        inside_ = true;
        repaint();
    } else if (mouseOverFocus_) {
        SetFocus();
        // If the button already has the focus, SetFocus brings no focus event; this call is then
        // what ends the leave reset.
        repaint();
    }
    event.Skip();
}

void ExtButton::onLeave(wxMouseEvent& event) {
    if (pressed_) {
        inside_ = false;
        repaint();
    } else if (mouseOverFocus_) {
        // Calls Refresh directly, since repaint would clear the flag just set.
        leaveReset_ = true;
        Refresh(false);
    }
    event.Skip();
}

void ExtButton::onKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (event.AltDown() || key == WXK_TAB) {
        event.Skip();
        return;
    }
    if (key == WXK_RETURN) {
        Click();
    } else if (key == WXK_SPACE) {
        // A held space bar repeats the key-down, which just sets the same flags again; the click
        // waits for onKeyUp.
        pressed_ = true;
        inside_ = true;
        repaint();
    }
}

void ExtButton::onKeyUp(wxKeyEvent& event) {
    if (event.AltDown() || event.GetKeyCode() == WXK_TAB) {
        event.Skip();
        return;
    }
    if (event.GetKeyCode() == WXK_SPACE) {
        // The raised look is restored before Click, as the button may no longer exist afterwards.
        pressed_ = false;
        inside_ = false;
        repaint();
        Click();
    }
}
