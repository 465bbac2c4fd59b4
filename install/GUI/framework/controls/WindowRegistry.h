// WindowRegistry: the one process-wide table of the program's windows and controls by id and
// name.
//
// Every window and control that the program shows is registered under a name and gets an id
// from one counter that starts at 100 and only grows: ids are never reused, also when entries
// are removed (the window event tables bind the control ids from 100 up). Each entry keeps the
// name as registered, the toolkit window once it exists (not owned: the registry never creates
// or destroys a window), and a text: the control's value as the scripts see it.
//
// Names are looked up ignoring the case of letters (classic "C" rules), in ascending id order, so
// of several entries of one name the lowest id that still exists wins. A name registered twice
// gets two entries. SetWindow, GetName, GetText and SetText address an entry like a map
// subscript: an id without an entry first gets one with an empty name, empty text and no window.
// GetId, GetWindow and FindWindow never add an entry.
//
// The registry also keeps the default buttons (ExtButton made from a template with DEFAULT), in the
// order they were added, not owned: the Enter key in another control presses the first of them
// that is shown and enabled, the active one (FocusHandler). A button added twice is in the list
// twice.
//
// GUI thread only; no lock. Background threads post events to the GUI thread instead.
#pragma once

#include "core/CStdStr.h"

class ExtButton;
class wxWindow;

namespace WindowRegistry {

// The first id handed out.
inline constexpr int kFirstId = 100;

// A new entry {name, empty text, no window} under the counter's value, which then grows by one;
// returns that id.
int Register(const CStdStr& name);
// Removes the entry of the id; nothing when there is none.
void Unregister(int id);
// The id that the next Register hands out: every id registered so far is below it.
int GetNextId();

// Stores the window of the entry.
void SetWindow(int id, wxWindow* window);
// The window of the entry; null for -1, for an id without an entry and for an entry without a
// window.
wxWindow* GetWindow(int id);
// The id of the first entry, in ascending id order, whose name equals the name ignoring case;
// -1 when there is none.
int GetId(const CStdStr& name);
// GetWindow of GetId: the lookup of script functions and script actions.
wxWindow* FindWindow(const CStdStr& name);

// The entry's name; valid until the entry is removed.
const CStdStr& GetName(int id);
// A copy of the entry's text.
CStdStr GetText(int id);
// Replaces the entry's text.
void SetText(int id, const CStdStr& text);

// Appends the button to the default buttons.
void AddButton(ExtButton* button);
// Removes the first occurrence of the button from the default buttons; nothing when it is not
// there.
void RemoveButton(ExtButton* button);
// The first default button, in list order, that is not null and is both shown and enabled (its
// own flags); null when there is none.
ExtButton* FindActiveButton();

// Empties the table and the default buttons and sets the counter back to kFirstId (part of the
// library's reset for tests).
void ResetForTests();

}  // namespace WindowRegistry
