#include "framework/controls/IPAddressBox.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/base/CustomEvents.h"
#include "framework/base/MessageDialog.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/FocusHandler.h"
#include "platform/AsciiText.h"

wxIMPLEMENT_ABSTRACT_CLASS(IPAddressBox, wxControl);

namespace {

// The box's style: no border, so that its face lies where the table puts it.
constexpr long kBoxStyle = wxBORDER_NONE;
// The message box of a number out of range: the exclamation icon and OK.
constexpr long kErrorStyle = wxICON_EXCLAMATION | wxCENTRE;

constexpr int kMaxDigits = 3;
constexpr int kPartHeight = 16;
constexpr int kPartTop = 2;

struct Part {
    int id;
    int x;
    int width;
    const char* text;
};

// The labels, then the fields, in the order they are made.
constexpr Part kLabels[IPAddressBox::kLabelCount] = {
    {2001, 32, 12, " . "}, {2002, 67, 12, " . "}, {2003, 102, 12, " . "},
    {2008, 2, 6, "  "},    {2009, 138, 4, "  "},
};
constexpr Part kFields[IPAddressBox::kFieldCount] = {
    {2004, 8, 25, "0"},
    {2005, 43, 25, "0"},
    {2006, 78, 25, "0"},
    {2007, 113, 25, "0"},
};

bool IsDigit(int key) {
    return key >= '0' && key <= '9';
}

// GTK's key values (the toolkit's raw key code): a printable Latin-1 character is its own value,
// other characters lie below kFirstFunctionKey or from kFirstUnicodeKey up, the function and
// keypad keys in between.
constexpr uint32_t kFirstFunctionKey = 0xff00;
constexpr uint32_t kFirstUnicodeKey = 0x01000000;
constexpr uint32_t kKeypadDecimal = 0xffae;
constexpr uint32_t kKeypad0 = 0xffb0;
constexpr uint32_t kKeypad9 = 0xffb9;

// What the key press types: a digit or "." as its character (also from the keypad), any other
// character as a value that is neither; 0 for a key that types none.
uint32_t TypedCharacter(const wxKeyEvent& event) {
    const uint32_t key = event.GetRawKeyCode();
    if (key >= kKeypad0 && key <= kKeypad9) {
        return '0' + (key - kKeypad0);
    }
    if (key == kKeypadDecimal) {
        return '.';
    }
    const bool character = (key >= ' ' && key < kFirstFunctionKey) || key >= kFirstUnicodeKey;
    return character ? key : 0;
}

// How far right of its field's start a click still hits the field.
constexpr int kFieldReach = 24;

const wxColour kEnabledGround(255, 255, 255);
const wxColour kDisabledGround(212, 208, 200);

// The words that blank the box.
constexpr const char* kBlankWords[] = {"Blank_IP", "empty"};

// The range of the field's numbers.
struct Range {
    long long low;
    long long high;
};

Range RangeOf(int index, bool subnet) {
    if (index == 0 && !subnet) {
        return {1, 223};
    }
    return {0, 255};
}

// The message of a number out of range: the language text with its first three "%u" replaced by
// the field's text, the low and the high end; empty when the text holds no "%u".
CStdStr InvalidMessage(const CStdStr& field, const Range& range) {
    CStdStr message = NlsFile::GetString("InvalidIP");
    if (message.find("%u") == CStdStr::npos) {
        return CStdStr();
    }
    const CStdStr values[] = {field, CStdStr(std::to_string(range.low)),
                              CStdStr(std::to_string(range.high))};
    size_t at = 0;
    for (const CStdStr& value : values) {
        at = message.find("%u", at);
        if (at == CStdStr::npos) {
            break;
        }
        message.replace(at, 2, value);
        at += value.size();
    }
    return message;
}

// The caret position in a field of the text length for a click offset (the columns of the
// field's characters, as the box draws them).
long CaretFor(size_t length, int offset) {
    if (length == 3) {
        return offset <= 3 ? 0 : offset <= 9 ? 1 : offset <= 15 ? 2 : 3;
    }
    if (length == 2) {
        return offset <= 9 ? 0 : offset <= 15 ? 1 : 2;
    }
    return offset > 12 ? 1 : 0;
}

}  // namespace

IpEventHandler::IpEventHandler(IPAddressBox& box) : box_(box) {
    Bind(wxEVT_KEY_DOWN, &IpEventHandler::onKeyDown, this);
    Bind(wxEVT_CHAR, &IpEventHandler::onChar, this);
    Bind(wxEVT_TEXT, &IpEventHandler::onText, this);
}

