// InstallEngine: the uninstaller's binding to the Engine library, which it never links: the
// library is loaded at run time from a file and each export is found by name when it is called.
//
// The object holds one load of the library for its life (loaded by the constructor, freed by the
// destructor). Several objects may hold the same file at once; the library stays mapped until the
// last of them is gone. Engine keeps process-wide state between calls (progress sink, language,
// test mode, reboot flag), so a run calls SetupGuiIpc, SetLanguageA and SetTestMode, then
// DoUninstallA, then GetRebootAlert, all through one object.
//
// Failures never stop the program: a library that cannot be loaded is logged once
// ("InstallEngine::loadTheDll: could not load <path> (error code: <n>)"), every later call then
// logs "InstallEngine::ourGetProcAddress: DLL has not been loaded." and gives the neutral result;
// a missing export is not logged and gives the neutral result (nothing, or false).
//
// One thread at a time uses an object.
#pragma once

#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "platform/Library.h"

class InstallEngine {
  public:
    // Loads the library file (loadTheDll).
    explicit InstallEngine(const PathObject& library);
    // Frees the library when it was loaded.
    ~InstallEngine();
    InstallEngine(const InstallEngine&) = delete;
    InstallEngine& operator=(const InstallEngine&) = delete;

    // Loads the library by its full path (the platform's library resolution); false, logged,
    // when it cannot be loaded.
    bool loadTheDll(const PathObject& library);
    // The export of that name; null when the library is not loaded (logged) or lacks it.
    platform::ProcAddress ourGetProcAddress(const CStdStr& name);
    bool IsLoaded() const { return module_ != nullptr; }

    // The exports (what each does is Engine's). Texts are handed over for the call only.
    void SetupGuiIpc();
    void SetLanguageA(const CStdStr& language);
    void SetTestMode(bool on);
    // Engine's result; false without the export.
    bool DoUninstallA(const PathObject& script, const CStdStr& defines, const CStdStr& logFile);
    bool GetRebootAlert();
    bool ValidateScriptA(const CStdStr& script);

  private:
    // The export cast to its type; null as ourGetProcAddress gives it.
    template <typename Function>
    Function* find(const char* name) {
        return reinterpret_cast<Function*>(ourGetProcAddress(name));
    }

    platform::ModuleHandle module_ = nullptr;
};
