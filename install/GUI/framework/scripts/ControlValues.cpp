/*
 * Reads, fills, clears and sets controls by name for scripts and for the operations in Control.
 * Each function finds the window in the registry and picks its action by trying casts to the known
 * control classes, so an unknown name or an unhandled kind falls through without effect. Lists and
 * combo boxes are changed through their data and then refilled, with a list's running fill
 * finished first. ApplyControlValue is the centre for setting values: besides the control it
 * updates the registry's text for most kinds, which is what "#Name" references read.
 */
#include "framework/scripts/ControlValues.h"

#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/BoxData.h"
#include "framework/controls/BitmapListBox.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/GridControl.h"
#include "framework/controls/IPAddressBox.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/RadioButton.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/AsciiText.h"

namespace {

constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
// The row a bitmap list falls back to.
constexpr char kDefaultLanguage[] = "en";

bool IsRadioButton(wxWindow* window) {
    // False for a null window too, which is how the walks in SetRadioGroup end at an id that no
    // window bears.
    return dynamic_cast<RadioButton*>(window) != nullptr;
}

bool StartsGroup(wxWindow* window) {
    // The window must not be null; both callers test IsRadioButton first.
    return (window->GetWindowStyleFlag() & RadioButton::kGroupStyle) != 0;
}

// Switches the radio button's group as "true" or "false" asks (see ApplyControlValue).
void SetRadioGroup(int id, bool on) {
    // A group is a run of consecutive ids that begins at a button with the group style. With 10
    // (group style), 11 and 12, a start at 12 walks down to 10 and stops there; a missing id or
    // another kind of window ends the walk as well.
    int first = id;
    for (int below = id; IsRadioButton(WindowRegistry::GetWindow(below)); --below) {
        first = below;
        if (StartsGroup(WindowRegistry::GetWindow(below))) {
            break;
        }
    }
    // "false" cannot simply switch a button off, as the group would be left without a choice, so
    // the first button is chosen instead. "false" for the first button therefore leaves it on.
    const int chosen = on ? id : first;
    for (int member = first;; ++member) {
        wxWindow* window = WindowRegistry::GetWindow(member);
        // The first button normally bears the group style itself, so the style ends the walk only
        // on a later member, where the next group begins.
        if (!IsRadioButton(window) || (member != first && StartsGroup(window))) {
            break;
        }
        static_cast<RadioButton*>(window)->SetValue(member == chosen);
        // The registry's text is written for the whole group, since choosing one button changes
        // the value of the others too.
        WindowRegistry::SetText(member, member == chosen ? kTrue : kFalse);
    }
}

// A check box's or radio button's value: "true" or "false" (after "1" and "0") sets its state
// and gives true; any other value becomes its caption, and gives false.
bool SetIndicator(IndicatorControl& control, const CStdStr& value, ValueStyle style,
                  CStdStr& normalised) {
    // Only "1" and "0" are rewritten. "TRUE" is accepted below but stays in capitals, so callers
    // compare without regard to case.
    normalised = value == "1" ? CStdStr(kTrue) : value == "0" ? CStdStr(kFalse) : value;
    if (platform::EqualIgnoringCase(normalised, kTrue) ||
        platform::EqualIgnoringCase(normalised, kFalse)) {
        return true;
    }
    const CStdStr caption = style == ValueStyle::kByText ? NlsFile::Resolve(value) : value;
    // A value that comes out empty leaves the present caption standing.
    if (!caption.empty()) {
        control.SetCaption(caption);
    }
    return false;
}

// The index a script function gives, read as atol does.
long IndexOf(const CStdStr& value) {
    return std::atol(value.c_str());
}

// A list's data, its fill in progress finished first, so that the data may change; null for a
// list without data.
BoxData* DataToChange(ListBox& list) {
    list.FinishFill();
    return list.GetData();
}

}  // namespace

