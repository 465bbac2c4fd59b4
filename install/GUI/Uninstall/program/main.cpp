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
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <vector>

#include "Uninstall/UninstallApp.h"
#include "core/CStdStr.h"
#include "platform/MessageBox.h"

namespace {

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
    if (app.CallOnInit()) {
        app.OnRun();
        app.OnExit();
    }
    const int status = app.GetExitStatus();
    wxEntryCleanup();
    return status;
}
