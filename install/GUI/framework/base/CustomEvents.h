// CustomEvents: the event types of the program's own controls.
//
// The owner-drawn controls and the background loader of the list controls tell their window of
// user actions and finished work with command events of eight types of fixed numbers. The event's
// id is the window id (WindowRegistry) of the control concerned; the control queues the event on
// its parent window (PostToParent), which handles it later, when the GUI thread dispatches its
// queue, and runs the script section whose last part is the event's name.
//
// The numbers lie below the toolkit's own event types, which it numbers at start-up from 10000
// up, so no type of the toolkit's can take one of them.
#pragma once

#include <wx/event.h>

class wxWindow;

using CommandEventType = wxEventTypeTag<wxCommandEvent>;

// Posted by the background data loader to the list control whose data it filled; the list box
// posts it again with its own id to its parent.
inline const CommandEventType kEvtDataFinished(7000);
// A node's check box of a tree control changed.
inline const CommandEventType kEvtTreeChecked(7010);
// A bitmap of a bitmap list box was chosen.
inline const CommandEventType kEvtImageListChange(7020);
// A link of a text window was clicked.
inline const CommandEventType kEvtLinkClicked(7030);
// An item of a dropdown menu was chosen.
inline const CommandEventType kEvtMenuClick(7040);
// A radio button was selected.
inline const CommandEventType kEvtRadioSelect(7777);
// A check box was toggled.
inline const CommandEventType kEvtCheckboxCheck(7778);
// The address of an IP-address box changed.
inline const CommandEventType kEvtIpChange(8000);

// The name of an event type of the table above ("DataFinished", "TreeChecked", ...); null for
// any other type.
const char* CustomEventName(wxEventType type);

// Queues a command event of the type, with the control's window id, on the control's parent
// (its pending events); the parent's handlers run when the GUI thread dispatches its queue. A
// control without a parent posts nothing.
void PostToParent(wxWindow& control, const CommandEventType& type);
