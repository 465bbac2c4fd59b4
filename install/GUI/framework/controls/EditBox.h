// EditBox: the single-line entry field of the templates. It may take digits only, or follow an
// input mask; the mask "###.###.###.###" (the format "IPADDRESS" in any case) makes it a
// fixed-layout IP-address field.
//
// Digits only (the template style kNumberStyle): a printable ASCII character that is no digit
// sounds the system beep and is dropped; control keys, arrows and other characters pass.
//
// A mask has placeholders ('#', '7', 'C', 'N', 'X', 'a') and literals; its template is the mask
// with every placeholder a space, and the box starts with the template as its text. The box
// keeps the mask's layout while the user types: a digit replaces the character at the caret where
// the mask has '#' and the caret moves on, over the literals that follow (over the dot of an
// address); Backspace and Delete blank a placeholder instead of removing it; every other
// character is dropped. In an IP-address box the field the caret leaves (by the arrow keys or by
// typing its last digit) is fixed: its digits move to the right ("3  " becomes "  3") and a number
// above 255 becomes 255.
//
// The maximum length limits what the user types (and pastes): at the limit a typed character is
// dropped. A text that the program sets (SetText, SetValue, ChangeValue) is kept whole, however
// long; the user may then delete from it but not type into it until it is shorter than the limit.
//
// A box with the toolkit's password style remembers every value it takes, typed or set, as a
// password (RememberPasswordBoxText), before the value's text event goes on to the window.
//
// Enable(false) does not disable the native control (its text can still be selected and copied):
// it shows grey text on the button face of the classic scheme (212, 208, 200), makes the box
// read-only and drops every character typed. Tab always passes, so that the keyboard focus can
// leave the box.
//
// GUI thread only.
#pragma once

#include <wx/textctrl.h>

#include "core/CStdStr.h"

class EditBox : public wxTextCtrl {
  public:
    // The template style bit of a box that takes digits only; it means nothing to the toolkit.
    static constexpr long kNumberStyle = 0x1;
    // The text limit when the template gives none.
    static constexpr int kDefaultMaxLength = 255;

    // format: the input mask, "IPADDRESS" (any case) for an address, empty for none. maxLength:
    // the greatest number of characters, 0 for kDefaultMaxLength.
    EditBox(wxWindow* parent, wxWindowID id, const CStdStr& text, const wxPoint& position,
            const wxSize& size, long style, const CStdStr& format, int maxLength);
    ~EditBox() override;

    // Sets the text. "   .   .   .   " or "Blank_IP" (any case) blanks an address. In IP mode the
    // value is read as four numbers "%d.%d.%d.%d" and shown with three digits each, clamped to 0
    // to 255 ("192.168.1.5" shows "192.168.001.005"; "1000.-5.1.2" shows "255.000.001.002"); a
    // field that cannot be read is left blank. Any other value is shown as it is.
    virtual void SetText(const CStdStr& value);
    // The text; in IP mode a text that reads as four numbers (each after optional blanks) gives
    // them as "%d.%d.%d.%d" ("192.168.001.005" gives "192.168.1.5").
    virtual CStdStr GetText() const;

    // Shows the box enabled (black on white, editable) or disabled (see above). False, doing
    // nothing, when the box already is.
    bool Enable(bool enable = true) override;
    // Whether the box is enabled as Enable set it; the native control always is.
    bool IsBoxEnabled() const { return enabled_; }

    // The greatest number of characters the user may type (see above); 0: no limit. The text
    // there is stays, also when it is longer.
    void SetMaxLength(unsigned long length) override;
    unsigned long GetMaxLength() const { return maxLength_; }

    bool IsIpMode() const { return ipMode_; }
    bool IsDigitsOnly() const { return digitsOnly_; }

  protected:
    // Sets the text with the native limit lifted, so that the text is kept whole.
    void DoSetValue(const wxString& value, int flags) override;

  private:
    // Gives the native control the limit, or the text's length when that is longer: the native
    // limit cuts what goes in beyond it, and one below the length would cut the text.
    void fitNativeLimit();

    void onChar(wxKeyEvent& event);
    void onText(wxCommandEvent& event);
    // Remembers the value of a password box (see above).
    void rememberPassword() const;
    // Whether the typed key goes on to the native control; what it does to a masked text.
    bool passesOnMasked(int key, wxChar character);
    // Writes the character at the position of the text.
    void replaceAt(long position, wxChar character);
    // Fixes the address field that holds the position (see above).
    void fixIpField(long position);

    bool digitsOnly_ = false;
    bool ipMode_ = false;
    bool enabled_ = true;
    long style_ = 0;
    unsigned long maxLength_ = 0;
    wxString mask_;
    wxString template_;
};
