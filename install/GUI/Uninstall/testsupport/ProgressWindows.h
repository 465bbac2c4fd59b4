// The windows that an engine run's records change, for tests of the records without a progress
// window: in a top-level window of the test (a frame), the gauges "MainGauge" and
// "StepGauge" (range 100), the TextWindow "StatusPage" and the text box "StatusBox", each
// registered under its name as the control factory registers controls, until it is destroyed.
// The toolkit owns the windows; the harness destroys what a test leaves.
#pragma once

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include <string>

#include "framework/base/WxBridge.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"

namespace uninstalltest {

inline constexpr char kMainGauge[] = "MainGauge";
inline constexpr char kStepGauge[] = "StepGauge";
inline constexpr char kStatusPage[] = "StatusPage";
inline constexpr char kStatusBox[] = "StatusBox";

struct ProgressWindows {
    wxGauge* main = nullptr;
    wxGauge* step = nullptr;
    TextWindow* page = nullptr;
    wxTextCtrl* box = nullptr;

    // Makes the controls in the window.
    explicit ProgressWindows(wxWindow* window) {
        main = new wxGauge(window, WindowRegistry::Register(kMainGauge), 100, wxPoint(10, 10),
                           wxSize(200, 20));
        step = new wxGauge(window, WindowRegistry::Register(kStepGauge), 100, wxPoint(10, 40),
                           wxSize(200, 20));
        page = new TextWindow(window, WindowRegistry::Register(kStatusPage), wxPoint(10, 70),
                              wxSize(200, 40));
        box = new wxTextCtrl(window, WindowRegistry::Register(kStatusBox), "", wxPoint(10, 120),
                             wxSize(200, 24));
        for (wxWindow* control : {static_cast<wxWindow*>(main), static_cast<wxWindow*>(step),
                                  static_cast<wxWindow*>(page), static_cast<wxWindow*>(box)}) {
            WindowRegistry::SetWindow(control->GetId(), control);
            control->Bind(wxEVT_DESTROY, [control](wxWindowDestroyEvent& event) {
                event.Skip();
                if (event.GetEventObject() == control) {
                    WindowRegistry::Unregister(control->GetId());
                }
            });
        }
    }

    std::string Box() const { return FromWxString(box->GetValue()); }
    std::string Page() const { return FromWxString(page->GetPage()); }
};

// A frame holding the controls, shown.
inline ProgressWindows ShowProgressFrame() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Progress", wxDefaultPosition, wxSize(240, 180));
    ProgressWindows windows(frame);
    frame->Show();
    return windows;
}

}  // namespace uninstalltest