int GetControlItemCount(const CStdStr& name) {
    wxWindow* window = WindowRegistry::FindWindow(name);
    // Asks for the toolkit's classes, so windows that are not of the program's own classes are
    // counted too. A null window fails each cast and gives 0.
    if (auto* combo = dynamic_cast<wxComboBox*>(window); combo != nullptr) {
        return static_cast<int>(combo->GetCount());
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(window); list != nullptr) {
        return list->GetItemCount();
    }
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(window); tree != nullptr) {
        return static_cast<int>(tree->GetCount());
    }
    if (auto* text = dynamic_cast<wxTextCtrl*>(window); text != nullptr) {
        // For a text control the count is the length of its first line. The toolkit answers -1 for
        // a line that does not exist, which becomes 0.
        return std::max(text->GetLineLength(0), 0);
    }
    if (auto* grid = dynamic_cast<wxGrid*>(window); grid != nullptr) {
        return grid->GetNumberRows();
    }
    return 0;
}

void ClearControl(const CStdStr& name) {
    wxWindow* window = WindowRegistry::FindWindow(name);
    // The outer cast claims any combo box and the inner one acts on the program's own, so a
    // foreign one is left alone. Lists below follow the same pattern.
    if (dynamic_cast<wxComboBox*>(window) != nullptr) {
        if (auto* combo = dynamic_cast<ComboBox*>(window); combo != nullptr) {
            if (combo->GetData() != nullptr) {
                combo->GetData()->ClearItems();
            }
            combo->Clear();
            combo->ClearValues();
        }
    } else if (dynamic_cast<wxListCtrl*>(window) != nullptr) {
        if (auto* list = dynamic_cast<ListBox*>(window); list != nullptr) {
            if (BoxData* data = DataToChange(*list); data != nullptr) {
                data->ClearItems();
            }
            // Removes the rows and keeps the columns, so the list can be filled again under the
            // same headings.
            list->DeleteAllItems();
        }
    }
}

void AddControlValue(const CStdStr& name, const CStdStr& value, bool fillAtOnce) {
    wxWindow* window = WindowRegistry::FindWindow(name);
    if (dynamic_cast<wxComboBox*>(window) != nullptr) {
        if (auto* combo = dynamic_cast<ComboBox*>(window);
            combo != nullptr && combo->GetData() != nullptr) {
            combo->GetData()->AddItem(value);
            combo->FillItems();
        }
    } else if (dynamic_cast<wxListCtrl*>(window) != nullptr) {
        if (auto* list = dynamic_cast<ListBox*>(window); list != nullptr) {
            if (BoxData* data = DataToChange(*list); data != nullptr) {
                data->AddItem(value);
                list->FillItems(fillAtOnce);
            }
        }
    } else if (auto* grid = dynamic_cast<GridControl*>(window); grid != nullptr) {
        // A grid takes the row directly; fillAtOnce has a meaning for lists alone.
        grid->AddRow(value);
    }
}

void RemoveControlData(const CStdStr& name, const CStdStr& value, bool fillAtOnce) {
    auto* list = dynamic_cast<ListBox*>(WindowRegistry::FindWindow(name));
    if (list == nullptr) {
        return;
    }
    // The rows are searched once a fill in progress has shown them.
    list->FinishFill();
    // The row found in the control serves as the index into the data's items, so this relies on
    // rows and items standing in the same order. A negative row means nothing matched.
    if (const long row = FindListRow(*list, value); row >= 0) {
        RemoveListItem(*list, row, fillAtOnce);
    }
}

