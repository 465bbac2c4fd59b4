// FileBrowse: a push button that lets the user choose a file to open and writes its path into an
// edit box.
//
// A click shows the file dialog (platform::ShowFileDialog, kOpenFile) owned by the button's
// parent, titled by the title, offering the data's file types (BrowseButtonData::GetWildcard).
// When the button has its edit box (BrowseButton) and a file was chosen, the path is written into
// the edit box and stored as its value; a cancelled dialog leaves both as they were. Either way
// the click then reaches the parent as any button's (ExtButton::Click).
//
// GUI thread only.
#pragma once

#include "framework/controls/BrowseButton.h"

class BrowseButtonData;

class FileBrowse : public BrowseButton {
  public:
    // The dialog style when the template gives none: a dialog that opens a file and may change
    // the current folder (which this program's dialogs never do).
    static constexpr long kDefaultDialogStyle = 65;

    // data: the button's BrowseButtonData (another kind gives no edit box and no file types);
    // dialogStyle: the template's file-dialog style (StyleKind::kFileDialog).
    FileBrowse(wxWindow* parent, wxWindowID id, ControlData* data, const CStdStr& title,
               const wxPoint& position, const wxSize& size, long dialogStyle);

    void Click() override;

  private:
    long dialogStyle_;
    const BrowseButtonData* browseData_;
};
