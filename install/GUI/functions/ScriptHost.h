// ScriptHost: what the script functions need of the program that runs them: the engine run, the
// uninstall script model, the lists of the printer and share names handed out, and the script
// variables. The Uninstall program's application implements it and sets itself as the host for
// its lifetime; the functions that need it find it here, and do nothing but log when no host
// is set.
//
// GUI thread only.
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "framework/scripts/ScriptBlock.h"

class TimerList;

class ScriptHost {
  public:
    virtual ~ScriptHost() = default;

    // Runs one uninstall through Engine: the progress window's template name, the names of the
    // main gauge, the status text and the second gauge, whether to wait for the run, whether to
    // use the progress channel. True when Engine reported the run done (or, for a run that goes
    // on, when it started).
    virtual bool RunEngine(const CStdStr& window, const CStdStr& mainGauge,
                           const CStdStr& statusText, const CStdStr& secondGauge, bool wait,
                           bool useChannel) = 0;
    // The uninstall script that Engine runs.
    virtual IniFile& GetUninstallScript() = 0;
    // The printer names and the share names handed out to scripts, in the order given.
    virtual std::vector<CStdStr>& GetPrinterNames() = 0;
    virtual std::vector<CStdStr>& GetShareNames() = 0;
    // The script variables, by name.
    virtual ScriptVariables& GetVariables() = 0;
    // The timers of the scripts (TimerFunctions.h); null for a host that keeps none.
    virtual TimerList* GetTimers() { return nullptr; }

    // What became of the script file chosen in a script window before a run.
    enum class ChosenScript {
        kNone,      // no window named: the run goes on with the uninstall script it has
        kMissing,   // the file does not exist
        kRefused,   // Engine's check refused the file
        kAccepted,  // the file is the uninstall script now, to be run as it is
    };
    // Checks the file whose path the window of the name holds (what the user typed or chose)
    // before a run: a missing file shows the box that the script is invalid, a file that Engine's
    // ValidateScriptA refuses (also when Engine cannot be loaded) the box that the script holds no
    // uninstall options; either way the window gets the keyboard focus and the uninstall script
    // is left as it was. An accepted file replaces the uninstall script (emptied, then read from
    // the file) and is run as it is. kNone, nothing done, for an empty name, and while an engine
    // run is active (the run in progress keeps its script; a new run is refused anyway).
    virtual ChosenScript UseChosenScript(const CStdStr& controlName) = 0;

    // The host; null while none is set.
    static ScriptHost* Get();
    // Sets the host (null for none). The host clears it before it goes.
    static void Set(ScriptHost* host);
};