void IpEventHandler::onKeyDown(wxKeyEvent& event) {
    // NOTE: the toolkit hands a typed character to the field before the character event, and
    // the field replaces its selected text by it even when the event is not passed on; a
    // read-only field gets no character event at all. So the keys that type a character are
    // filtered here, at their press; the others, and those with Ctrl or Alt, at their character.
    const uint32_t character = TypedCharacter(event);
    if (character == 0 || event.HasModifiers()) {
        event.Skip();
        return;
    }
    if (IsDigit(static_cast<int>(character))) {
        event.Skip();
        box_.PostChange();
    } else if (character == '.') {
        moveOnFrom(box_.indexOf(event.GetEventObject()));
    }
}

void IpEventHandler::moveOnFrom(int index) {
    wxTextCtrl* field = index >= 0 ? box_.GetField(index) : nullptr;
    if (field == nullptr || index == IPAddressBox::kFieldCount - 1) {
        return;
    }
    long from = 0;
    long to = 0;
    field->GetSelection(&from, &to);
    if (to - from < static_cast<long>(field->GetValue().length())) {
        box_.focusSelected(index + 1);
    }
}

void IpEventHandler::onChar(wxKeyEvent& event) {
    const int index = box_.indexOf(event.GetEventObject());
    wxTextCtrl* field = index >= 0 ? box_.GetField(index) : nullptr;
    const int key = event.GetKeyCode();
    if (field == nullptr || IsDigit(key)) {
        // A digit was told at its press.
        event.Skip();
        return;
    }
    const bool first = index == 0;
    const bool last = index == IPAddressBox::kFieldCount - 1;
    switch (key) {
        case WXK_BACK:
            if (!first && field->IsEmpty()) {
                box_.focusAt(index - 1, -1);
            }
            event.Skip();
            box_.PostChange();
            return;
        case WXK_DELETE:
            event.Skip();
            box_.PostChange();
            return;
        case WXK_TAB:
        case WXK_END:
        case WXK_HOME:
            event.Skip();
            return;
        case WXK_LEFT:
        case WXK_UP:
            if (!first && field->GetInsertionPoint() == 0) {
                box_.focusAt(index - 1, -1);
            }
            event.Skip();
            return;
        case WXK_RIGHT:
        case WXK_DOWN:
            if (!last && field->GetInsertionPoint() == field->GetLastPosition()) {
                box_.focusAt(index + 1, 0);
            }
            event.Skip();
            return;
        default:
            // Every other key is dropped.
            return;
    }
}

void IpEventHandler::onText(wxCommandEvent& event) {
    const int index = box_.indexOf(event.GetEventObject());
    if (index >= 0) {
        box_.checkField(index);
    }
    event.Skip();
}

IPAddressBox::IPAddressBox(wxWindow* parent, wxWindowID id, const wxPoint& position,
                           const CStdStr& initialText, bool subnet) {
    if (!Create(parent, id, position, wxSize(kWidth, kHeight), kBoxStyle, wxDefaultValidator,
                wxEmptyString)) {
        return;
    }
    subnet_ = subnet;
    SetBackgroundColour(kEnabledGround);
    const wxPoint origin = GetPosition();
    for (int i = 0; i < kLabelCount; ++i) {
        const Part& part = kLabels[i];
        auto* label =
            new wxStaticText(parent, part.id, part.text, origin + wxPoint(part.x, kPartTop),
                             wxSize(part.width, kPartHeight), wxBORDER_NONE);
        label->SetBackgroundColour(kEnabledGround);
        labels_[i] = label;
    }
    for (int i = 0; i < kFieldCount; ++i) {
        const Part& part = kFields[i];
        auto* field = new wxTextCtrl(parent, part.id, part.text, origin + wxPoint(part.x, kPartTop),
                                     wxSize(part.width, kPartHeight), wxBORDER_NONE | wxTE_CENTRE);
        field->SetMaxLength(kMaxDigits);
        field->SetBackgroundColour(kEnabledGround);
        fields_[i] = field;
    }
    SetValue(initialText);
    for (int i = 0; i < kFieldCount; ++i) {
        handlers_[i] = std::make_unique<IpEventHandler>(*this);
        fields_[i]->PushEventHandler(handlers_[i].get());
    }
    Bind(wxEVT_LEFT_DOWN, &IPAddressBox::onMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &IPAddressBox::onMouse, this);
}

IPAddressBox::~IPAddressBox() {
    for (int i = 0; i < kFieldCount; ++i) {
        if (fields_[i] && handlers_[i]) {
            fields_[i]->RemoveEventHandler(handlers_[i].get());
        }
    }
    RemoveFocusHandlers(*this);
}

