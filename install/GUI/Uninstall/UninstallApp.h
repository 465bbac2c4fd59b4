// UninstallApp: the application of the Uninstall program. The program makes exactly one, and
// every part of the program reaches it through wxGetApp.
//
// Start-up (OnInit): the command line, the log banner, the product start-up (InstallGuiApp.h),
// the checks that the system is one the product supports and that the user is an administrator,
// the lock that keeps a second copy from running, the installed components, printers and drivers
// in the uninstall script, and then either a run of the engine without a window (a script file
// given with /I:, or a silent run with /S:) or the GUI.
//
// Command line, walked left to right (a later switch wins over an earlier one):
//   /I:<path>   run the uninstall script of that file, without a window; a path without a folder
//               is taken in the program's working folder
//   /L:<code>   the language to show
//   /O:<path>   the debug log's file; a path without a folder is taken in the current folder
//   /R:<name>   the base name of the GUI script (<name>.cgf) and templates (<name>.xml)
//   /S:         a silent run without a window (anything after the colon is ignored)
//   /M...       (a slash and M, not followed by a colon) more than one copy may run
//   name=value  a variable of the scripts, and a define handed to Engine
// Anything else is ignored.
//
// The application is the script functions' host (ScriptHost) and shows the windows of the tree
// controls' nodes (TreeControl's hook, the script functions' ShowWindowIn) while it exists.
//
// The application owns what the scripts and the engine runs share for the life of the program:
// the uninstall script (the script file that Engine runs), the variables, the uninstall log, the
// language, Engine's defines, the run-later commands and the reboot alert of the last run.
//
// The GUI: the GUI script <base>.cgf and the templates <base>.xml of the configuration folder
// (<base> is "uninstall" unless /R: names another), then the main window from the template of
// control "MAIN" in "ROOT". Either file alone may fail (logged); without both, or without a main
// window, the start ends with the box that the windows cannot be built. A script that ends the
// application while its main window is made (ExitApp in Main.Init) ends the program, the window
// never shown.
//
// Exit status of the program: kExitFailed for a refusal at the start (another copy running
// included); for a GUI that got past its start, kExitFailed when its last engine run failed, else
// kExitDone (also when it ended without a run); for a windowless run, kExitDone when Engine
// reported it done, kExitRestartNeeded when it is done and needs Windows restarted, else
// kExitFailed.
//
// The result of the last engine run that ended is kept (WasLastRunFailed) and given to the scripts
// as the variable EngineRunFailed, "1" or "0", set after each run; a run refused because another
// one is active changes neither, any other refusal counts as a failed run. A run that keeps items
// on purpose (a printer the user could not choose, a driver another printer uses) is one that
// Engine reports done.
//
// Engine runs (RunEngine): one at a time. The uninstall script that Engine gets is either a file
// the user chose (/I:, UseScriptFile), run as it is and never written, or the model, written just
// before each run to "uninstall.isf" in the temporary folder, anew, readable only by the current
// user and the Administrators, and deleted when the run ends. The progress channel's end is made
// at the first run and kept to the program's end. A run with windows calls Engine on a worker
// thread while a modal progress window shows the records that Engine sends; a run without windows
// calls it on the calling thread, keeping only the commands to start after the run.
//
// GUI thread only. An engine run's threads hand their work to the GUI thread.
#pragma once

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Uninstall/EngineCall.h"
#include "Uninstall/InstallGuiApp.h"
#include "Uninstall/UninstallScript.h"
#include "cgf/CGFControl.h"
#include "core/CStdStr.h"
#include "core/CStdStringList.h"
#include "core/IniFile.h"
#include "core/Mutex.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/FrameWindow.h"
#include "functions/ScriptFunctions.h"
#include "functions/ScriptHost.h"
#include "functions/TimerFunctions.h"
#include "uninstalllog/UninstallLog.h"

class EngineThread;
class IpcGui;

