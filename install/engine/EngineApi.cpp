/*
 * Turns the library's exported C calls into engine runs, settings and queries. The A and W forms
 * differ just in how they convert their texts; both then go through one shared helper. A run lives
 * inside a single call: the engine is built, initialized, given the progress sink, run and
 * destroyed before the call returns. The sink, the debug log and the uninstall log outlive it, so
 * settings made earlier apply to later runs.
 */
#include "engine/EngineApi.h"

#include <memory>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/RebootFlag.h"
#include "core/StringConv.h"
#include "core/SystemPath.h"
#include "engine/Engine.h"
#include "engine/EngineQueries.h"
#include "engine/HwndTransfer.h"
#include "engine/IpcTransfer.h"
#include "engine/OwnedTransfer.h"
#include "uninstalllog/UninstallLog.h"

namespace {

void SetLanguage(const CStdStr& language) {
    PathObject folder = GetConfigFolder();
    folder.AppendDir("nls");
    NlsFile::InitializeFromFiles(folder, language);
}

// One install or uninstall run through a new Engine, with the library's sink (a do-nothing sink
// made once when none was set).
bool RunEngine(const CStdStr& script, const CStdStr& defines, const CStdStr& logPath,
               bool uninstall) {
    // A local object, so every return destroys it, which also gives back the deferred-removal
    // mode; on the normal path this comes after the log is saved.
    Engine engine(script, defines, logPath);
    // Must come before BeginRecord, because Initialize loads the uninstall log; a failure here
    // leaves without saving that log.
    if (!engine.Initialize(uninstall)) {
        GetDebugLog() << (uninstall ? "Engine.Initialize failed. Aborting uninstall."
                                    : "Engine.Initialize failed. Aborting install.")
                      << std::endl;
        return false;
    }
    // The engine keeps a plain pointer while OwnedTransfer owns the sink, so the sink must not be
    // replaced until the run returns.
    engine.SetTransfer(OwnedTransfer::GetOrCreateDefault());
    UninstallLog& log = GetUninstallLog();
    log.BeginRecord();
    // The result is held rather than returned at once, so a failed run still has its record saved
    // and closed.
    const bool result = uninstall ? engine.uninstall() : engine.install();
    log.Save();
    log.EndRecord();
    return result;
}

}  // namespace

int DllMain(void* /*module*/, uint32_t reason, void* reserved) {
    // A detach at process exit (reserved set) frees nothing: what the sink uses may be gone.
    if (reason == VANTREL_DLL_PROCESS_ATTACH ||
        (reason == VANTREL_DLL_PROCESS_DETACH && reserved == nullptr)) {
        OwnedTransfer::Free();
    }
    return 1;
}

int GetDllVersion() {
    return 1;
}

void SetLanguageA(const char* language) {
    SetLanguage(FromNarrow(language));
}

void SetLanguageW(const wchar_t* language) {
    SetLanguage(FromWide(language));
}

// SetWorkingDirA and SetWorkingDirW are defined by the install library (core/EngineServices).

void SetGuiHwnd(uint64_t window) {
    // Frees first because make_unique is evaluated before Replace is entered; without this line
    // the old and new sinks would exist together for a moment.
    OwnedTransfer::Free();
    OwnedTransfer::Replace(std::make_unique<HwndTransfer>(window));
}

void SetupGuiIpc() {
    OwnedTransfer::Free();
    OwnedTransfer::Replace(std::make_unique<IpcTransfer>());
}

void SetTestMode(bool on) {
    GetDebugLog().SetTestMode(on);
}

bool GetRebootAlert() {
    // Read from shared state, not from an engine, so the answer is still there after the run's
    // engine is gone.
    return RebootFlag::IsRaised();
}

int GetErrorCode() {
    return 0;
}

bool DoInstallA(const char* script, const char* defines, const char* logPath) {
    return RunEngine(FromNarrow(script), FromNarrow(defines), FromNarrow(logPath), false);
}

bool DoInstallW(const wchar_t* script, const wchar_t* defines, const wchar_t* logPath) {
    return RunEngine(FromWide(script), FromWide(defines), FromWide(logPath), false);
}

bool DoUninstallA(const char* script, const char* defines, const char* logPath) {
    return RunEngine(FromNarrow(script), FromNarrow(defines), FromNarrow(logPath), true);
}

bool DoUninstallW(const wchar_t* script, const wchar_t* defines, const wchar_t* logPath) {
    return RunEngine(FromWide(script), FromWide(defines), FromWide(logPath), true);
}

const std::vector<CStdStr>* FindIPAddresses() {
    return EngineQueries::FindIPAddresses();
}

const std::vector<CStdStr>* FindBusyPrinterApps(const std::vector<CStdStr>* arguments) {
    return EngineQueries::FindBusyPrinterApps(arguments);
}

const std::vector<CStdStr>* ListInstalledDrivers() {
    return EngineQueries::ListInstalledDrivers();
}

const std::vector<CStdStr>* ListPrinters() {
    return EngineQueries::ListPrinters();
}
