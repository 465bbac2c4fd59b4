#include "framework/windows/PopupWindow.h"

#include <cstdint>

#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/base/ExtendedStyle.h"
#include "framework/base/PictureHook.h"
#include "framework/base/StyleTranslation.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ControlTemplate.h"

namespace {

constexpr const char* kRegistrySuffix = "Popup";

}  // namespace

PopupWindow::PopupWindow(wxWindow* parent, const CStdStr& name, BaseApp* application)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, kStyle, "dialog"),
      name_(name) {
    // Refused: the dialog ends only with its modal loop. A close that cannot be refused goes on.
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        if (event.CanVeto()) {
            event.Veto();
        } else {
            event.Skip();
        }
    });

    content_ = WindowRegistry::FindWindow(name);
    if (!content_ && application != nullptr) {
        if (const ControlTemplate* control =
                application->GetControlTemplate(BaseApp::kRootTemplate, name)) {
            content_ = control->CreateControl(this, application);
            owned_ = content_.get() != nullptr;
        }
    }
    if (!content_) {
        return;
    }
    if (IsRtlLanguage(NlsFile::GetLanguage())) {
        SetRightToLeftLayout(*this);
    }
    SetTitle(content_->GetLabel());
    SetClientSize(content_->GetSize());
    CentreOnParent(wxBOTH);
    const int id = WindowRegistry::Register(name + kRegistrySuffix);
    SetId(id);
    WindowRegistry::SetWindow(id, this);
    valid_ = true;
    const auto contentStyle =
        static_cast<int32_t>(static_cast<uint32_t>(content_->GetWindowStyleFlag()));
    if (contentStyle > 0) {
        SetWindowStyleFlag(
            TranslateStyle(StyleKind::kTopLevel, static_cast<uint32_t>(contentStyle)));
    }
}

PopupWindow::~PopupWindow() {
    if (content_) {
        if (owned_) {
            WindowRegistry::Unregister(content_->GetId());
            content_->Destroy();
        } else if (taken_) {
            if (savedParent_) {
                content_->Reparent(savedParent_.get());
                content_->Move(savedPosition_);
            } else {
                // Its parent is gone: it goes with the dialog.
                WindowRegistry::Unregister(content_->GetId());
                content_->Destroy();
            }
        }
    }
    if (valid_) {
        WindowRegistry::Unregister(GetId());
    }
}

void PopupWindow::InitDialog() {
    wxDialog::InitDialog();
    if (!content_ || taken_) {
        return;
    }
    savedPosition_ = content_->GetPosition();
    savedParent_ = content_->GetParent();
    taken_ = true;
    content_->Move(0, 0);
    content_->Reparent(this);
}

int PopupWindow::ShowModal() {
    if (!valid_) {
        return 0;
    }
    // The windows the dialog covers leave their pictures first, when pictures are being taken.
    PictureHook::TakePictures();
    return wxDialog::ShowModal();
}

void PopupWindow::EndModal(int code) {
    // The dialog leaves its picture as it was at its end (a progress window's gauges far on).
    PictureHook::TakePictures();
    wxDialog::EndModal(code);
}
