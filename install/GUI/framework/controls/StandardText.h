// StandardText: a static text shown as a plain native text control, which the control factory
// uses instead of a TextWindow for Chinese, Japanese, Korean and right-to-left languages. It
// never takes the keyboard focus.
//
// GUI thread only.
#pragma once

#include <wx/textctrl.h>

#include "core/CStdStr.h"

class StandardText : public wxTextCtrl {
  public:
    StandardText(wxWindow* parent, wxWindowID id, const CStdStr& text, const wxPoint& position,
                 const wxSize& size, long style);
    ~StandardText() override;

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};
