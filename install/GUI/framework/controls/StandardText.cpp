/*
 * Makes a native text control from a CStdStr converted to the toolkit's string, and takes its
 * focus handlers off when it is destroyed.
 */
#include "framework/controls/StandardText.h"

#include "framework/base/WxBridge.h"
#include "framework/controls/FocusHandler.h"

StandardText::StandardText(wxWindow* parent, wxWindowID id, const CStdStr& text,
                           const wxPoint& position, const wxSize& size, long style)
    : wxTextCtrl(parent, id, ToWxString(text), position, size, style, wxDefaultValidator, "text") {}

StandardText::~StandardText() {
    RemoveFocusHandlers(*this);
}
