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

// A text control empties its text, other windows repaint their background.
void ClearCtrl(const CStdStr& name);
// The window is repainted, its background erased.
void RefreshCtrl(const CStdStr& name);
// The window takes the keyboard focus.
void SetCtrlFocus(const CStdStr& name);
// A radio button or check box: the caption; other windows are left alone.
void SetCtrlCaption(const CStdStr& name, const CStdStr& caption);
// Writes the file anew, empty (a file of that path is replaced). False when no window bears the
// name, or the file cannot be written (logged).
bool SaveCtrl(const CStdStr& name, const CStdStr& path);
// Loads nothing into the window. False when no window bears the name; false when the file does
// not exist, logged to the script log (category 0) as "Cannot load control from file '<path>'".
bool LoadCtrl(const CStdStr& name, const CStdStr& path);
// ApplyControlValue by index (ControlValues.h).
void SetCtrlValue(const CStdStr& name, const CStdStr& value);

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
