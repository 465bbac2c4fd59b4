// A page for the control tests that runs the script sections of its controls' own events
// (CustomEvents.h) as a window of the program does: a DataFinished or MenuClick event of the
// control with id N runs "<window>.<name of N>.<event>" through the script control, and the page
// keeps the ids of the events it saw.
#pragma once

#include <wx/panel.h>

#include <vector>

#include "core/CStdStr.h"
#include "framework/base/CustomEvents.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"

namespace guitest {

class ScriptedPage : public wxPanel {
  public:
    struct Seen {
        wxEventType type;
        int id;
        bool operator==(const Seen&) const = default;
    };

    ScriptedPage(wxWindow* parent, const CStdStr& window) : wxPanel(parent), window_(window) {
        Bind(kEvtDataFinished, &ScriptedPage::onEvent, this);
        Bind(kEvtMenuClick, &ScriptedPage::onEvent, this);
    }

    const std::vector<Seen>& GetSeen() const { return seen_; }

  private:
    void onEvent(wxCommandEvent& event) {
        seen_.push_back({event.GetEventType(), event.GetId()});
        ScriptControl::RunControlEvent(window_, WindowRegistry::GetName(event.GetId()),
                                       CustomEventName(event.GetEventType()));
    }

    CStdStr window_;
    std::vector<Seen> seen_;
};

}  // namespace guitest
