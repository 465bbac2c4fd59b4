/*
 * Waits in a nested event loop that has two ways out: an idle turn that finds the condition true,
 * or a one-shot timer that records the timeout.
 */
#include "framework/base/testsupport/EventWait.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

namespace guitest {

bool RunFor(const std::function<bool()>& condition, int milliseconds) {
    if (condition()) {
        return true;
    }
    wxGUIEventLoop loop;
    bool timedOut = false;
    wxTimer patience;
    patience.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timedOut = true;
        loop.Exit();
    });
    const auto check = [&](wxIdleEvent& event) {
        // Skip lets the other idle handlers run too.
        event.Skip();
        if (condition()) {
            loop.Exit();
        }
    };
    wxTheApp->Bind(wxEVT_IDLE, check);
    patience.StartOnce(milliseconds);
    wxTheApp->CallAfter([] {});  // the first idle test, should nothing else be pending
    loop.Run();
    // The handler refers to locals of this call, so it must be gone before they are.
    wxTheApp->Unbind(wxEVT_IDLE, check);
    return !timedOut;
}

}  // namespace guitest
