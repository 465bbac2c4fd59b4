/*
 * Loads the library once, then looks up an export by name on every call and casts it to the
 * signature written there. Nothing checks that signature, so it must match the library's own. A
 * null lookup turns the call into a no-op or false.
 */
#include "Uninstall/InstallEngine.h"

#include "core/DebugLog.h"
#include "platform/LastError.h"

InstallEngine::InstallEngine(const PathObject& library) {
    // The result can be dropped: a failed load leaves module_ null, which ourGetProcAddress and
    // the destructor test.
    loadTheDll(library);
}

InstallEngine::~InstallEngine() {
    if (module_ != nullptr) {
        platform::FreeLibrary(module_);
    }
}

bool InstallEngine::loadTheDll(const PathObject& library) {
    const CStdStr path = library.GetFullPath();
    module_ = platform::LoadLibrary(path);
    if (module_ == nullptr) {
        // Taken before anything is logged, since writing the log may change the last error.
        const uint32_t error = platform::GetLastError();
        GetDebugLog() << "InstallEngine::loadTheDll: could not load " << path
                      << " (error code: " << error << ")" << std::endl;
        return false;
    }
    return true;
}

platform::ProcAddress InstallEngine::ourGetProcAddress(const CStdStr& name) {
    if (module_ == nullptr) {
        GetDebugLog() << "InstallEngine::ourGetProcAddress: DLL has not been loaded." << std::endl;
        return nullptr;
    }
    return platform::GetProcAddress(module_, name);
}

void InstallEngine::SetupGuiIpc() {
    if (auto* function = find<void()>("SetupGuiIpc")) {
        function();
    }
}

void InstallEngine::SetLanguageA(const CStdStr& language) {
    if (auto* function = find<void(const char*)>("SetLanguageA")) {
        function(language.c_str());
    }
}

void InstallEngine::SetTestMode(bool on) {
    if (auto* function = find<void(bool)>("SetTestMode")) {
        function(on);
    }
}

bool InstallEngine::DoUninstallA(const PathObject& script, const CStdStr& defines,
                                 const CStdStr& logFile) {
    auto* function = find<bool(const char*, const char*, const char*)>("DoUninstallA");
    // The pointer is tested first, so a missing export gives false without a call. The path text
    // lives until the whole expression ends, thus past the call.
    return function != nullptr &&
           function(script.GetFullPath().c_str(), defines.c_str(), logFile.c_str());
}

bool InstallEngine::GetRebootAlert() {
    auto* function = find<bool()>("GetRebootAlert");
    // False means either no alert or no export; callers cannot tell which.
    return function != nullptr && function();
}

bool InstallEngine::ValidateScriptA(const CStdStr& script) {
    auto* function = find<bool(const char*)>("ValidateScriptA");
    return function != nullptr && function(script.c_str());
}
