#include "framework/base/testsupport/GuiTest.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <cstdio>
#include <deque>
#include <map>
#include <utility>

namespace guitest {

namespace {

// What the harness knows of the top-level windows: whether each is active and painted since,
// and the actions waiting for the next window to become ready.
struct Desk {
    struct WindowState {
        bool active = false;
        bool paintedSinceActive = false;
    };
    std::map<const wxWindow*, WindowState> windows;
    std::deque<std::function<void(wxTopLevelWindow&)>> waiting;
    wxTimer patience;
    // The key releases that reached any window.
    int keyReleases = 0;
};

Desk& TheDesk() {
    static Desk* desk = new Desk();  // used until the toolkit ends; never destroyed
    return *desk;
}

// Gives the next waiting action the window, once the toolkit has finished the paint.
void Serve(wxTopLevelWindow& window) {
    Desk& desk = TheDesk();
    if (desk.waiting.empty()) {
        return;
    }
    std::function<void(wxTopLevelWindow&)> action = std::move(desk.waiting.front());
    desk.waiting.pop_front();
    if (desk.waiting.empty()) {
        desk.patience.Stop();
    }
    wxTheApp->CallAfter([ready = wxWeakRef<wxTopLevelWindow>(&window), action] {
        if (ready) {
            action(*ready);
        }
    });
}

// Ends every modal dialog, so that a test whose window never became ready goes on.
void GiveUp() {
    Desk& desk = TheDesk();
    if (desk.waiting.empty()) {
        return;
    }
    ADD_FAILURE() << "no window became ready within " << kPatience << " ms";
    desk.waiting.clear();
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window);
            dialog != nullptr && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
        }
    }
}

// A warning or critical message of GLib, GTK or GDK (a check that failed inside the toolkit) is
// a failure of the test that caused it; every message is printed as before.
void FailOnToolkitWarning(const gchar* domain, GLogLevelFlags level, const gchar* message,
                          gpointer) {
    if ((level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
        ADD_FAILURE() << "the toolkit's " << (domain != nullptr ? domain : "") << " warned: "
                      << message;
    }
    g_log_default_handler(domain, level, message, nullptr);
}

// A failed check of the toolkit fails the test, whatever the application in use (a test's own
// application would write it to the debug log and go on).
void FailOnToolkitAssert(const wxString& file, int line, const wxString& function,
                         const wxString& condition, const wxString& message) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "the toolkit's assertion " << condition << " failed in " << function << ": " << message;
}

}  // namespace

void StartHarness() {
    wxInitAllImageHandlers();
    wxSetAssertHandler(&FailOnToolkitAssert);
    g_log_set_default_handler(&FailOnToolkitWarning, nullptr);
    TheDesk().patience.Bind(wxEVT_TIMER, [](wxTimerEvent&) { GiveUp(); });
}

void WatchEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_KEY_UP) {
        ++TheDesk().keyReleases;
    }
    auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
    if (window == nullptr) {
        return;
    }
    Desk& desk = TheDesk();
    const wxEventType type = event.GetEventType();
    // A window that is hidden or destroyed is forgotten, so that a new window made at its
    // address starts afresh.
    if (type == wxEVT_DESTROY ||
        (type == wxEVT_SHOW && !static_cast<wxShowEvent&>(event).IsShown())) {
        desk.windows.erase(window);
    } else if (type == wxEVT_ACTIVATE) {
        const bool active = static_cast<wxActivateEvent&>(event).GetActive();
        desk.windows[window] = Desk::WindowState{active, false};
        if (active) {
            // A window that looks the same active and inactive would not be painted again.
            window->Refresh();
        }
    } else if (type == wxEVT_PAINT) {
        Desk::WindowState& state = desk.windows[window];
        if (state.active && !state.paintedSinceActive) {
            state.paintedSinceActive = true;
            // A paint does not wake the idle handling by itself; the waits test on idle.
            wxWakeUpIdle();
            Serve(*window);
        }
    }
}

bool RunUntil(const std::function<bool()>& condition, const std::string& what) {
    if (!RunFor(condition, kPatience)) {
        ADD_FAILURE() << "waited " << kPatience << " ms in vain for " << what;
        return false;
    }
    return true;
}

bool IsReady(const wxTopLevelWindow& window) {
    const Desk& desk = TheDesk();
    const auto found = desk.windows.find(&window);
    return window.IsShown() && found != desk.windows.end() && found->second.active &&
           found->second.paintedSinceActive;
}

bool WaitUntilReady(wxTopLevelWindow& window) {
    const wxWeakRef<wxTopLevelWindow> alive(&window);
    return RunUntil([&] { return alive && IsReady(*alive); },
                    "the window \"" + window.GetTitle().utf8_string() + "\" to be ready");
}

void WhenReady(std::function<void(wxTopLevelWindow& window)> action) {
    Desk& desk = TheDesk();
    desk.waiting.push_back(std::move(action));
    desk.patience.StartOnce(kPatience);
}

bool FocusOn(wxWindow& window) {
    window.SetFocus();
    return RunUntil([&] { return window.HasFocus(); }, "the focus");
}

void Click(const wxWindow& window) {
    const wxRect area = window.GetScreenRect();
    wxUIActionSimulator input;
    input.MouseMove(area.x + area.width / 2, area.y + area.height / 2);
    input.MouseClick();
}

void PressKey(int key) {
    wxUIActionSimulator().Char(key);
}

void TypeText(const std::string& text) {
    wxUIActionSimulator().Text(text.c_str());
}

bool PressKeyAndWait(int key, int modifiers) {
    const int before = TheDesk().keyReleases;
    wxUIActionSimulator().Char(key, modifiers);
    return RunUntil([&] { return TheDesk().keyReleases > before; },
                    "the release of the key " + std::to_string(key));
}

int RunTestsWith(wxAppConsole* application, int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    wxApp::SetInstance(application);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr,
                     "The toolkit cannot start: is there a display? "
                     "Run the program with scripts/run-gui-tests.sh.\n");
        return 1;
    }
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        result = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}

void GuiTest::TearDown() {
    Desk& desk = TheDesk();
    desk.waiting.clear();
    desk.patience.Stop();
    DestroyWindows(wxTheApp);
    desk.windows.clear();
    LogTest::TearDown();
}

void FinishIdleWork() {
    // Bounded: a handler that asks for idle time again and again must not hold the test.
    constexpr int kMostTurns = 1000;
    for (int turn = 0; turn < kMostTurns && g_main_context_iteration(nullptr, FALSE); ++turn) {
    }
}

void DestroyWindows(wxAppConsole* harness) {
    const wxWindowList windows = wxTopLevelWindows;
    for (wxWindow* window : windows) {
        window->Destroy();
    }
    if (auto* app = dynamic_cast<HarnessApp*>(harness)) {
        app->DeletePending();
    }
}

}  // namespace guitest
