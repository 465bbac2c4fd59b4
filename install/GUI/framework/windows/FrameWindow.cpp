#include "framework/windows/FrameWindow.h"

#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/base/ExtendedStyle.h"
#include "framework/base/StyleTranslation.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/SplitterWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ChildWindow.h"
#include "framework/windows/ControlTemplate.h"

namespace {

// The splitter whose first page decides about closing.
constexpr const char* kMainSplitter = "mainSplitter";

}  // namespace

FrameWindow::FrameWindow(BaseApp* application, const ControlTemplate* mainTemplate,
                         const CStdStr& title, const wxPoint& position, const wxSize& size,
                         uint32_t style, SizeOf sizeOf)
    : wxFrame(nullptr, wxID_ANY, ToWxString(title), position, size,
              TranslateStyle(StyleKind::kTopLevel, style), "frame"),
      application_(application) {
    if (sizeOf == SizeOf::kInside && size != wxDefaultSize) {
        SetClientSize(size);
    }
    Centre(wxBOTH);
    if (IsRtlLanguage(NlsFile::GetLanguage())) {
        SetRightToLeftLayout(*this);
    }
    // NOTE: the host fills the frame from the start (the frame would make it so on its first
    // size event): the main control is mirrored in its width in a right-to-left language.
    host_ = new ChildWindow(this, nullptr, application, wxPoint(0, 0), GetClientSize(),
                            ChildWindow::kDefaultStyle);
    // Bound before the main control is made: its script (MAIN.Init) may end the application at
    // once, and that close must be the application's, with its question and its last work.
    Bind(wxEVT_CLOSE_WINDOW, &FrameWindow::onClose, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(false); }, kCloseCommand);
    if (mainTemplate != nullptr) {
        mainControl_ = mainTemplate->CreateControl(host_, application);
    }
}

FrameWindow::~FrameWindow() {
    if (mainControl_) {
        mainControl_->Destroy();
    }
}

bool FrameWindow::mayClose() {
    if (application_ == nullptr) {
        return true;
    }
    if (!application_->IsClosing()) {
        auto* splitter = dynamic_cast<SplitterWindow*>(WindowRegistry::FindWindow(kMainSplitter));
        auto* page = splitter != nullptr ? dynamic_cast<ChildWindow*>(splitter->GetFirstPane(true))
                                         : nullptr;
        if (page != nullptr && page->RunClose()) {
            return false;
        }
    }
    return application_->ConfirmCancel();
}

void FrameWindow::onClose(wxCloseEvent& event) {
    if (event.CanVeto() && !mayClose()) {
        event.Veto();
        return;
    }
    Destroy();
}
