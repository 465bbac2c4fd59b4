// IPAddressBox: the IPv4 address entry of the window templates: four number fields separated by
// dots, which the user fills by typing digits, the caret jumping between the fields.
//
// The box is a control of a fixed size, 144 x 20. Its face is made of nine windows laid over it,
// created as the box's siblings (children of its parent, which owns them; they stay when the box
// goes): four text fields of 3 characters, centred (ids 2004 to 2007), and five small labels with
// a white ground between and around them (2008 "  ", 2001 " . ", 2002 " . ", 2003 " . ", 2009
// "  "), all without border:
//
//   label 2008 (2, 2) 6x16, field 2004 (8, 2) 25x16, label 2001 (32, 2) 12x16,
//   field 2005 (43, 2) 25x16, label 2002 (67, 2) 12x16, field 2006 (78, 2) 25x16,
//   label 2003 (102, 2) 12x16, field 2007 (113, 2) 25x16, label 2009 (138, 2) 4x16
//
// (relative to the box). An IpEventHandler pushed onto each field filters what is typed there:
//
//   digits              typed; queue kEvtIpChange (8000)
//   "."                 moves to the next field, its text selected, when some of this field's
//                       text is not selected (so not in an empty or wholly selected field)
//   Backspace           in an empty field after the first, moves to the end of the one before;
//                       typed; 8000
//   Delete              typed; 8000
//   Tab, Home, End      typed
//   Left, Up            at the start of a field after the first, move to the end of the one
//                       before; typed
//   Right, Down         at the end of a field before the last, move to the start of the next;
//                       typed
//   anything else       dropped
//
// and checks each field's number whenever its text changes: the first field takes 1 to 223 (0 to
// 255 in a subnet-mask box), the others 0 to 255. A valid number of three digits moves the focus
// to the next field, its text selected. A number out of range (a text that is no number reads as
// 0) is told to the user with the language text "InvalidIP", when it holds "%u": its first three
// "%u" become the field's text and the range's low and high end, in a message box titled by
// "SIMPLE_ERROR_TITLE"; the field then holds the range's high end, selected, with the focus.
//
// A click (left or right button) on the box itself, where no field lies over it, puts the caret
// into the field at that place, at the character nearest the pointer.
//
// The value is the four field texts joined by dots, as shown ("..." for a blank box).
//
// The toolkit knows the class by the name "IPAddressBox" (kind-of tests of the script functions).
// GUI thread only.
#pragma once

#include <wx/control.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <array>
#include <memory>
#include <vector>

#include "core/CStdStr.h"

class IPAddressBox;

// The filter and check of one field of an IPAddressBox (see there).
class IpEventHandler : public wxEvtHandler {
  public:
    // box: the box the field belongs to, not owned.
    explicit IpEventHandler(IPAddressBox& box);

  private:
    void onKeyDown(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    void onText(wxCommandEvent& event);
    // The "." typed in field index: on to the next field, unless the field's text is all selected.
    void moveOnFrom(int index);

    IPAddressBox& box_;
};

class IPAddressBox : public wxControl {
  public:
    static constexpr int kFieldCount = 4;
    static constexpr int kLabelCount = 5;
    static constexpr int kWidth = 144;
    static constexpr int kHeight = 20;

    // Makes the box and its face under the parent, the fields holding the initial text
    // (SetValue, before the handlers are pushed). subnet: the subnet-mask variant. When the
    // toolkit cannot make the box, the constructor stops and the box must not be used.
    IPAddressBox(wxWindow* parent, wxWindowID id, const wxPoint& position,
                 const CStdStr& initialText, bool subnet);
    // Takes the handlers off the fields; the fields and labels stay with the parent.
    ~IPAddressBox() override;

    // Splits the text at its dots into the fields, which start as "0": "10.1" gives 10, 1, 0 and
    // 0; parts after the fourth are dropped. An empty text, "Blank_IP" and "empty" (any case)
    // empty all four. Each field is set with the toolkit's set-value, whose text event runs the
    // check once the handlers are pushed.
    void SetValue(const CStdStr& text);
    // The four field texts joined by dots.
    CStdStr GetValue() const;
    // Gives the keyboard focus to the first field.
    virtual void FocusFirstField();
    // Makes the fields editable and white, or read-only and grey (212, 208, 200): they still take
    // the focus and filter keys. False, doing nothing, when the box already is.
    bool Enable(bool enable = true) override;
    // Whether the box is enabled as Enable set it; the toolkit's state is not used.
    bool IsBoxEnabled() const { return enabled_; }
    // Queues kEvtIpChange with the box's id on the parent; nothing without a parent.
    void PostChange();

    bool IsSubnet() const { return subnet_; }
    // Field 0 to 3; null once the toolkit destroyed it.
    wxTextCtrl* GetField(int index) const { return fields_[index].get(); }
    // The nine windows of its face, the fields and then the labels, that the toolkit still has.
    std::vector<wxWindow*> GetParts() const;

  private:
    friend class IpEventHandler;

    // The field's index, 0 to 3, among this box's fields; -1 for another window.
    int indexOf(const wxObject* field) const;
    // Moves the keyboard focus to the field, with all its text selected.
    void focusSelected(int index);
    // Moves the keyboard focus to the field, with the caret at the position (-1: its end).
    void focusAt(int index, long caret);
    // The check of a changed field (see above).
    void checkField(int index);

    void onMouse(wxMouseEvent& event);

    bool subnet_ = false;
    bool enabled_ = true;
    std::array<wxWeakRef<wxTextCtrl>, kFieldCount> fields_;
    std::array<wxWeakRef<wxStaticText>, kLabelCount> labels_;
    std::array<std::unique_ptr<IpEventHandler>, kFieldCount> handlers_;

    wxDECLARE_ABSTRACT_CLASS(IPAddressBox);
};
