/*
 * Finds the name of an event type by searching one table from the top, and queues command events
 * on a control's parent. A type without a row in the table has no name, though it can still be
 * posted.
 */
#include "framework/base/CustomEvents.h"

#include <wx/window.h>

namespace {

struct CustomEvent {
    const CommandEventType& type;
    const char* name;
};

const CustomEvent kCustomEvents[] = {
    {kEvtDataFinished, "DataFinished"},
    {kEvtTreeChecked, "TreeChecked"},
    {kEvtImageListChange, "ImageListChange"},
    {kEvtLinkClicked, "LinkClicked"},
    {kEvtMenuClick, "MenuClick"},
    {kEvtRadioSelect, "RadioSelect"},
    {kEvtCheckboxCheck, "CheckboxCheck"},
    {kEvtIpChange, "IPChange"},
};

}  // namespace

const char* CustomEventName(wxEventType type) {
    for (const CustomEvent& event : kCustomEvents) {
        if (event.type == type) {
            return event.name;
        }
    }
    return nullptr;
}

void PostToParent(wxWindow& control, const CommandEventType& type) {
    wxWindow* parent = control.GetParent();
    if (parent == nullptr) {
        return;
    }
    wxCommandEvent event(type, control.GetId());
    event.SetEventObject(&control);
    // AddPendingEvent queues a clone, so the event on the stack may end with this function.
    parent->GetEventHandler()->AddPendingEvent(event);
}
