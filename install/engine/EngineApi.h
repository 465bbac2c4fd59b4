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

// Script validation, component status and the model queries (EngineStatusApi.cpp). Buffer sizes
// count characters (wchar_t for the W forms) with room for the NUL; a text that does not fit
// gives 4 and leaves the buffer untouched.
//
// True when the script exists and its "Install" section holds a value.
VANTREL_ENGINE_API bool ValidateScriptA(const char* scriptPath);
VANTREL_ENGINE_API bool ValidateScriptW(const wchar_t* scriptPath);
// 3 the component can be installed, 2 it cannot (the reason, often empty, says why), 4 the
// reason does not fit.
VANTREL_ENGINE_API int GetComponentStatusA(const char* component, char* reason, unsigned size);
VANTREL_ENGINE_API int GetComponentStatusW(const wchar_t* component, wchar_t* reason,
                                           unsigned size);
// The models of the driver INF files of the folder (and of the Config folder's DriverUnst.ini),
// each followed by a line feed: 0, 2 none, 4 the text does not fit.
VANTREL_ENGINE_API int GetAvailableModelsA(const char* infFolder, char* buffer, unsigned size);
VANTREL_ENGINE_API int GetAvailableModelsW(const wchar_t* infFolder, wchar_t* buffer,
                                           unsigned size);
// A model of the last GetAvailableModels: its streams for the system of osKind (1 Windows 98,
// 2 NT 4.0, 3 Windows 2000, other values the running system), each followed by a line feed, the
// folder of its INF file and its network level. 0; 2 an unknown model (empty texts, nwLevel
// untouched); 4 when either text does not fit (neither buffer written).
VANTREL_ENGINE_API int GetModelInfoA(const char* model, int osKind, int* nwLevel, char* streams,
                                     unsigned streamsSize, char* infFolder, unsigned infFolderSize);
VANTREL_ENGINE_API int GetModelInfoW(const wchar_t* model, int osKind, int* nwLevel,
                                     wchar_t* streams, unsigned streamsSize, wchar_t* infFolder,
                                     unsigned infFolderSize);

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
