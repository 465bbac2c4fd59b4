// MessageDialog: the program's message box.
//
// A toolkit message dialog that is shown through the Windows message box (MessageBoxA), so that a
// right-to-left language gets right-to-left reading, and that answers with the toolkit's button
// ids: wxID_OK 5100, wxID_CANCEL 5101, wxID_YES 5103, wxID_NO 5104.
//
// The style bits are the toolkit's message-box style values: wxYES 0x2 or wxNO 0x8 give Yes and
// No buttons; wxOK 0x4 gives OK, and wins over Yes and No; wxCANCEL 0x10 adds Cancel to either;
// wxNO_DEFAULT 0x80 makes No the default of Yes and No; the icon is the first of
// wxICON_EXCLAMATION 0x100, wxICON_ERROR 0x200, wxICON_INFORMATION 0x800 and wxICON_QUESTION
// 0x400 that is set; wxSTAY_ON_TOP 0x8000 keeps the box above all windows. Without any button
// bit the box has OK. Bits that contradict each other are taken as the rules above read them (the
// toolkit's own dialog gets the box as it will be shown).
//
// GUI thread only.
#pragma once

#include <wx/msgdlg.h>

#include "core/CStdStr.h"

class MessageDialog : public wxMessageDialog {
  public:
    // parent: the window the box belongs to, or null.
    MessageDialog(wxWindow* parent, const CStdStr& message, const CStdStr& caption,
                  long style = wxOK | wxCENTRE, const wxPoint& position = wxDefaultPosition);

    // Shows the box and waits for the answer:
    // 1. Right-to-left reading when the current language (NlsFile) is a right-to-left one.
    // 2. Before the application has a top window, the toolkit's pending events are dispatched
    //    first (a box shown before the main loop runs would otherwise not appear).
    // 3. The owner is the dialog's parent, else the application's top window when it can be one.
    // 4. The box is modal to the owner's application, or to the whole task without an owner.
    // Every answer but OK, Yes and No (Cancel, a box that could not be shown) gives wxID_CANCEL.
    int ShowModal() override;

  private:
    CStdStr message_;
    CStdStr caption_;
    long style_;
};
