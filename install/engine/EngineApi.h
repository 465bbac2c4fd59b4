// The functions that the Engine library (libEngine.so) exports, with C linkage.
//
// A front end first sets the working directory, the progress sink, the language and the test
// mode (in any order; they stay in force for later calls), then asks its questions and reads the
// reboot flag. Every function runs on the caller's thread; one call at a time.
//
// Texts: the A forms take NUL-terminated narrow texts in the machine's ANSI code page, the W
// forms NUL-terminated wchar_t texts, converted to the ANSI code page at once. A null text counts
// as empty. The library copies every text and keeps no pointer to the caller's memory.
//
// The list functions return a list that the library owns: the same pointer on every call of that
// function, refilled by each call and valid until the next one or until the library unloads.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#include <vector>

#include "core/CStdStr.h"
#define VANTREL_ENGINE_API extern "C" __attribute__((visibility("default")))
#else
#include <stdbool.h>
#define VANTREL_ENGINE_API __attribute__((visibility("default")))
#endif

// DllMain reasons.
#define VANTREL_DLL_PROCESS_DETACH 0
#define VANTREL_DLL_PROCESS_ATTACH 1

// The library's entry point, called with the attach reason when it loads and with the detach
// reason when it unloads: attach starts without a progress sink, detach frees it; a detach at
// process exit (reserved not null) frees nothing, as the process ends anyway. Always true.
VANTREL_ENGINE_API int DllMain(void* module, uint32_t reason, void* reserved);
// Always 1.
VANTREL_ENGINE_API int GetDllVersion(void);
// Loads the message files of the language ("en", "de_DE") from the Config folder's nls folder.
VANTREL_ENGINE_API void SetLanguageA(const char* language);
VANTREL_ENGINE_API void SetLanguageW(const wchar_t* language);
// The working directory; its parent's Config folder holds every configuration file.
VANTREL_ENGINE_API void SetWorkingDirA(const char* folder);
VANTREL_ENGINE_API void SetWorkingDirW(const wchar_t* folder);
// Progress goes to the window as messages (the earlier sink is freed).
VANTREL_ENGINE_API void SetGuiHwnd(uint64_t window);
// Progress goes to the front end's shared-memory channel (the earlier sink is freed).
VANTREL_ENGINE_API void SetupGuiIpc(void);
VANTREL_ENGINE_API void SetTestMode(bool on);
// True once a run left work for the next start of Windows.
VANTREL_ENGINE_API bool GetRebootAlert(void);
// Always 0: a failed run is told by its false result and its debug-log line.
VANTREL_ENGINE_API int GetErrorCode(void);

// One install (or uninstall) run of the script: script path, defines ("name=value" pairs
// separated by line feeds, each replacing $name$ in the script's values) and the debug log's
// path (empty: LogName of product.ini in the temporary folder). Runs without progress output
// when no sink was set. The uninstall log is saved after the run, whatever its result, but not
// when the script or the configuration cannot be loaded. False when the run failed.
VANTREL_ENGINE_API bool DoInstallA(const char* script, const char* defines, const char* logPath);
VANTREL_ENGINE_API bool DoInstallW(const wchar_t* script, const wchar_t* defines,
                                   const wchar_t* logPath);
VANTREL_ENGINE_API bool DoUninstallA(const char* script, const char* defines, const char* logPath);
VANTREL_ENGINE_API bool DoUninstallW(const wchar_t* script, const wchar_t* defines,
                                     const wchar_t* logPath);

#ifdef __cplusplus
// "%u.%u.%u.%u" for each IPv4 address of the local computer.
VANTREL_ENGINE_API const std::vector<CStdStr>* FindIPAddresses(void);
// The running programs that keep printing busy: arguments[0] names the product.ini key of the
// program list; with arguments[1] "NoWindowCheck" their upper-cased file names, with no second
// argument the titles of their visible windows. Null for null arguments.
VANTREL_ENGINE_API const std::vector<CStdStr>* FindBusyPrinterApps(
    const std::vector<CStdStr>* arguments);
// The installed printer drivers' names.
VANTREL_ENGINE_API const std::vector<CStdStr>* ListInstalledDrivers(void);
// "name|port|driver" for each local printer.
VANTREL_ENGINE_API const std::vector<CStdStr>* ListPrinters(void);
#endif
