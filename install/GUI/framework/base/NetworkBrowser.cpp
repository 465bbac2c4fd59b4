/*
 * Shows the items of a network browse in a modal list and returns the name of the one chosen. The
 * platform layer calls the installed presenter, which checks the thread, builds the dialog on the
 * stack and runs it. The list's rows and names_ share their indexes, so a selection leads straight
 * to a name.
 */
#include "framework/base/NetworkBrowser.h"

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/thread.h>

#include "core/DebugLog.h"
#include "framework/base/WxBridge.h"

namespace {

// The list's size at 96 dpi, in pixels.
const wxSize kListSize(260, 160);
constexpr int kMargin = 12;

wxWindow* TopLevelOf(wxWindow* window) {
    return window != nullptr ? wxGetTopLevelParent(window) : nullptr;
}

}  // namespace

NetworkBrowser::NetworkBrowser(wxWindow* owner, const platform::NetworkBrowseCall& call)
    : wxDialog(TopLevelOf(owner), wxID_ANY, ToWxString(call.title)) {
    list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, kListSize);
    // Each item adds one row and one name; the list is not sorted, so row i stays names_[i].
    for (const platform::NetworkItem& item : call.items) {
        list_->Append(ToWxString(item.displayName));
        names_.push_back(item.name);
    }
    if (!call.items.empty()) {
        // Lets Enter choose at once, without moving the selection first.
        list_->SetSelection(0);
    }
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(list_, 1, wxALL | wxEXPAND, kMargin);
    box->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND,
             kMargin);
    SetSizerAndFit(box);
    list_->SetFocus();
    // Placed after the fit, since centring needs the final size.
    if (GetParent() != nullptr) {
        CentreOnParent();
    } else {
        CentreOnScreen();
    }
}

std::optional<std::string> NetworkBrowser::Run() {
    // With no items nothing can be selected, and wxNOT_FOUND must not be used as an index.
    if (ShowModal() != wxID_OK || list_->GetSelection() == wxNOT_FOUND) {
        return std::nullopt;
    }
    return names_[static_cast<size_t>(list_->GetSelection())];
}

std::optional<std::string> PresentNetworkBrowser(const platform::NetworkBrowseCall& call) {
    if (wxTheApp == nullptr || !wxIsMainThread()) {
        GetDebugLog() << "PresentNetworkBrowser: a browser can be shown on the GUI thread only: "
                      << call.title << std::endl;
        return std::nullopt;
    }
    NetworkBrowser browser(WindowOfHandle(call.owner), call);
    return browser.Run();
}

void InstallNetworkBrowserPresenter() {
    platform::SetNetworkBrowserPresenter(&PresentNetworkBrowser);
}
