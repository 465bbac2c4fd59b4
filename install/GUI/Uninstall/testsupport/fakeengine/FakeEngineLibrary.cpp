// The fake Engine library of the Uninstall program's tests: the exports that the uninstaller
// calls, each handing its name and arguments to the hook that a test installed
// (FakeEngineSetHook) and giving back the hook's answer. Without a hook every call does nothing
// and answers 0. Built twice: with every export, and without GetRebootAlert
// (VANTREL_FAKE_WITHOUT_REBOOT_ALERT).
//
// The library has no state but the hook, and links nothing of the program: a test loads it from
// the machine folder, as the program does, and installs its hook through the same load.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Hook = int (*)(void* context, const char* name, const char* first, const char* second,
                     const char* third);

Hook hook = nullptr;
void* hookContext = nullptr;

int Call(const char* name, const char* first = "", const char* second = "",
         const char* third = "") {
    return hook != nullptr ? hook(hookContext, name, first, second, third) : 0;
}

}  // namespace

FAKE_EXPORT void FakeEngineSetHook(Hook function, void* context) {
    hook = function;
    hookContext = context;
}

FAKE_EXPORT void SetupGuiIpc(void) {
    Call("SetupGuiIpc");
}

FAKE_EXPORT void SetLanguageA(const char* language) {
    Call("SetLanguageA", language);
}

FAKE_EXPORT void SetTestMode(bool on) {
    Call("SetTestMode", on ? "1" : "0");
}

FAKE_EXPORT bool DoUninstallA(const char* script, const char* defines, const char* logPath) {
    return Call("DoUninstallA", script, defines, logPath) != 0;
}

#ifndef VANTREL_FAKE_WITHOUT_REBOOT_ALERT
FAKE_EXPORT bool GetRebootAlert(void) {
    return Call("GetRebootAlert") != 0;
}
#endif

FAKE_EXPORT bool ValidateScriptA(const char* script) {
    return Call("ValidateScriptA", script) != 0;
}