bool RemoveListItem(ListBox& list, long index, bool fillAtOnce) {
    BoxData* data = DataToChange(list);
    if (data == nullptr) {
        return false;
    }
    std::vector<CStdStr> items = data->GetItems();
    if (index < 0 || index >= static_cast<long>(items.size())) {
        return false;
    }
    // The index has been checked against the size, so the iterator stays inside the items.
    // Removing index 1 from a, b, c leaves a, c.
    items.erase(items.begin() + index);
    data->SetItems(items);
    // The selection is made on the rows as they stand before the refill; the test keeps an empty
    // list from being asked for row 0.
    if (list.GetItemCount() > 0) {
        list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    list.FillItems(fillAtOnce);
    return true;
}

void SetControlMaxSize(const CStdStr& name, const CStdStr& size) {
    const int length = std::atoi(size.c_str());
    // Words read as 0, so they are ignored like zero and negative numbers. This also keeps the
    // cast to unsigned below from turning a negative length into a huge one.
    if (length <= 0) {
        return;
    }
    if (auto* edit = dynamic_cast<EditBox*>(WindowRegistry::FindWindow(name)); edit != nullptr) {
        edit->SetMaxLength(static_cast<unsigned long>(length));
    }
}

// The first class that fits decides. Combo boxes, lists, check boxes, radio buttons and bitmap
// lists return from their own branches; the text kinds share the registry write at the end.
void ApplyControlValue(const CStdStr& name, const CStdStr& value, ValueStyle style) {
    const int id = WindowRegistry::GetId(name);
    wxWindow* window = WindowRegistry::GetWindow(id);
    if (window == nullptr) {
        return;
    }
    const bool byText = style == ValueStyle::kByText;
    const CStdStr text = byText ? NlsFile::Resolve(value) : value;
    if (auto* combo = dynamic_cast<wxComboBox*>(window); combo != nullptr) {
        // By text, the entry must match with its case, and a miss gives -1. By index, "2" means
        // the third entry.
        const long item = byText ? combo->FindString(ToWxString(value), true) : IndexOf(value);
        // An entry out of range clears the selection, yet the registry still takes the value as
        // given.
        combo->SetSelection(item >= 0 && item < static_cast<long>(combo->GetCount())
                                ? static_cast<int>(item)
                                : wxNOT_FOUND);
        WindowRegistry::SetText(id, value);
        return;
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(window); list != nullptr) {
        const long row = byText ? FindListRow(*list, value) : IndexOf(value);
        // Unlike the combo box, a list keeps its present selection when the row is out of range.
        // In a list that allows several selected rows, those already selected stay so.
        if (row >= 0 && row < list->GetItemCount()) {
            const long state = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
            list->SetItemState(row, state, state);
            list->EnsureVisible(row);
        }
        WindowRegistry::SetText(id, value);
        return;
    }
    if (auto* check = dynamic_cast<CheckBox*>(window); check != nullptr) {
        CStdStr normalised;
        // False means the value became the caption; the state and the registry's text then stay as
        // they were.
        if (SetIndicator(*check, value, style, normalised)) {
            check->SetValue(platform::EqualIgnoringCase(normalised, kTrue));
            WindowRegistry::SetText(id, normalised);
        }
        return;
    }
    if (auto* radio = dynamic_cast<RadioButton*>(window); radio != nullptr) {
        CStdStr normalised;
        if (SetIndicator(*radio, value, style, normalised)) {
            // The registry is written in there, for each member of the group.
            SetRadioGroup(id, platform::EqualIgnoringCase(normalised, kTrue));
        }
        return;
    }
    if (auto* address = dynamic_cast<IPAddressBox*>(window); address != nullptr) {
        address->SetValue(text);
    } else if (auto* edit = dynamic_cast<EditBox*>(window); edit != nullptr) {
        edit->SetText(text);
    } else if (auto* plain = dynamic_cast<wxTextCtrl*>(window); plain != nullptr) {
        plain->SetValue(ToWxString(text));
    } else if (auto* page = dynamic_cast<TextWindow*>(window); page != nullptr) {
        page->SetText(text, "");
    } else if (auto* box = dynamic_cast<wxStaticBox*>(window); box != nullptr) {
        box->SetLabel(ToWxString(text));
    } else if (auto* pictures = dynamic_cast<BitmapListBox*>(window); pictures != nullptr) {
        // Falls back in steps: the value's row, then the default language's, then row 0. An empty
        // list selects nothing. This branch returns without writing the registry's text itself.
        int row = pictures->FindItem(value);
        if (row < 0) {
            row = pictures->FindItem(kDefaultLanguage);
        }
        if (row < 0 && pictures->GetCount() > 0) {
            row = 0;
        }
        if (row >= 0) {
            pictures->Select(row);
        }
        return;
    } else {
        // Leaves before the registry write, so a window of an unhandled kind does not get a text
        // that it never showed.
        return;
    }
    // Stores the text as shown, after any resolving, whereas combo boxes and lists above store the
    // value as it was given.
    WindowRegistry::SetText(id, text);
}

void SetControlValue(const CStdStr& name, const CStdStr& value) {
    // By text, a combo box or list looks for the entry that reads like the value, so "2" finds an
    // entry "2" and not the third one.
    ApplyControlValue(name, value, ValueStyle::kByText);
}