std::vector<wxWindow*> IPAddressBox::GetParts() const {
    std::vector<wxWindow*> parts;
    for (const wxWeakRef<wxTextCtrl>& field : fields_) {
        if (field) {
            parts.push_back(field.get());
        }
    }
    for (const wxWeakRef<wxStaticText>& label : labels_) {
        if (label) {
            parts.push_back(label.get());
        }
    }
    return parts;
}

void IPAddressBox::SetValue(const CStdStr& text) {
    std::vector<CStdStr> parts(kFieldCount, CStdStr());
    bool blank = text.empty();
    for (const char* word : kBlankWords) {
        blank = blank || platform::EqualIgnoringCase(text, word);
    }
    if (!blank) {
        parts.assign(kFieldCount, CStdStr("0"));
        size_t start = 0;
        for (int i = 0; i < kFieldCount; ++i) {
            const size_t dot = text.find('.', start);
            parts[i] = text.substr(start, dot == CStdStr::npos ? CStdStr::npos : dot - start);
            if (dot == CStdStr::npos) {
                break;
            }
            start = dot + 1;
        }
    }
    for (int i = 0; i < kFieldCount; ++i) {
        if (fields_[i]) {
            fields_[i]->SetValue(ToWxString(parts[i]));
        }
    }
}

CStdStr IPAddressBox::GetValue() const {
    CStdStr value;
    for (int i = 0; i < kFieldCount; ++i) {
        if (i > 0) {
            value += ".";
        }
        if (fields_[i]) {
            value += FromWxString(fields_[i]->GetValue());
        }
    }
    return value;
}

void IPAddressBox::FocusFirstField() {
    if (fields_[0]) {
        fields_[0]->SetFocus();
    }
}

bool IPAddressBox::Enable(bool enable) {
    if (enable == enabled_) {
        return false;
    }
    const wxColour& ground = enable ? kEnabledGround : kDisabledGround;
    SetBackgroundColour(ground);
    Refresh(true);
    for (const wxWeakRef<wxTextCtrl>& field : fields_) {
        if (field) {
            field->SetEditable(enable);
            field->SetBackgroundColour(ground);
            field->Refresh(true);
        }
    }
    for (const wxWeakRef<wxStaticText>& label : labels_) {
        if (label) {
            label->SetBackgroundColour(ground);
            label->Refresh(true);
        }
    }
    enabled_ = enable;
    return true;
}

void IPAddressBox::PostChange() {
    PostToParent(*this, kEvtIpChange);
}

int IPAddressBox::indexOf(const wxObject* field) const {
    for (int i = 0; i < kFieldCount; ++i) {
        if (field != nullptr && fields_[i].get() == field) {
            return i;
        }
    }
    return -1;
}

void IPAddressBox::focusSelected(int index) {
    if (wxTextCtrl* field = fields_[index].get()) {
        field->SetFocus();
        field->SelectAll();
    }
}

void IPAddressBox::focusAt(int index, long caret) {
    if (wxTextCtrl* field = fields_[index].get()) {
        field->SetFocus();
        if (caret < 0) {
            field->SetInsertionPointEnd();
        } else {
            field->SetInsertionPoint(caret);
        }
    }
}

void IPAddressBox::checkField(int index) {
    wxTextCtrl* field = fields_[index].get();
    const CStdStr text = field != nullptr ? FromWxString(field->GetValue()) : CStdStr();
    if (text.empty()) {
        return;
    }
    // Read as a decimal number, 0 when it is none; a negative number is out of every range.
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    const Range range = RangeOf(index, subnet_);
    if (number >= range.low && number <= range.high) {
        if (text.size() == kMaxDigits && index + 1 < kFieldCount) {
            focusSelected(index + 1);
        }
        return;
    }
    const CStdStr message = InvalidMessage(text, range);
    if (!message.empty()) {
        MessageDialog(nullptr, message, NlsFile::GetString("SIMPLE_ERROR_TITLE"), kErrorStyle)
            .ShowModal();
    }
    // NOTE: setting the text runs this check again, which finds it valid.
    field->SetValue(std::to_string(range.high));
    focusSelected(index);
}

void IPAddressBox::onMouse(wxMouseEvent& event) {
    if (!enabled_) {
        return;
    }
    const bool rtl = IsRtlLanguage(NlsFile::GetLanguage());
    const int x = rtl ? kWidth - event.GetX() : event.GetX();
    for (int i = 0; i < kFieldCount; ++i) {
        int offset = x - kFields[i].x;
        if (offset < 0 || offset > kFieldReach || !fields_[i]) {
            continue;
        }
        const size_t length = fields_[i]->GetValue().length();
        if (rtl) {
            offset -= length == 3 ? 4 : 2;
        }
        focusAt(i, CaretFor(length, offset));
        return;
    }
}
