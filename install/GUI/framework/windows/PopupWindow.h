// PopupWindow: a modal dialog that shows one window of the program: a window registered under the
// name (borrowed while the dialog is shown), or else one it makes itself from the template of that
// name in the list "ROOT" (owned).
//
// The dialog has a caption and a close box, which does nothing: a close request is refused, so
// the dialog ends only when a script or the program ends its modal loop. It takes the content's
// label as title and the content's size as its client size, is centred on its parent, has the
// right-to-left layout in a right-to-left language, and is registered as "<name>Popup" until it is
// destroyed. A content whose style, read as a signed 32-bit number, is above 0 gives the dialog
// its style (a page's default style, with its top bit set, does not).
//
// When shown (InitDialog), the content moves into the dialog at (0, 0). Destroying the dialog
// gives a borrowed content back to its parent at its place, and destroys an owned one, removing
// its registry entry.
//
// Without content (a name neither registered nor in "ROOT") the dialog is empty, unregistered and
// never shown: ShowModal gives 0 at once.
//
// GUI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/weakref.h>

#include "core/CStdStr.h"

class BaseApp;

class PopupWindow : public wxDialog {
  public:
    // The dialog's style: a caption and a close box.
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

    // parent: the dialog's parent, may be null; application: may be null.
    PopupWindow(wxWindow* parent, const CStdStr& name, BaseApp* application);
    ~PopupWindow() override;

    // Takes the content into the dialog (see above), after the toolkit's own initialisation.
    void InitDialog() override;
    // The modal loop's result; 0 at once without content.
    int ShowModal() override;
    // Ends the modal loop.
    void EndModal(int code) override;

    // Whether the dialog has its content.
    bool IsValid() const { return valid_; }
    wxWindow* GetContent() const { return content_.get(); }
    bool OwnsContent() const { return owned_; }

  private:
    wxWeakRef<wxWindow> savedParent_;
    CStdStr name_;
    wxWeakRef<wxWindow> content_;
    bool owned_ = false;
    bool valid_ = false;
    bool taken_ = false;
    wxPoint savedPosition_{0, 0};
};
