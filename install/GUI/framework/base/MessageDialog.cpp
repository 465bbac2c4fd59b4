/*
 * Reads the toolkit's style bits into a box description, and derives from it both the reduced
 * style for the base dialog and the flags for MessageBoxA. The constructor keeps the raw texts and
 * the raw style; ShowModal works from these, picks an owner, shows the platform's box and maps its
 * answer back to the toolkit's ids. Because both conversions go through BoxOf, they agree on
 * buttons and icon.
 */
#include "framework/base/MessageDialog.h"

#include <wx/app.h>

#include <cstdint>

#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/base/WxBridge.h"
#include "platform/MessageBox.h"

namespace {

// The box that the style bits give.
struct Box {
    bool yesNo = false;
    bool ok = false;
    bool cancel = false;
    bool noDefault = false;
    long icon = 0;  // one wxICON_* value, or 0
    bool onTop = false;
};

// Style 0x8a is 0x80 + 0x8 + 0x2: without wxOK it gives yesNo and noDefault. Style 0x6 has wxYES
// and wxOK, so ok is set and yesNo stays false.
Box BoxOf(long style) {
    Box box;
    box.cancel = (style & wxCANCEL) != 0;
    box.ok = (style & wxOK) != 0;
    box.yesNo = !box.ok && (style & (wxYES | wxNO)) != 0;
    box.noDefault = box.yesNo && (style & wxNO_DEFAULT) != 0;
    // The order decides when several icons are set: 0xe04 holds error, information and question,
    // and error is found first.
    for (const long icon :
         {wxICON_EXCLAMATION, wxICON_ERROR, wxICON_INFORMATION, wxICON_QUESTION}) {
        if ((style & icon) != 0) {
            box.icon = icon;
            break;
        }
    }
    box.onTop = (style & wxSTAY_ON_TOP) != 0;
    return box;
}

// The style of the toolkit's dialog for the box, with only the bits it accepts together.
long ToolkitStyle(long style) {
    const Box box = BoxOf(style);
    long shown = (box.yesNo ? wxYES_NO : wxOK) | box.icon | (style & wxCENTRE);
    // Cancel alone is dropped, as MessageBoxFlags drops it: 0x10 gives a plain OK box in both.
    if (box.cancel && (box.yesNo || box.ok)) {
        shown |= wxCANCEL;
    }
    if (box.noDefault) {
        shown |= wxNO_DEFAULT;
    }
    if (box.onTop) {
        shown |= wxSTAY_ON_TOP;
    }
    return shown;
}

uint32_t MessageBoxFlags(long style, bool hasOwner, bool rtl) {
    const Box box = BoxOf(style);
    // Stays when only OK, only Cancel or no button bit is set.
    uint32_t flags = platform::kMbOk;
    if (box.yesNo) {
        flags = box.cancel ? platform::kMbYesNoCancel : platform::kMbYesNo;
        if (box.noDefault) {
            // The second button is No, with or without Cancel.
            flags |= platform::kMbDefButton2;
        }
    } else if (box.ok && box.cancel) {
        flags = platform::kMbOkCancel;
    }
    switch (box.icon) {
        case wxICON_EXCLAMATION:
            flags |= platform::kMbIconExclamation;
            break;
        case wxICON_ERROR:
            flags |= platform::kMbIconHand;
            break;
        case wxICON_INFORMATION:
            flags |= platform::kMbIconAsterisk;
            break;
        case wxICON_QUESTION:
            flags |= platform::kMbIconQuestion;
            break;
        default:
            break;
    }
    if (box.onTop) {
        flags |= platform::kMbTopmost;
    }
    flags |= hasOwner ? platform::kMbApplModal : platform::kMbTaskModal;
    if (rtl) {
        flags |= platform::kMbRtlReading | platform::kMbRight;
    }
    return flags;
}

int ResultOf(int answer) {
    switch (answer) {
        case platform::kIdOk:
            return wxID_OK;
        case platform::kIdYes:
            return wxID_YES;
        case platform::kIdNo:
            return wxID_NO;
        default:
            return wxID_CANCEL;
    }
}

}  // namespace

MessageDialog::MessageDialog(wxWindow* parent, const CStdStr& message, const CStdStr& caption,
                             long style, const wxPoint& position)
    : wxMessageDialog(parent, ToWxString(message), ToWxString(caption), ToolkitStyle(style),
                      position),
      message_(message),
      caption_(caption),
      style_(style) {}

int MessageDialog::ShowModal() {
    const bool rtl = IsRtlLanguage(NlsFile::GetLanguage());
    if (wxTheApp != nullptr && wxTheApp->GetTopWindow() == nullptr) {
        // Pending is asked again after each event, so events that handlers add are dispatched too
        // before the box blocks.
        while (wxTheApp->Pending()) {
            wxTheApp->Dispatch();
        }
    }
    wxWindow* owner = GetParent();
    if (owner == nullptr) {
        owner = GetParentForModalDialog(nullptr, GetMessageDialogStyle());
    }
    const uint32_t flags = MessageBoxFlags(style_, owner != nullptr, rtl);
    return ResultOf(platform::MessageBoxA(HandleOf(owner), message_, caption_, flags));
}
