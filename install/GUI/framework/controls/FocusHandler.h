// FocusHandler: the event handler that the control factory pushes onto every control it makes.
//
// - A focus event of the control is handed to the control's parent window as well, so that the
//   window learns which of its controls took the focus (its "OnFocus" section); to the window
//   itself, not to handlers pushed onto it, so it goes no further up.
// - The Enter key pressed in a control that is no ExtButton clicks the window's active default
//   button (WindowRegistry::FindActiveButton) when there is one and it is enabled: the focus
//   moves to the button, and the button is clicked. A button takes Enter itself.
// - Then every event goes on to the rest of the control's chain (the control itself) as if the
//   handler were not there, Enter included, unless the click destroyed the control.
//
// The handlers live in one process-wide list from Create to the end of the application, which
// deletes them (DeleteAll, from BaseApp's destructor). A control takes its focus handlers off in
// its destructor (RemoveFocusHandlers), as the toolkit requires of a window that is destroyed, so
// a handler outlives the control it was pushed on.
//
// GUI thread only.
#pragma once

#include <wx/event.h>

class wxWindow;

class FocusHandler : public wxEvtHandler {
  public:
    // A new handler, kept in the process-wide list; the caller pushes it onto a control.
    static FocusHandler* Create();
    // Deletes every handler of the list; none may still be pushed onto a window.
    static void DeleteAll();

    bool ProcessEvent(wxEvent& event) override;

  private:
    FocusHandler() = default;
};

// Takes every FocusHandler off the window's chain of handlers, without deleting it; the handlers
// that the toolkit pushed itself stay. Each control calls it in its destructor.
void RemoveFocusHandlers(wxWindow& window);

// The rule of the pages' and the splitter's AcceptsFocus: at the first child, in order, that
// accepts the focus, whether the window is shown and enabled; false without such a child.
bool AcceptsFocusThroughChildren(const wxWindow& window);

// Pushes a new handler (FocusHandler::Create) onto the control and takes it off again when the
// control is destroyed, so that a control of one of the toolkit's own classes (a gauge, a static
// box), which has no destructor of ours, is destroyed without a handler on it.
void PushFocusHandler(wxWindow& control);
