/*
 * Turns a click into a folder dialog: it gathers owner, title and translated style into one call,
 * shows the dialog and hands the answer to WriteChoice.
 */
#include "framework/controls/DirBrowse.h"

#include "framework/base/StyleTranslation.h"
#include "framework/base/WxBridge.h"
#include "platform/FileDialogs.h"

DirBrowse::DirBrowse(wxWindow* parent, wxWindowID id, ControlData* data, const CStdStr& title,
                     const wxPoint& position, const wxSize& size, long dialogStyle)
    : BrowseButton(parent, id, data, title, position, size), dialogStyle_(dialogStyle) {}

void DirBrowse::Click() {
    platform::FileDialogCall call;
    call.kind = platform::FileDialogKind::kFolder;
    call.owner = HandleOf(GetParent());
    call.title = GetTitle();
    call.style = TranslateStyle(StyleKind::kDirDialog, static_cast<uint32_t>(dialogStyle_));
    WriteChoice(platform::ShowFileDialog(call));
    // Comes last, so that click handlers run after the choice is written.
    ExtButton::Click();
}
