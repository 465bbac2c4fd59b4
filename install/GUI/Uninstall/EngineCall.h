// EngineCall: one uninstall through Engine, as a record that can be handed to another thread.
//
// Run makes its own InstallEngine on the library and calls, on that one load: SetupGuiIpc,
// SetLanguageA with the language, SetTestMode(true), DoUninstallA with the script's full path,
// the defines and the log file (so that Engine writes into the uninstaller's log), then
// GetRebootAlert; the library is freed when Run returns. SetupGuiIpc is called also when the
// program made no channel: Engine then finds nothing to open and its progress goes nowhere.
// Nothing is logged or shown here about the result.
//
// Run may be called on any thread; the object is not shared while it runs.
#pragma once

#include "core/CStdStr.h"
#include "core/PathObject.h"

class EngineCall {
  public:
    struct Result {
        // DoUninstallA's result.
        bool done = false;
        // GetRebootAlert after the run.
        bool rebootAlert = false;
    };

    // library: the Engine library file; script: the uninstall script to run; arguments: the
    // "name=value" lines of Engine's defines; logFile: the debug log's file.
    EngineCall(const PathObject& library, const PathObject& script, const CStdStr& language,
               const CStdStr& arguments, const CStdStr& logFile);

    Result Run() const;

    const PathObject& GetScript() const { return script_; }

  private:
    PathObject library_;
    PathObject script_;
    CStdStr language_;
    CStdStr arguments_;
    CStdStr logFile_;
};
