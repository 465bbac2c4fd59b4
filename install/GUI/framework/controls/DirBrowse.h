// DirBrowse: a push button that lets the user choose a folder and writes its path into an edit
// box.
//
// A click shows the folder dialog (platform::ShowFileDialog, kFolder) owned by the button's
// parent, titled by the title; the rest is FileBrowse's.
//
// GUI thread only.
#pragma once

#include "framework/controls/BrowseButton.h"

class DirBrowse : public BrowseButton {
  public:
    // The dialog style when the template gives none (StyleKind::kDirDialog).
    static constexpr long kDefaultDialogStyle = 128;

    DirBrowse(wxWindow* parent, wxWindowID id, ControlData* data, const CStdStr& title,
              const wxPoint& position, const wxSize& size, long dialogStyle);

    void Click() override;

  private:
    long dialogStyle_;
};
