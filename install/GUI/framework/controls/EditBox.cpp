/*
 * Turns a native text control into one that can keep a fixed layout, take digits only and hold
 * program-set text beyond its typing limit. Typed keys arrive in onChar, which either skips the
 * event, so that the native control handles it, or consumes it; with a mask, passesOnMasked makes
 * the edit itself through replaceAt and fixIpField. Those edits and SetText end in SetValue and so
 * in DoSetValue, which lifts the native limit around the change. onText then refits the limit and
 * records passwords after changes that send a text event.
 */
#include "framework/controls/EditBox.h"

#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "framework/base/WxBridge.h"
#include "framework/controls/FocusHandler.h"
#include "framework/controls/PasswordText.h"
#include "platform/AsciiText.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* kIpFormat = "IPADDRESS";
constexpr const char* kIpMask = "###.###.###.###";
// Must equal the template that kIpMask yields, because SetText writes it without consulting the
// mask.
constexpr const char* kBlankIp = "   .   .   .   ";
constexpr const char* kBlankIpWord = "Blank_IP";
constexpr int kIpFields = 4;
constexpr int kIpFieldMax = 255;

const wxColour kEnabledText(0, 0, 0);
const wxColour kEnabledBackground(255, 255, 255);
const wxColour kDisabledText(128, 128, 128);
const wxColour kDisabledBackground(212, 208, 200);

// Each of these becomes a space in the template, which marks it as erasable, but passesOnMasked
// accepts typing only at '#'.
bool IsPlaceholder(wxChar c) {
    return c == '#' || c == '7' || c == 'C' || c == 'N' || c == 'X' || c == 'a';
}

bool IsDigit(wxChar c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads up to four numbers separated by dots as "%d.%d.%d.%d" reads them: each may follow
// blanks and carry a sign; a number too large for an int saturates. How many were read.
int ReadIpNumbers(const std::string& text, int numbers[kIpFields]) {
    size_t at = 0;
    int count = 0;
    for (; count < kIpFields; ++count) {
        if (count > 0) {
            // The dot must follow the digits directly: "1 .2" stops after one number.
            if (at >= text.size() || text[at] != '.') {
                break;
            }
            ++at;
        }
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negative = text[at] == '-';
            ++at;
        }
        const size_t first = at;
        long long value = 0;
        while (at < text.size() && IsDigit(text[at])) {
            // Capping at every step keeps value at INT_MAX or below, so value * 10 + 9 always fits
            // a long long however many digits follow.
            value = std::min<long long>(value * 10 + (text[at] - '0'), INT_MAX);
            ++at;
        }
        // A missing number, or a sign alone, ends the reading, and the remaining elements keep
        // what the caller put there. "10.x.30.40" therefore gives a count of 1.
        if (at == first) {
            break;
        }
        numbers[count] = static_cast<int>(negative ? -value : value);
    }
    return count;
}

// The end of the address field that holds the position.
long IpFieldEnd(long position) {
    // A dot belongs to the field on its left: positions 0 to 3 give 2, the index of that field's
    // last digit, and 4 to 7 give 6.
    if (position <= 3) {
        return 2;
    }
    if (position <= 7) {
        return 6;
    }
    return position <= 11 ? 10 : 14;
}

void SoundBeep() {
    platform::MessageBeep(platform::kSimpleBeep);
    wxBell();
}

}  // namespace

EditBox::EditBox(wxWindow* parent, wxWindowID id, const CStdStr& text, const wxPoint& position,
                 const wxSize& size, long style, const CStdStr& format, int maxLength)
    : wxTextCtrl(parent, id, ToWxString(text), position, size, style & ~kNumberStyle,
                 wxDefaultValidator, "text"),
      digitsOnly_((style & kNumberStyle) != 0),
      style_(style) {
    mask_ = platform::EqualIgnoringCase(format, kIpFormat) ? wxString(kIpMask) : ToWxString(format);
    ipMode_ = mask_.IsSameAs(kIpMask, false);
    // "##-##" becomes "  -  ". A literal space in the mask looks like a placeholder here, so only
    // mask_ can tell the two apart.
    template_ = mask_;
    for (wxString::iterator c = template_.begin(); c != template_.end(); ++c) {
        if (IsPlaceholder(*c)) {
            *c = ' ';
        }
    }
    // With a mask, the text given to the constructor is replaced by the blank template.
    if (!mask_.empty()) {
        SetText(FromWxString(template_));
    }
    SetMaxLength(maxLength > 0 ? maxLength : kDefaultMaxLength);
    Bind(wxEVT_CHAR, &EditBox::onChar, this);
    // The text given at construction comes with no text event.
    rememberPassword();
    Bind(wxEVT_TEXT, &EditBox::onText, this);
}

