// SystemMessageBox: the box that the screen shows for a message box of the platform layer
// (MessageBoxA), and the presenter that shows it.
//
// The box shows what the call's flags choose, as Windows draws its message box: the caption as
// the title; the icon (stop, question, exclamation or information); the text, wrapped at five
// eighths of the screen's width and right-aligned with MB_RIGHT; the buttons in Windows' order
// (OK, Cancel; Abort, Retry, Ignore; Yes, No, Cancel; Retry, Cancel), each at least 75 by 23
// pixels, centred below, with the default button (MB_DEFBUTTON2, MB_DEFBUTTON3) focused. With
// MB_RTLREADING the box is mirrored (the icon on the right, the first button rightmost) and every
// line of the text reads right to left, also one of Latin letters. It is centred on its owner, or
// on the screen without one, and stays above other windows with MB_TOPMOST or MB_SYSTEMMODAL.
// Esc and the close button answer IDCANCEL when the box has a Cancel button and IDOK for OK
// alone; otherwise they do nothing.
//
// GUI thread only.
#pragma once

#include <wx/dialog.h>

#include "platform/MessageBox.h"

class SystemMessageBox : public wxDialog {
  public:
    // The box of the call (not shown yet); owner: the window it belongs to, or null.
    SystemMessageBox(wxWindow* owner, const platform::MessageBoxCall& call);

    // Shows the box modally and returns the answer as MessageBoxA gives it (IDOK, IDCANCEL, ...).
    int Run();

  private:
    void onClose(wxCloseEvent& event);
};

// Shows a SystemMessageBox for the call, owned by the window of the call's owner handle (its
// top-level window) while that exists, and returns its answer. On another thread than the GUI
// thread, and before the toolkit runs, no box can be shown: 0, logged.
int PresentMessageBox(const platform::MessageBoxCall& call);

// Makes PresentMessageBox the platform layer's presenter of message boxes.
void InstallMessageBoxPresenter();
