/*
 * Runs the file-open dialog behind a browse button and writes the choice back. A click gathers the
 * parent's handle, the title, the wildcard and the translated style into one call, and passes the
 * dialog's result to WriteChoice.
 */
#include "framework/FileBrowse.h"

#include <wx/filedlg.h>

#include "framework/BrowseButtonData.h"
#include "framework/WxBridge.h"
#include "platform/FileDialogs.h"

namespace {

// The template's file-dialog bits that the toolkit's dialog has, and its bit for each.
struct StyleBit {
    long templateBit;
    long toolkitBit;
};

constexpr StyleBit kStyleBits[] = {
    {0x01, wxFD_OPEN},
    {0x02, wxFD_SAVE},
    {0x04, wxFD_OVERWRITE_PROMPT},
    {0x10, wxFD_FILE_MUST_EXIST},
};

}  // namespace

// Bits that the table lacks are dropped: 0x19 gives wxFD_OPEN and wxFD_FILE_MUST_EXIST, and its
// 0x08 is ignored.
long FileDialogStyle(long templateStyle) {
    long style = 0;
    for (const StyleBit& bit : kStyleBits) {
        if ((templateStyle & bit.templateBit) != 0) {
            style |= bit.toolkitBit;
        }
    }
    return style;
}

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
    // browseData_ is null when the control's data is of another type; the dialog then gets an
    // empty wildcard.
    call.wildcard = browseData_ != nullptr ? browseData_->GetWildcard() : CStdStr();
    call.style = FileDialogStyle(dialogStyle_);
    WriteChoice(platform::ShowFileDialog(call));
    // Runs last, so that whatever the base click starts comes after the choice is written.
    ExtButton::Click();
}
