// Control: the operations behind the script functions of the control family. Each takes the name
// of a registered window (WindowRegistry), finds the window and does one thing to it by its kind;
// a name that no window bears does nothing and gives the empty answer (empty text, false), and a
// window of a kind an operation does not handle is left alone. Index arguments are read as atol
// reads them (text without digits is 0).
//
// Beside them, the new-device wizard of Windows ("Found New Hardware"): its title, read from the
// system's new-device library, and the closing of its window.
//
// GUI thread only.
#pragma once

#include "core/CStdStr.h"

namespace Control {

// A combo box or a list: its data's items and its entries (a list: rows and columns) emptied. Any
// other window: its own clear (a text control empties its text, other windows repaint their
// background). A list's fill in progress is finished first, as for every operation here that
// changes or reads a list's data.
void ClearCtrl(const CStdStr& name);
// A list: the item at the index removed from its data, row 0 selected when the list has one, the
// list refilled (RemoveListItem). An index outside the items (a word reads as 0) removes nothing
// and is named in the debug log.
void RemoveCtrlItem(const CStdStr& name, const CStdStr& index, bool fillAtOnce);
// A grid: its rows again from its data; a list: refilled at once; a combo box: refilled. Any other
// window: repainted, its background erased.
void RefreshCtrl(const CStdStr& name);
// The window takes the keyboard focus.
void SetCtrlFocus(const CStdStr& name);
// A radio button or check box: the caption; other windows are left alone.
void SetCtrlCaption(const CStdStr& name, const CStdStr& caption);
// A combo box or list: the item at the index (from 0) of its data replaced by the text and the
// control refilled (a list not at once); a grid: the row at the index gets the text's cells. An
// index outside the items or rows changes nothing.
void UpdateCtrlItem(const CStdStr& name, const CStdStr& index, const CStdStr& text);
// A combo box: the item added to its data, then refilled; a list: the same, refilled as fillAtOnce
// says; a grid: the item added as a row.
void AddCtrlItem(const CStdStr& name, const CStdStr& item, bool fillAtOnce);
// A list: the image number of the row at the index (ListBox::RowImage, 0 to 3) as decimal text,
// "-1" for a row the list does not have. Any other window: empty.
CStdStr GetCtrlItemImageState(const CStdStr& name, const CStdStr& row);
// A list: the index of its first selected row as decimal text, "-1" when none is. Any other
// window: empty.
CStdStr GetCtrlSelectedItem(const CStdStr& name);
// Writes the file anew (a file of that path is replaced): a list's items, each as a line ended by
// CR LF; empty for any other window. False when no window bears the name, or the file cannot be
// written (logged).
bool SaveCtrl(const CStdStr& name, const CStdStr& path);
// A list: each line of the text file (lines ended by LF, CR LF or CR) added as an item
// (AddCtrlItem, not refilled), then the list refilled (RefreshCtrl). Other windows load nothing.
// False when no window bears the name; false when the file does not exist, logged to the script
// log (category 0) as "Cannot load control from file '<path>'".
bool LoadCtrl(const CStdStr& name, const CStdStr& path);
// ApplyControlValue by index (ControlValues.h).
void SetCtrlValue(const CStdStr& name, const CStdStr& value);
// The parameter text split at "|": a grid's data filled again (the list is not used) and, with
// refill, the grid's rows again; a list's data takes the parameters and the list is refilled at
// once; a combo box's data takes them and, with refill, the box is refilled.
void SetCtrlData(const CStdStr& name, const CStdStr& parameters, bool refill);
// The window's style (for the name "MainFrame", any case, its parent's) replaced by the style
// that the names give (StyleNameTable::ScriptStyle: a first name the table lacks applies
// nothing), translated for the kind of window and drawn (ReplaceWindowStyle).
void SetCtrlStyle(const CStdStr& name, const CStdStr& styles);

// Reads the new-device wizard's title: on Vista string 2123 of the language resource file of the
// system folder's newdev.dll (GetFileMUIPath of kernel32), before Vista string 2040 of
// newdev.dll. The title is kept, and beside it the title without a final full stop (empty when
// it has none), for KillFNHW. True when the string was read; false (both titles forgotten) when
// the library or the string is missing.
bool GetFNHWTitle();
// Whether the wizard shows: its title is read (GetFNHWTitle) and a wizard window of that title
// exists: a top-level window of the dialog class "#32770" whose program is the system folder's
// rundll32.exe or newdev.exe, so that no other program's window is taken for it.
bool IsFNHWActive();
// Closes the wizard window (found as IsFNHWActive finds it, by the title of the last
// GetFNHWTitle, else by the title without its full stop) by posting it WM_COMMAND IDCANCEL (2),
// then WM_COMMAND 16, without waiting. Nothing before a title was read, or when no such window
// exists.
void KillFNHW();

// Forgets the wizard's titles (part of the library's reset for tests).
void ResetForTests();

}  // namespace Control