class UninstallApp : public BaseApp, public ScriptHost {
  public:
    // Makes the modal progress window of a run: the window of that name, with the parent given
    // (the application's top window, or null); null when it cannot be made. The run ends the
    // window's modal loop with kProgressWindowDone when Engine returns, whatever its gauges, and
    // then destroys it. Unless one is set (SetProgressWindowMaker), a run shows the PopupWindow of
    // the name: the window registered under it, or the one made from its template in "ROOT".
    using ProgressWindowMaker =
        std::function<std::unique_ptr<wxDialog>(wxWindow* parent, const CStdStr& name)>;

    // The program's version, in its log banner and in the uninstall script it writes.
    static constexpr const char* kVersion = "10.6.0";
    // The name of the mutex that only one copy of the program holds at a time.
    static constexpr const char* kInstanceMutexName =
        "{50340165-E10A-43f1-8D04-62A5A078CD4A-InstallGui}";
    // How long the start waits for that mutex, in milliseconds.
    static constexpr uint32_t kInstanceWaitMs = 500;
    // The name of the log's closing line.
    static constexpr const char* kFooterName = "Uninstallation GUI";
    // Engine, in the program's working folder.
    static constexpr const char* kEngineLibraryName = "engine.dll";
    // The uninstall script that the program writes itself, in the temporary folder.
    static constexpr const char* kScriptName = "uninstall.isf";
    // The code that ends the progress window when Engine returns.
    static constexpr int kProgressWindowDone = wxID_OK;

    // The scripts' variable that tells whether the last engine run failed ("1") or not ("0").
    static constexpr const char* kRunFailedVariable = "EngineRunFailed";

    static constexpr int kExitDone = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitRestartNeeded = 2;

    // Makes the instance mutex (without taking it), and the CGF driver with the functions of the
    // registrars (the script function library unless a test names others), whose call trace
    // hides the texts of password boxes; becomes the script functions' host.
    explicit UninstallApp(
        std::vector<ScriptRegistrar> registrars = ScriptFunctionRegistrars());
    // Waits for a run's worker, then closes the progress channel; stops being the host.
    ~UninstallApp() override;

    // Whether the command line (the program's arguments after its name) asks for a run without
    // a window: it holds /I: or /S: (either case). Such a run needs no display.
    static bool RunsWithoutWindow(const std::vector<CStdStr>& arguments);

    // The start-up (see the top of this file). False ends the program without its main loop:
    // after a refusal, and after a run without a window.
    bool OnInit() override;
    // Lets the instance mutex go, then the toolkit's own exit handling; its result.
    int OnExit() override;
    // BaseApp::ExitApp, after which the application is finished: its main window, if made
    // later, is not shown.
    bool ExitApp(bool prompt) override;
    // Asked before the main window closes. During an engine run the close is refused (false,
    // logged) and the run goes on. With the prompt flag set the user is asked first
    // (Yes and No, No the default); No keeps the program running (false). Otherwise the log's
    // footer is written and, when the install library's reboot flag is raised, the run-later
    // commands are registered to run once at the next start of Windows and Windows is restarted;
    // without it they are started now, in order. True.
    bool ConfirmCancel() override;

    // Fills the members from the command line (see the top of this file). Always true.
    bool ParseCommandLine();

    // BaseApp::BuildTemplates on the templates of the script base name: <name>.xml in the
    // configuration folder.
    bool buildTemplates();
    // Makes the main window from the template of control "MAIN" in "ROOT": a FrameWindow titled
    // with that template's caption, of its position, style and client size, with the program's
    // icon (compiled in: ProgramIcon.xpm), centred, shown unless
    // the application is finished already, and the application's top window. Nothing without
    // that template.
    void CreateMainWindow();
    // The main window; null before CreateMainWindow made it and once it is gone.
    FrameWindow* GetMainWindow() const { return mainWindow_.get(); }

