/*
 * Turns a click into one file-dialog request, built from the button's title, the data's file types
 * and the translated style, and passes the answer to the base class.
 */
#include "framework/controls/FileBrowse.h"

#include "framework/base/StyleTranslation.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/BrowseButtonData.h"
#include "platform/FileDialogs.h"

FileBrowse::FileBrowse(wxWindow* parent, wxWindowID id, ControlData* data, const CStdStr& title,
                       const wxPoint& position, const wxSize& size, long dialogStyle)
    : BrowseButton(parent, id, data, title, position, size),
      dialogStyle_(dialogStyle),
      browseData_(dynamic_cast<const BrowseButtonData*>(data)) {}

void FileBrowse::Click() {
    platform::FileDialogCall call;
    call.kind = platform::FileDialogKind::kOpenFile;
    call.owner = HandleOf(GetParent());
    call.title = GetTitle();
    call.wildcard = browseData_ != nullptr ? browseData_->GetWildcard() : CStdStr();
    call.style = TranslateStyle(StyleKind::kFileDialog, static_cast<uint32_t>(dialogStyle_));
    // Must precede ExtButton::Click, so that the parent's handler for the click already finds the
    // new path in the edit box.
    WriteChoice(platform::ShowFileDialog(call));
    ExtButton::Click();
}
