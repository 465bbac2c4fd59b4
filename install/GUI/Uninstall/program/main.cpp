// vantrel-uninstall: the Uninstall program.
//
// A command line that asks for a run without a window (/I: or /S:) runs the application's start-up
// on the toolkit's base alone: no display is needed, and no box can be shown (a box the start-up
// asks for is answered as one that cannot be shown). Any other command line starts the toolkit
// with the program's application (UninstallApp), runs its start-up and, when that opened the GUI,
// its main loop; a toolkit that cannot start (no display) ends the program with 1.
//
// The exit status is the application's (UninstallApp.h): 0 for a GUI run or a windowless run that
// Engine reported done, 1 for a refusal at the start or a failed run, 2 for a windowless run that
// needs Windows restarted.
//
// With the environment variable VANTREL_SCREENSHOTS naming a host folder, the program saves each
// window, page and message box it shows as a picture there and answers each box with its default
// button after a second (ScreenshotRecorder), so that an unattended run leaves its pictures and
// never waits.
//
// For the start-up benchmark (bench/gui_start): with the environment variable
// VANTREL_FIRST_PAINT_FD set to an open file descriptor, the program writes to it the moment
// (CLOCK_MONOTONIC, nanoseconds, 8 bytes in the machine's order) at which its main window has been
// painted for the first time and every event pending after that paint has been handled, and then
// ends its main loop.
#include <time.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/init.h>
#include <wx/toplevel.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Uninstall/UninstallApp.h"
#include "core/CStdStr.h"
#include "framework/recorder/ScreenshotRecorder.h"
#include "platform/MessageBox.h"

namespace {

// Watches for the first paint of the main window, then reports at the next idle time.
class FirstPaintProbe : public wxEventFilter {
  public:
    explicit FirstPaintProbe(int fd) : fd_(fd) { wxEvtHandler::AddFilter(this); }
    ~FirstPaintProbe() override { wxEvtHandler::RemoveFilter(this); }
    FirstPaintProbe(const FirstPaintProbe&) = delete;
    FirstPaintProbe& operator=(const FirstPaintProbe&) = delete;

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_PAINT && !painted_) {
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            const wxWindow* main = wxGetApp().GetMainWindow();
            painted_ = window != nullptr && main != nullptr && wxGetTopLevelParent(window) == main;
            if (painted_) {
                // A paint does not wake the idle handling by itself.
                wxWakeUpIdle();
            }
        } else if (type == wxEVT_IDLE && painted_ && !reported_) {
            reported_ = true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const int64_t nanoseconds = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
            if (write(fd_, &nanoseconds, sizeof nanoseconds) != sizeof nanoseconds) {
                std::perror("vantrel-uninstall: first paint report");
            }
            wxGetApp().ExitMainLoop();
        }
        return Event_Skip;
    }

  private:
    int fd_;
    bool painted_ = false;
    bool reported_ = false;
};

// The probe asked for by VANTREL_FIRST_PAINT_FD; null without it.
std::unique_ptr<FirstPaintProbe> MakeFirstPaintProbe() {
    const char* fd = std::getenv("VANTREL_FIRST_PAINT_FD");
    if (fd == nullptr || *fd == '\0') {
        return nullptr;
    }
    return std::make_unique<FirstPaintProbe>(std::atoi(fd));
}

int RunWithoutWindow(int argc, char** argv) {
    // A console application stands for the toolkit's application while the base starts.
    wxApp::SetInstance(new wxAppConsole());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "vantrel-uninstall: the toolkit's base cannot start\n");
        return UninstallApp::kExitFailed;
    }
    wxAppConsole* const console = wxApp::GetInstance();
    int status = UninstallApp::kExitFailed;
    {
        // The program's application is the toolkit's application from here on (wxGetApp).
        UninstallApp app;
        app.argc = argc;
        app.argv.Init(argc, argv);
        platform::SetMessageBoxPresenter(nullptr);
        app.OnInit();
        status = app.GetExitStatus();
    }
    wxApp::SetInstance(console);
    wxEntryCleanup();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (UninstallApp::RunsWithoutWindow(std::vector<CStdStr>(argv + 1, argv + argc))) {
        return RunWithoutWindow(argc, argv);
    }
    wxApp::SetInstance(new UninstallApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "vantrel-uninstall: the toolkit cannot start (is there a display?)\n");
        return UninstallApp::kExitFailed;
    }
    UninstallApp& app = wxGetApp();
    std::unique_ptr<FirstPaintProbe> probe = MakeFirstPaintProbe();
    std::unique_ptr<ScreenshotRecorder> recorder = ScreenshotRecorder::FromEnvironment();
    if (app.CallOnInit()) {
        app.OnRun();
        app.OnExit();
    }
    recorder.reset();
    probe.reset();
    const int status = app.GetExitStatus();
    wxEntryCleanup();
    return status;
}
