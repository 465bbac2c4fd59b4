// The values of the controls that scripts name: free functions that find the control in the
// window registry and act on it by its kind (the first matching kind decides; a kind includes
// the classes derived from it). A name that is not registered, or has no window, does nothing;
// so does a control of a kind a function does not handle. Nothing is logged.
//
// The line-based script actions use SetControlValue, ClearControl, AddControlValue,
// RemoveControlData and SetControlMaxSize; the script functions of the control family use the
// same rules through Control.h, which sets values by index (ValueStyle::kByIndex).
//
// GUI thread only.
#pragma once

#include "core/CStdStr.h"

class ListBox;

// The number of items of the control: a combo box's items, a list control's rows, all nodes of a
// tree control, the characters of a text control's first line, a grid's rows; 0 for any other
// control and for a name without a window.
int GetControlItemCount(const CStdStr& name);

// Empties a combo box's or a list's data and the control (a list's rows; its columns stay); other
// controls are left alone. A list's fill in progress is finished first, as for every function here
// that changes a list's data.
void ClearControl(const CStdStr& name);
// Adds the item to a combo box's data and refills it, to a list's data and refills it (fillAtOnce:
// ListBox::FillItems' flag), or adds it as a grid's row.
void AddControlValue(const CStdStr& name, const CStdStr& value, bool fillAtOnce);
// Removes the row whose first field shows the value (FindListRow) from a list's data, selects
// row 0 and refills the list (fillAtOnce as above); nothing when no row has that text.
void RemoveControlData(const CStdStr& name, const CStdStr& value, bool fillAtOnce);
// Removes the item at the index from the list's data, selects the list's row 0 when it has one,
// and refills the list (fillAtOnce as above). False, with the list as it was, for an index outside
// the items and for a list without data.
bool RemoveListItem(ListBox& list, long index, bool fillAtOnce);
// An edit box takes at most n characters, n being the text read as atoi does; nothing for n of
// 0 or less, and for other controls.
void SetControlMaxSize(const CStdStr& name, const CStdStr& size);

// How a value chooses an item, and whether the texts it gives are resolved.
enum class ValueStyle {
    // The script actions: a combo box's item and a list's row by their text; the texts given to
    // check boxes, radio buttons, address boxes and text controls resolved (NlsFile::Resolve).
    kByText,
    // The script functions: a combo box's item and a list's row by their index (atol; -1 chooses
    // none in a combo box); texts taken as they are.
    kByIndex,
};

// Sets the control's value by its kind, and its registry text (WindowRegistry::SetText) where
// the value is one (the style decides how, see ValueStyle):
// - combo box: the item is selected (none when no item fits); the value is stored;
// - list control: the row (kByText: FindListRow) is selected, focused and scrolled into view;
//   the value is stored;
// - CheckBox: "1" counts as "true" and "0" as "false"; "true" (any case) checks it and "false"
//   clears it, the value so normalised stored; any other value becomes its caption when it is
//   not empty (kByText: resolved first, and not empty after it), state and text unchanged;
// - RadioButton: the same, but "true" and "false" set its whole group: "true" switches it on and
//   the others off, "false" switches the group's first button on and the others off, each
//   button's text "true" or "false". The group: from the button's id down through the radio
//   buttons to the first with the group style (RB_GROUP), or to the lowest before a window that
//   is none; from there up, id by id, while the windows are radio buttons and (after the first)
//   have no group style;
// - IPAddressBox, EditBox, other text controls, TextWindow, static box: the value (kByText:
//   resolved) becomes its address, text, page or label, and is stored;
// - BitmapListBox: the row named by the value is chosen, else the row "en", else row 0 (none in
//   an empty box); nothing is stored (the box's change event stores it).
void ApplyControlValue(const CStdStr& name, const CStdStr& value, ValueStyle style);
// ApplyControlValue by text: the value function of the script actions.
void SetControlValue(const CStdStr& name, const CStdStr& value);
