/*
 * Keeps copies of one uninstall's inputs and replays them on an engine local to Run, so each run
 * has its own load.
 */
#include "Uninstall/EngineCall.h"

#include "Uninstall/InstallEngine.h"

EngineCall::EngineCall(const PathObject& library, const PathObject& script, const CStdStr& language,
                       const CStdStr& arguments, const CStdStr& logFile)
    : library_(library),
      script_(script),
      language_(language),
      arguments_(arguments),
      logFile_(logFile) {}

EngineCall::Result EngineCall::Run() const {
    InstallEngine engine(library_);
    engine.SetupGuiIpc();
    engine.SetLanguageA(language_);
    engine.SetTestMode(true);
    Result result;
    result.done = engine.DoUninstallA(script_, arguments_, logFile_);
    // Asked even after a failed uninstall, and before the engine's destructor gives up this load.
    result.rebootAlert = engine.GetRebootAlert();
    return result;
}
