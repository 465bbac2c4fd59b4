#include "engine/EngineApi.h"

#include <memory>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/RebootFlag.h"
#include "core/StringConv.h"
#include "core/SystemPath.h"
#include "engine/EngineQueries.h"
#include "engine/HwndTransfer.h"
#include "engine/IpcTransfer.h"
#include "engine/OwnedTransfer.h"

namespace {

void SetLanguage(const CStdStr& language) {
    PathObject folder = GetConfigFolder();
    folder.AppendDir("nls");
    NlsFile::InitializeFromFiles(folder, language);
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
    return RebootFlag::IsRaised();
}

int GetErrorCode() {
    return 0;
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
