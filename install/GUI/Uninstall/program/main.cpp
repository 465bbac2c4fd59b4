// vantrel-uninstall: the Uninstall program.
//
// Starts the toolkit with the program's application (UninstallApp), runs its start-up and, when
// that opened the GUI, its main loop. The exit status is the application's (UninstallApp.h): 0 for
// a GUI run or a windowless run that Engine reported done, 1 for a refusal at the start or a failed
// run, 2 for a windowless run that needs Windows restarted. A toolkit that cannot start (no
// display) ends the program with 1.
#include <wx/init.h>

#include <cstdio>

#include "Uninstall/UninstallApp.h"

int main(int argc, char** argv) {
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
