#include "framework/base/SystemMessageBox.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/thread.h>

#include <algorithm>
#include <vector>

#include "core/DebugLog.h"
#include "framework/base/PictureHook.h"
#include "framework/base/WxBridge.h"

namespace {

// Windows' measures of the box at 96 dpi, in pixels.
constexpr int kMargin = 12;
constexpr int kIconGap = 12;
constexpr int kButtonGap = 6;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kIconSize = 32;

// The buttons of the flags, in Windows' order.
std::vector<int> ButtonsOf(uint32_t flags) {
    switch (flags & platform::kMbTypeMask) {
        case platform::kMbOkCancel:
            return {wxID_OK, wxID_CANCEL};
        case platform::kMbAbortRetryIgnore:
            return {wxID_ABORT, wxID_RETRY, wxID_IGNORE};
        case platform::kMbYesNoCancel:
            return {wxID_YES, wxID_NO, wxID_CANCEL};
        case platform::kMbYesNo:
            return {wxID_YES, wxID_NO};
        case platform::kMbRetryCancel:
            return {wxID_RETRY, wxID_CANCEL};
        default:
            return {wxID_OK};
    }
}

wxArtID IconOf(uint32_t flags) {
    switch (flags & platform::kMbIconMask) {
        case platform::kMbIconHand:
            return wxART_ERROR;
        case platform::kMbIconQuestion:
            return wxART_QUESTION;
        case platform::kMbIconExclamation:
            return wxART_WARNING;
        case platform::kMbIconAsterisk:
            return wxART_INFORMATION;
        default:
            return wxArtID();
    }
}

// A button of the box: its toolkit id, Windows' label and the answer it gives.
struct Button {
    int id;
    const char* label;
    int answer;
};

constexpr Button kButtons[] = {
    {wxID_OK, "OK", platform::kIdOk},
    {wxID_CANCEL, "Cancel", platform::kIdCancel},
    {wxID_ABORT, "&Abort", platform::kIdAbort},
    {wxID_RETRY, "&Retry", platform::kIdRetry},
    {wxID_IGNORE, "&Ignore", platform::kIdIgnore},
    {wxID_YES, "&Yes", platform::kIdYes},
    {wxID_NO, "&No", platform::kIdNo},
};

// The button of the id; null for an id that is no button's.
const Button* FindButton(int id) {
    for (const Button& button : kButtons) {
        if (button.id == id) {
            return &button;
        }
    }
    return nullptr;
}

// What Esc and the close button answer: Cancel when the box has it, OK for OK alone.
int EscapeOf(const std::vector<int>& buttons) {
    if (std::find(buttons.begin(), buttons.end(), wxID_CANCEL) != buttons.end()) {
        return wxID_CANCEL;
    }
    return buttons == std::vector<int>{wxID_OK} ? wxID_OK : wxID_NONE;
}

long DialogStyle(uint32_t flags) {
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    if ((flags & (platform::kMbTopmost | platform::kMbSystemModal)) != 0) {
        style |= wxSTAY_ON_TOP;
    }
    return style;
}

// The text with each line marked as read right to left, or left to right, whatever its letters:
// the toolkit would otherwise take each line's direction from its first letter.
wxString InReadingOrder(const wxString& text, bool rtl) {
    const wxString mark(rtl ? L'\u200F' : L'\u200E');
    wxString marked = mark + text;
    marked.Replace("\n", "\n" + mark);
    return marked;
}

wxWindow* TopLevelOf(wxWindow* window) {
    return window != nullptr ? wxGetTopLevelParent(window) : nullptr;
}

}  // namespace

SystemMessageBox::SystemMessageBox(wxWindow* owner, const platform::MessageBoxCall& call)
    : wxDialog(TopLevelOf(owner), wxID_ANY, ToWxString(call.caption), wxDefaultPosition,
               wxDefaultSize, DialogStyle(call.flags)) {
    const bool rtl = (call.flags & platform::kMbRtlReading) != 0;
    const wxLayoutDirection direction = rtl ? wxLayout_RightToLeft : wxLayout_LeftToRight;
    SetLayoutDirection(direction);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    const wxArtID icon = IconOf(call.flags);
    if (!icon.empty()) {
        const wxBitmap bitmap =
            wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX, wxSize(kIconSize, kIconSize));
        body->Add(new wxStaticBitmap(this, wxID_ANY, bitmap), 0, wxRIGHT, kIconGap);
    }
    // NOTE: the toolkit reads a right-to-left text's alignment mirrored (left is its start, at
    // the right edge); the flag means the right edge either way.
    const bool right = (call.flags & platform::kMbRight) != 0;
    auto* text = new wxStaticText(this, wxID_ANY, InReadingOrder(ToWxString(call.text), rtl),
                                  wxDefaultPosition, wxDefaultSize,
                                  right != rtl ? wxALIGN_RIGHT : wxALIGN_LEFT);
    text->SetLayoutDirection(direction);
    text->Wrap(wxGetClientDisplayRect().width * 5 / 8);
    body->Add(text, 1, wxALIGN_CENTER_VERTICAL);

    const std::vector<int> ids = ButtonsOf(call.flags);
    size_t defaultIndex = (call.flags & platform::kMbDefMask) >> 8;
    if (defaultIndex >= ids.size()) {
        defaultIndex = 0;
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxButton* defaultButton = nullptr;
    for (size_t i = 0; i < ids.size(); ++i) {
        auto* button = new wxButton(this, ids[i], FindButton(ids[i])->label, wxDefaultPosition,
                                    wxDefaultSize, wxBU_EXACTFIT);
        button->SetLayoutDirection(direction);
        const wxSize content = button->GetBestSize();
        button->SetInitialSize(
            wxSize(std::max(kButtonWidth, content.x), std::max(kButtonHeight, content.y)));
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { EndModal(event.GetId()); });
        row->Add(button, 0, i == 0 ? 0 : wxLEFT, kButtonGap);
        if (i == defaultIndex) {
            defaultButton = button;
        }
    }

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(body, 0, wxALL | wxEXPAND, kMargin);
    box->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, kMargin);
    SetSizerAndFit(box);

    SetEscapeId(EscapeOf(ids));
    Bind(wxEVT_CLOSE_WINDOW, &SystemMessageBox::onClose, this);
    defaultButton->SetDefault();
    defaultButton->SetFocus();
    if (GetParent() != nullptr) {
        CentreOnParent();
    } else {
        CentreOnScreen();
    }
}

int SystemMessageBox::Run() {
    // The windows the box covers leave their pictures first, when pictures are being taken.
    PictureHook::TakePictures();
    const Button* button = FindButton(ShowModal());
    return button != nullptr ? button->answer : 0;
}

void SystemMessageBox::onClose(wxCloseEvent& event) {
    if (GetEscapeId() == wxID_NONE && event.CanVeto()) {
        event.Veto();
        return;
    }
    EndModal(GetEscapeId() == wxID_NONE ? wxID_CANCEL : GetEscapeId());
}

int PresentMessageBox(const platform::MessageBoxCall& call) {
    if (wxTheApp == nullptr || !wxIsMainThread()) {
        GetDebugLog() << "PresentMessageBox: a message box can be shown on the GUI thread only: "
                      << call.caption << std::endl;
        return 0;
    }
    SystemMessageBox box(WindowOfHandle(call.owner), call);
    return box.Run();
}

void InstallMessageBoxPresenter() {
    platform::SetMessageBoxPresenter(&PresentMessageBox);
}