    // Loads the uninstall log and writes what this product can remove into the uninstall script:
    // [Uninstall] with the top components and, when found, "Printers" and "Drivers"; each
    // component's sub-components in a section named after the component's dotted path; the
    // printers that use the product's drivers in [Printers] ("2", or "3" while a job is queued);
    // the product's drivers that no printer uses in [Drivers] ("2").
    void LoadInstalledComponents();
    // The [Printers] and [Drivers] part of LoadInstalledComponents. A name that would read back
    // as another key of the script (holding a line break or "=", beginning with "[", ";" or "#",
    // or with white space at an end) is left out with the line
    // "UninstallApp::CollectPrintersAndDrivers: name not written: <name>".
    void CollectPrintersAndDrivers();
    // Writes the components of the list (log entries, "name" or "name,installer") and, below
    // them, their sub-components; empties the list. Only a call for the top level writes to
    // [Uninstall], and never "Uninstaller" (its sub-components are still written). A component
    // that the log lists below itself is walked once.
    void AddComponentsToScript(CStdStringList& entries, bool topLevel);

    // Makes the file the uninstall script that Engine runs: the model is emptied and the file read
    // into it (a file that cannot be read is logged and leaves the model empty). The file is run
    // as it is and never written.
    void UseScriptFile(const CStdStr& path);
    // ScriptHost::UseChosenScript: the path is the window registry's text of the window; Engine
    // is loaded from the working folder for the check only.
    ChosenScript UseChosenScript(const CStdStr& controlName) override;

    // Runs one uninstall through Engine: window (the progress window's template name), the
    // gauges' and the status text's names, wait for the run, use the progress channel.
    //  - A second run while one is active is refused: "UninstallApp::RunEngine: a run is already
    //    active.", false.
    //  - The channel, when asked for, is made at the first run; when its name is held by another
    //    process the run is refused: "UninstallApp::RunEngine: progress channel in use; run
    //    refused.", false, Engine not called.
    //  - With the channel and a window, gauge or status name, Engine runs on a worker thread:
    //    with wait the call returns after the run, showing no window; else with a window name
    //    that a progress window can be made of (see ProgressWindowMaker), that window is shown
    //    modally until Engine returns, the records changing its gauges and status text found by
    //    name; else the call returns true at once and the run ends later on the GUI thread (a
    //    window name of no window is logged: "UninstallApp::RunEngine: no progress window
    //    <name>; the run goes on without it.").
    //  - Otherwise Engine runs on this thread; records that a window would show are dropped.
    // True when Engine reported the run done (or, for a run that goes on, when it started).
    bool RunEngine(const CStdStr& window, const CStdStr& mainGauge, const CStdStr& statusText,
                   const CStdStr& secondGauge, bool wait, bool useChannel) override;
    // Whether an engine run is active.
    bool IsRunActive() const { return runActive_; }
    // Sets how runs make their progress window; an empty maker restores the PopupWindow.
    void SetProgressWindowMaker(ProgressWindowMaker maker) {
        progressWindowMaker_ = std::move(maker);
    }

    // The program's exit status (see the top of this file).
    int GetExitStatus() const;
    // Whether the last engine run that ended failed or was refused; false before any run.
    bool WasLastRunFailed() const { return lastRunFailed_; }

    // The members the scripts and the engine runs share.
    IniFile& GetUninstallScript() override { return uninstallScript_; }
    bool GetRebootAlert() const { return rebootAlert_; }
    // The reboot alert itself, which the blocks of line-based sections read as "IsRebootSet".
    bool& RebootAlertFlag() { return rebootAlert_; }
    void SetRebootAlert(bool alert) { rebootAlert_ = alert; }
    std::vector<CStdStr>& GetRunLaterCommands() { return runLaterCommands_; }
    ScriptVariables& GetVariables() override { return *variables_; }
    std::vector<CStdStr>& GetPrinterNames() override { return printerNames_; }
    std::vector<CStdStr>& GetShareNames() override { return shareNames_; }
    // The scripts' timers; stopped and deleted when the main window goes, and at exit, so that
    // none fires into a window that is gone.
    TimerList* GetTimers() override { return &timers_; }
    UninstallLog& GetUninstallLog() { return uninstallLog_; }
    const CStdStr& GetLanguage() const { return language_; }
    void SetLanguage(const CStdStr& language) { language_ = language; }
    const CStdStr& GetScriptBaseName() const { return scriptBaseName_; }
    // Every name=value argument of the command line, each followed by a line feed.
    const CStdStr& GetEngineArguments() const { return engineArguments_; }
    bool IsSilent() const { return silent_; }
    bool IsGui() const { return gui_; }
    bool IsFinished() const { return finished_; }
    bool AllowsMultipleInstances() const { return multipleInstances_; }
    CGFControl& GetCgfDriver() { return cgfDriver_; }
    // The uninstaller's commands and references of line-based scripts, registered with the
    // script control at the start of the GUI.
    UninstallScript& GetScriptExtension() { return scriptExtension_; }