EditBox::~EditBox() {
    RemoveFocusHandlers(*this);
}

void EditBox::SetText(const CStdStr& value) {
    // Checked before the mode, so these two values show the blank address in a box of any kind.
    if (platform::EqualIgnoringCase(value, kBlankIp) ||
        platform::EqualIgnoringCase(value, kBlankIpWord)) {
        SetValue(kBlankIp);
        return;
    }
    if (!ipMode_) {
        SetValue(ToWxString(value));
        return;
    }
    int numbers[kIpFields] = {};
    const int count = ReadIpNumbers(value, numbers);
    std::string address;
    for (int i = 0; i < kIpFields; ++i) {
        char field[8] = "   ";
        if (i < count) {
            // Clamping before printing keeps the field at three characters, on which the fixed
            // positions in IpFieldEnd and passesOnMasked rely.
            std::snprintf(field, sizeof field, "%03d", std::clamp(numbers[i], 0, kIpFieldMax));
        }
        address += (i > 0 ? "." : "") + std::string(field);
    }
    SetValue(address);
}

CStdStr EditBox::GetText() const {
    const CStdStr text = FromWxString(GetValue());
    int numbers[kIpFields] = {};
    if (!ipMode_ || text.empty() || ReadIpNumbers(text, numbers) != kIpFields) {
        return text;
    }
    // Four numbers of at most 11 characters, three dots and the terminator need 48 bytes.
    char address[64];
    std::snprintf(address, sizeof address, "%d.%d.%d.%d", numbers[0], numbers[1], numbers[2],
                  numbers[3]);
    return address;
}

void EditBox::SetMaxLength(unsigned long length) {
    maxLength_ = length;
    fitNativeLimit();
}

void EditBox::DoSetValue(const wxString& value, int flags) {
    // With a limit of 3, "abcdef" would be cut if the old limit still applied; afterwards the
    // native limit becomes 6.
    wxTextCtrl::SetMaxLength(0);
    wxTextCtrl::DoSetValue(value, flags);
    fitNativeLimit();
    // ChangeValue sends no text event.
    rememberPassword();
}

void EditBox::fitNativeLimit() {
    const unsigned long length = GetValue().length();
    // Calls the base class by name, since the override would overwrite maxLength_ and call this
    // method again. With maxLength_ 3 and six characters the native limit is 6; after one deletion
    // it drops to 5, so typing stays blocked until fewer than three remain.
    wxTextCtrl::SetMaxLength(maxLength_ == 0 ? 0 : std::max(maxLength_, length));
}

void EditBox::onText(wxCommandEvent& event) {
    // What the user deleted from a text longer than the limit cannot be typed back.
    fitNativeLimit();
    rememberPassword();
    event.Skip();
}

bool EditBox::Enable(bool enable) {
    if (enable == enabled_) {
        return false;
    }
    SetForegroundColour(enable ? kEnabledText : kDisabledText);
    SetBackgroundColour(enable ? kEnabledBackground : kDisabledBackground);
    // A box created read-only is left alone, otherwise enabling it again would make it editable.
    if ((style_ & wxTE_READONLY) == 0) {
        SetEditable(enable);
    }
    enabled_ = enable;
    Refresh();
    return true;
}

void EditBox::rememberPassword() const {
    if (HasFlag(wxTE_PASSWORD)) {
        RememberPasswordBoxText(FromWxString(GetValue()));
    }
}

void EditBox::onChar(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const wxChar character = event.GetUnicodeKey();
    bool passes = false;
    // Tested first, so that neither the disabled state nor a mask can swallow Tab.
    if (key == WXK_TAB) {
        passes = true;
    } else if (!enabled_) {
        passes = false;
    } else if (!mask_.empty()) {
        passes = passesOnMasked(key, character);
    } else if (digitsOnly_ && character >= 32 && character <= 126 && !IsDigit(character)) {
        SoundBeep();
        passes = false;
    } else {
        passes = true;
    }
    if (passes) {
        event.Skip();
    }
}

