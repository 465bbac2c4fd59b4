#include "framework/controls/FocusHandler.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>
#include <vector>

#include "framework/controls/ExtButton.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/TestReset.h"

namespace {

std::vector<std::unique_ptr<FocusHandler>>& Handlers() {
    static std::vector<std::unique_ptr<FocusHandler>> handlers;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&FocusHandler::DeleteAll);
    return handlers;
}

}  // namespace

FocusHandler* FocusHandler::Create() {
    std::unique_ptr<FocusHandler> handler(new FocusHandler());
    FocusHandler* made = handler.get();
    Handlers().push_back(std::move(handler));
    return made;
}

void FocusHandler::DeleteAll() {
    Handlers().clear();
}

bool FocusHandler::ProcessEvent(wxEvent& event) {
    wxWindow* control = WindowRegistry::GetWindow(event.GetId());
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SET_FOCUS) {
        if (control != nullptr && control->GetParent() != nullptr) {
            // A copy: what the parent's handlers do to the event does not reach the control.
            // NOTE: the parent window itself, not the handlers pushed onto it: its own focus
            // handler would hand the control's event on again, up to the top.
            std::unique_ptr<wxEvent> copy(event.Clone());
            wxEvtHandler& parent = *control->GetParent();
            parent.ProcessEvent(*copy);
        }
    } else if (type == wxEVT_KEY_DOWN &&
               static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_RETURN &&
               dynamic_cast<ExtButton*>(control) == nullptr) {
        ExtButton* button = WindowRegistry::FindActiveButton();
        if (button != nullptr && button->IsEnabled()) {
            // NOTE: the click may destroy the control, and so pop this handler off it.
            const wxWeakRef<wxEvtHandler> next(GetNextHandler());
            button->SetFocus();
            button->Click();
            if (!next || GetNextHandler() != next.get()) {
                return true;
            }
        }
    }
    wxEvtHandler* next = GetNextHandler();
    return next != nullptr && next->ProcessEvent(event);
}

void RemoveFocusHandlers(wxWindow& window) {
    wxEvtHandler* handler = window.GetEventHandler();
    while (handler != nullptr && handler != &window) {
        wxEvtHandler* next = handler->GetNextHandler();
        if (dynamic_cast<FocusHandler*>(handler) != nullptr) {
            window.RemoveEventHandler(handler);
        }
        handler = next;
    }
}

bool AcceptsFocusThroughChildren(const wxWindow& window) {
    for (const wxWindow* child : window.GetChildren()) {
        if (child->AcceptsFocus()) {
            return window.IsShown() && window.IsEnabled();
        }
    }
    return false;
}

void PushFocusHandler(wxWindow& control) {
    control.PushEventHandler(FocusHandler::Create());
    control.Bind(wxEVT_DESTROY, [&control](wxWindowDestroyEvent& event) {
        // The event of a child travels up to its parents.
        if (event.GetEventObject() == &control) {
            RemoveFocusHandlers(control);
        }
        event.Skip();
    });
}
