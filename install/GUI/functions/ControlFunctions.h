// The control functions of the group ScriptFncts: they fill, clear, read and write the lists and
// their data, set values, captions, styles, focus and text limits, save a list to a text file and
// load it back, and watch the system's new-device wizard. Each one hands its control's name to
// the control operation of its kind (Control.h, ControlValues.h); a name that no window bears,
// and a control of a kind the operation does not handle, change nothing and still give 0,
// without a log line. Numbers (sizes, indices) are read as atoi reads them.
//
// The work of each function, once its count is checked (Handler of ScriptFunctions.h). GUI thread
// only.
#pragma once

#include "functions/FunctionCall.h"

namespace scriptfunctions {

// (control, parameters [, refill word]): the data takes the parameters split at "|"; a list is
// refilled at once, a combo box and a language grid only when the refill word is "false" (any
// case).
int CtrlSetData(FunctionCall& call);
// (control): a list refilled at once, a combo box refilled, a grid's rows again; any other window
// repainted.
int CtrlRefresh(FunctionCall& call);
// (control): a combo box or list emptied together with its data; any other window cleared.
int CtrlClear(FunctionCall& call);
// (control, value): the value by the control's kind, a combo box's item and a list's row by index.
int CtrlSetValue(FunctionCall& call);
// (control, caption): the caption of a check box or radio button.
int CtrlSetCaption(FunctionCall& call);
// (control, style names): the window style replaced by the style that the names give ("|"
// between them; nothing when the table lacks the first name).
int CtrlSetStyle(FunctionCall& call);
// (control): the control takes the keyboard focus.
int CtrlSetFocus(FunctionCall& call);
// (control, ref): stores the index of a list's first selected row ("-1" for none); the empty text
// for any other control and a missing one.
int CtrlGetSelectedItem(FunctionCall& call);
// (control, size): an edit box takes at most that many characters; a size of 0 or less changes
// nothing.
int CtrlSetMaxSize(FunctionCall& call);
// (control, row): the row removed from a list's data, the list refilled at once.
int CtrlRemoveItem(FunctionCall& call);
// (control, item [, refill word [, unused]]): the item appended to a combo box's or list's data
// and the control refilled (a list at once when the refill word is "false", any case; else as its
// data asks, perhaps in the background), or added as a grid's row.
int CtrlAddItem(FunctionCall& call);
// (control, index, text): item index (from 0) of a combo box's or list's data, or row index of a
// grid, gets the text; an index outside them changes nothing.
int CtrlUpdateItem(FunctionCall& call);
// (control, row, ref): stores the state image of the list's row (0 off, 1 on, 2 disabled off,
// 3 disabled on; "-1" for a row it does not have); the empty text for any other control.
int CtrlGetItemImageState(FunctionCall& call);
// (control, file): a list's items written to the file, a line each, replacing the file.
int CtrlSave(FunctionCall& call);
// (control, file): each line of the file added to a list, then the list refilled; a file that
// cannot be read is logged as "Cannot load control from file '<file>'". Still 0.
int CtrlLoad(FunctionCall& call);
// (): 0 while the new-device wizard's window is open, 1 when it is not.
int IsFNHWActive(FunctionCall& call);
// (): closes the wizard's window that IsFNHWActive found; nothing before it looked.
int KillFNHW(FunctionCall& call);

}  // namespace scriptfunctions