bool EditBox::passesOnMasked(int key, wxChar character) {
    const long caret = GetInsertionPoint();
    const long length = static_cast<long>(mask_.length());
    // Behind the last position there is nothing to overwrite. A Backspace from directly behind a
    // final placeholder passes and really shortens the text ("42-71" to "42-7"); replaceAt pads it
    // again at the next edit.
    if (caret >= length) {
        if (key == WXK_LEFT) {
            return true;
        }
        return key == WXK_BACK && caret - 1 < length && template_[caret - 1] == ' ';
    }
    switch (key) {
        case WXK_RIGHT:
            // At 3, 7 and 11 the caret stands before a dot and is about to leave the field on its
            // left. SetValue inside fixIpField moves the caret, so it is put back before the
            // native control takes the step.
            if (ipMode_ && (caret == 3 || caret == 7 || caret == 11)) {
                fixIpField(caret);
                SetInsertionPoint(caret);
            }
            return true;
        case WXK_LEFT:
            // At 4, 8 and 12 the caret is at the start of a field, and Left leaves that field, not
            // the one before the dot.
            if (ipMode_ && (caret == 4 || caret == 8 || caret == 12)) {
                fixIpField(caret);
                SetInsertionPoint(caret);
            }
            return true;
        case WXK_BACK:
            if (caret > 0) {
                // Over a literal only the caret moves. The key is consumed either way, as a native
                // deletion would shift the rest of the layout.
                if (template_[caret - 1] == ' ') {
                    replaceAt(caret - 1, ' ');
                }
                SetInsertionPoint(caret - 1);
            }
            return false;
        case WXK_DELETE:
            if (template_[caret] == ' ') {
                replaceAt(caret, ' ');
            }
            SetInsertionPoint(caret);
            return false;
        default:
            break;
    }
    if (!IsDigit(character) || mask_[caret] != '#') {
        return false;
    }
    replaceAt(caret, character);
    // The caret goes on over the literals that follow, to the next placeholder.
    long last = caret;
    while (last + 1 < length && template_[last + 1] != ' ') {
        ++last;
    }
    // A literal space stopped the loop above, so it is stepped over here: in "## ##" a digit typed
    // at 1 puts the caret at 3.
    if (last + 1 < length && mask_[last + 1] == ' ') {
        ++last;
    }
    // Typing at 2 in an address moves last to the dot at 3, which shows that the field is
    // complete. The final field has no dot behind it, so reaching the end of the mask counts
    // instead.
    if (ipMode_ && (last > caret || last + 1 == length)) {
        fixIpField(caret);
    }
    SetInsertionPoint(last > caret ? last + 1 : caret + 1);
    return false;
}

void EditBox::replaceAt(long position, wxChar character) {
    wxString text = GetValue();
    // The text can be shorter than the mask after a native Backspace or a SetText; padding keeps
    // the position within it.
    if (text.length() < mask_.length()) {
        text.append(mask_.length() - text.length(), ' ');
    }
    // An unchanged character sends no text event.
    if (text[position] == character) {
        return;
    }
    text[position] = character;
    SetValue(text);
}

void EditBox::fixIpField(long position) {
    wxString text = GetValue();
    if (text.length() < mask_.length()) {
        text.append(mask_.length() - text.length(), ' ');
    }
    const long end = IpFieldEnd(position);
    const wxString field = text.Mid(end - 2, 3);
    wxString fixed = field;
    if (field.Find(' ') != wxNOT_FOUND) {
        wxString digits;
        for (const wxChar c : field) {
            if (c != ' ') {
                digits += c;
            }
        }
        // "1 2" becomes " 12". With a blank among three places at most two digits remain, so typed
        // digits cannot exceed 255 here.
        fixed = wxString(' ', 3 - digits.length()) + digits;
    } else {
        long number = 0;
        // Text that does not parse as a number is left as it is; "999" becomes "255", again three
        // characters, so the dots stay in place.
        if (field.ToLong(&number) && number > kIpFieldMax) {
            fixed = wxString::Format("%d", kIpFieldMax);
        }
    }
    if (fixed == field) {
        return;
    }
    text.replace(end - 2, 3, fixed);
    SetValue(text);
}
