/*
 * Answers a click by finding the shell's network folder, opening the browser rooted there and
 * writing the pick into the button's edit box. Both ways out end in ExtButton::Click, so the
 * parent hears of the click after a failed lookup or a cancelled browser too.
 */
#include "framework/controls/SHBrowse.h"

#include <memory>
#include <string>

#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "framework/base/WxBridge.h"
#include "platform/ShellBrowse.h"

SHBrowse::SHBrowse(wxWindow* parent, wxWindowID id, ControlData* data, const CStdStr& title,
                   int kind, const wxPoint& position, const wxSize& size, long /*style*/)
    : BrowseButton(parent, id, data, title, position, size), owner_(parent), kind_(kind) {}

void SHBrowse::Click() {
    // NOTE: the owner is the parent given at construction, which outlives its children.
    const platform::WindowHandle owner = HandleOf(owner_);
    std::unique_ptr<platform::ItemIdList> network;
    const uint32_t result =
        platform::SHGetSpecialFolderLocation(owner, platform::kCsidlNetwork, &network);
    if (result != platform::kSOk) {
        GetDebugLog() << "SHBrowse::Click: the network cannot be browsed (error code: " << std::hex
                      << result << ")" << std::endl;
        ExtButton::Click();
        return;
    }
    // The browser gets the root as a bare pointer, so the list in network has to live until
    // SHBrowseForFolder has returned.
    platform::BrowseInfo info;
    info.owner = owner;
    info.root = network.get();
    info.title = GetTitle();
    info.flags =
        kind_ == kPrinters ? platform::kBifBrowseForPrinter : platform::kBifBrowseForComputer;
    if (OSInfo().IsVista()) {
        info.flags |= platform::kBifNewDialogStyle | platform::kBifNoNewFolderButton;
    }
    const std::unique_ptr<platform::ItemIdList> chosen = platform::SHBrowseForFolder(&info);
    EditBox* box = GetEditBox();
    if (chosen != nullptr && box != nullptr) {
        if (kind_ == kComputers) {
            // The browser has filled in the name of the chosen item, such as PC1, so a computer
            // needs no path lookup.
            box->SetText(info.displayName);
        } else if (std::string path; platform::SHGetPathFromIDList(*chosen, &path)) {
            box->SetText(path);
        }
    }
    ExtButton::Click();
}
