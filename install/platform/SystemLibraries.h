// Run-time lookup of the functions that the system takes from "kernel32" and "USER32.DLL".
//
// Callers that must run where a function may be absent load the library at run time and look the
// function up by name (LoadLibrary, GetProcAddress, FreeLibrary): loading a missing library fails
// with 126 (module not found), a missing function gives no address and 127 (procedure not found).
//
// Here each library is a table of this layer's functions under their Windows export names, with
// this layer's signatures: "CreateToolhelp32Snapshot", "Process32First" and "Process32Next" of
// Toolhelp.h, "GetFileMUIPath" of ResourceStrings.h; "EnumWindows", "GetWindowThreadProcessId",
// "GetWindowInfo" and "GetWindowTextA" of MessageQueue.h. Tests can make a library, or single
// functions, missing; the switches are process-wide and stay until they are reset.
//
// All functions may be called from any thread.
#pragma once

#include <string_view>

#include "platform/FunctionTable.h"
#include "platform/MessageQueue.h"
#include "platform/ResourceStrings.h"
#include "platform/Toolhelp.h"

namespace platform {

using CreateToolhelp32SnapshotFunction = SnapshotHandle (*)(uint32_t flags, uint32_t processId);
using Process32Function = bool (*)(SnapshotHandle snapshot, ProcessEntry32* entry);
using GetFileMuiPathFunction = bool (*)(uint32_t flags, const char* filePath, char* language,
                                        uint32_t* languageLength, char* muiPath,
                                        uint32_t* muiPathLength, uint64_t* enumerator);
using EnumWindowsFunction = bool (*)(const std::function<bool(WindowHandle)>& visit);
using GetWindowThreadProcessIdFunction = uint32_t (*)(WindowHandle window, uint32_t* processId);
using GetWindowInfoFunction = bool (*)(WindowHandle window, WindowInfo* info);
using GetWindowTextFunction = int (*)(WindowHandle window, char* text, int maxCount);

// "kernel32", loaded for the life of the object.
class KernelLibrary : public TableLibrary {
  public:
    KernelLibrary();
};

// "USER32.DLL", loaded for the life of the object.
class User32Library : public TableLibrary {
  public:
    User32Library();
};

// Test switches: the whole library missing, or one function missing.
void SetKernelLibraryMissing(bool missing);
void SetMissingKernelFunction(std::string_view name, bool missing = true);
void SetUser32LibraryMissing(bool missing);
void SetMissingUser32Function(std::string_view name, bool missing = true);
// Every switch of both libraries off again.
void ResetSystemLibraryFaults();

}  // namespace platform