  private:
    // The start of the GUI once the lock is held: the GUI script, the templates and the main
    // window. False ends the program: when neither the script nor the templates could be read,
    // or the templates hold no main window (the box that the windows cannot be built, status
    // kExitFailed), and when the application was finished before or while its main window was
    // made (no window; the GUI got past its start, so its last run decides the status).
    bool startGui();
    // The box that tells the user the windows cannot be built.
    static void showBuildTemplateError();
    // The progress window of the name: the maker's, else the PopupWindow of the name; null, logged,
    // when there is none.
    std::unique_ptr<wxDialog> makeProgressWindow(const CStdStr& name);
    // Makes the channel's end at the first run; false when its name is held by another process.
    bool openChannel();
    // The script the run hands to Engine: the chosen file, or the model written to the temporary
    // script (see the top of this file). False, logged, when the temporary script cannot be made.
    bool prepareScript(PathObject* script);
    // Writes the model, with its ScriptVersion, to a new file at the path that only the current
    // user and the Administrators may open.
    bool writePrivateScript(const CStdStr& path);
    // On the GUI thread once the worker of the run numbered so has returned.
    void onWorkerDone(unsigned run);
    // Joins the run's worker; its call's result.
    EngineCall::Result joinWorker();
    // The end of every run: the result, the reboot alert, the run-later commands, the temporary
    // script, Engine's boxes that a run without windows kept.
    bool endRun(const EngineCall::Result& result);
    // Keeps the result of a run that ended or was refused (see the top of this file).
    void keepRunResult(bool done);
    // The end of a run without a window: the run-later commands, the footer, the exit status.
    void endWindowlessRun(bool done);
    // Registers the run-later commands to run once at the next start of Windows.
    void scheduleRunLaterCommands();
    // Starts the run-later commands, in order, without waiting for them.
    void startRunLaterCommands();

    IniFile uninstallScript_{false};
    bool rebootAlert_ = false;
    std::vector<CStdStr> runLaterCommands_;
    std::unique_ptr<ScriptVariables> variables_ = std::make_unique<ScriptVariables>();
    std::vector<CStdStr> printerNames_;
    std::vector<CStdStr> shareNames_;
    TimerList timers_;
    UninstallLog uninstallLog_{UninstallLog::kModeNoRead};
    Mutex instanceMutex_{kInstanceMutexName};
    CStdStr language_;
    CStdStr scriptBaseName_ = "uninstall";
    CStdStr engineArguments_;
    bool silent_ = false;
    bool gui_ = true;
    bool finished_ = false;
    UninstallScript scriptExtension_{*this};
    CGFControl cgfDriver_;
    wxWeakRef<FrameWindow> mainWindow_;
    bool multipleInstances_ = false;
    // The status of a refusal at the start or of a windowless run.
    int exitStatus_ = kExitFailed;
    // Set once the GUI got past its start: from then on the last run decides the status.
    bool guiStarted_ = false;
    bool lastRunFailed_ = false;
    // The file the user chose to run; empty while the model runs.
    CStdStr chosenScript_;
    // The temporary script of the active run; empty when there is none.
    CStdStr temporaryScript_;
    std::unique_ptr<IpcGui> progressChannel_;
    std::unique_ptr<EngineThread> worker_;
    bool runActive_ = false;
    // Counts the runs, so that the end of a worker is matched to its own run.
    unsigned runNumber_ = 0;
    // The progress window shown by the active run; owned by RunEngine.
    wxDialog* progressWindow_ = nullptr;
    ProgressWindowMaker progressWindowMaker_;
};

// The one application object.
wxDECLARE_APP(UninstallApp);
