/*
 * Builds a text control from the program's own string type and removes its focus handlers before
 * the base class is destroyed.
 */
#include "framework/StandardText.h"

#include "framework/FocusHandler.h"
#include "framework/WxBridge.h"

StandardText::StandardText(wxWindow* parent, wxWindowID id, const CStdStr& text,
                           const wxPoint& position, const wxSize& size, long style)
    : wxTextCtrl(parent, id, ToWxString(text), position, size, style, wxDefaultValidator, "text") {}

StandardText::~StandardText() {
    RemoveFocusHandlers(*this);
}
