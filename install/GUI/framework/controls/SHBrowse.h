// SHBrowse: a push button that lets the user pick a computer or a printer of the network and
// writes it into an edit box.
//
// A click shows the shell's browser of the network (platform::SHBrowseForFolder) owned by the
// window given at construction, titled by the title, for computers or for printers; on Vista in
// its new style without a button for a new folder. When something was chosen and the button has
// its edit box (BrowseButton), a computer's name is written into the box (EditBox::SetText); a
// printer only when it has a file-system path, which printers of the network have not. The box's
// value in the registry is left to the box's own change handling. Either way the click then reaches
// the parent as any button's (ExtButton::Click).
//
// GUI thread only.
#pragma once

#include "framework/controls/BrowseButton.h"

class SHBrowse : public BrowseButton {
  public:
    // What the browser offers.
    static constexpr int kPrinters = 0;
    static constexpr int kComputers = 1;

    // kind: kPrinters or kComputers. The style is not used: the button has no border.
    SHBrowse(wxWindow* parent, wxWindowID id, ControlData* data, const CStdStr& title, int kind,
             const wxPoint& position, const wxSize& size, long style);

    void Click() override;

    int GetKind() const { return kind_; }

  private:
    wxWindow* owner_;
    int kind_;
};
