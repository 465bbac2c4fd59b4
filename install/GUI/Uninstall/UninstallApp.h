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
// The application owns what the scripts and the engine runs share for the life of the program:
// the uninstall script (the script file that Engine runs), the variables, the uninstall log, the
// language, Engine's defines, the run-later commands and the reboot alert of the last run.
//
// Exit status of the program: kExitDone for a GUI run, or a windowless run that Engine reported
// done; kExitFailed for a refusal at the start (another copy running included) and a failed run;
// kExitRestartNeeded for a windowless run that is done and needs Windows restarted.
//
// GUI thread only, but for the run-later commands and the reboot alert, which an engine run's
// threads write while the GUI thread waits for the run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Uninstall/InstallGuiApp.h"
#include "cgf/CGFControl.h"
#include "core/CStdStr.h"
#include "core/CStdStringList.h"
#include "core/IniFile.h"
#include "core/Mutex.h"
#include "framework/BaseApp.h"
#include "uninstalllog/UninstallLog.h"

class UninstallApp : public BaseApp {
  public:
    // The program's version, in its log banner and in the uninstall script it writes.
    static constexpr const char* kVersion = "10.6.0";
    // The name of the mutex that only one copy of the program holds at a time.
    static constexpr const char* kInstanceMutexName =
        "{50340165-E10A-43f1-8D04-62A5A078CD4A-InstallGui}";
    // How long the start waits for that mutex, in milliseconds.
    static constexpr uint32_t kInstanceWaitMs = 500;
    // The name of the log's closing line.
    static constexpr const char* kFooterName = "Uninstallation GUI";

    static constexpr int kExitDone = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitRestartNeeded = 2;

    // Makes the instance mutex (without taking it).
    UninstallApp();
    ~UninstallApp() override;

    // The start-up (see the top of this file). False ends the program without its main loop:
    // after a refusal, and after a run without a window.
    bool OnInit() override;
    // Lets the instance mutex go, then the toolkit's own exit handling; its result.
    int OnExit() override;
    // BaseApp::ExitApp, after which the application is finished: its main window, if made
    // later, is not shown.
    bool ExitApp(bool prompt) override;
    // Asked before the main window closes. With the prompt flag set the user is asked first
    // (Yes and No, No the default); No keeps the program running (false). Otherwise the log's
    // footer is written and, when the install library's reboot flag is raised, the run-later
    // commands are registered to run once at the next start of Windows and Windows is restarted;
    // without it they are started now, in order. True.
    bool ConfirmCancel() override;

    // Fills the members from the command line (see the top of this file). Always true.
    bool ParseCommandLine();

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

    // Runs one uninstall through Engine (names of the progress window and its controls, wait
    // for the run, use the progress channel). A script without a file is first written to
    // "uninstall.isf" in the temporary folder with its ScriptVersion. True when Engine reported
    // the run done.
    bool RunEngine(const CStdStr& window, const CStdStr& mainGauge, const CStdStr& statusText,
                   const CStdStr& secondGauge, bool wait, bool useChannel);

    // The program's exit status (see the top of this file).
    int GetExitStatus() const { return exitStatus_; }

    // The members the scripts and the engine runs share.
    IniFile& GetUninstallScript() { return uninstallScript_; }
    bool GetRebootAlert() const { return rebootAlert_; }
    void SetRebootAlert(bool alert) { rebootAlert_ = alert; }
    std::vector<CStdStr>& GetRunLaterCommands() { return runLaterCommands_; }
    ScriptVariables& GetVariables() { return *variables_; }
    std::vector<CStdStr>& GetPrinterNames() { return printerNames_; }
    std::vector<CStdStr>& GetShareNames() { return shareNames_; }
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

  private:
    // The start of the GUI once the lock is held.
    bool startGui();
    // Names the uninstall script "uninstall.isf" in the temporary folder, sets its ScriptVersion
    // and writes it there.
    void writeScriptToTemp();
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
    UninstallLog uninstallLog_{UninstallLog::kModeNoRead};
    Mutex instanceMutex_{kInstanceMutexName};
    CStdStr language_;
    CStdStr scriptBaseName_ = "uninstall";
    CStdStr engineArguments_;
    bool silent_ = false;
    bool gui_ = true;
    bool finished_ = false;
    CGFControl cgfDriver_;
    bool multipleInstances_ = false;
    int exitStatus_ = kExitFailed;
};

// The one application object.
wxDECLARE_APP(UninstallApp);
