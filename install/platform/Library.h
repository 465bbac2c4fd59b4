// Libraries loaded at run time: LoadLibrary, GetProcAddress and FreeLibrary.
//
// Windows loads a DLL by path or by name, counts the loads of each module, finds exports by name
// and unloads the module when its last load is freed. Windows binaries do not run here: a library
// is a host shared library (ELF), found under the name the caller gives:
//
// - A name with a folder ("C:\Pkg\Common\x64\nethcp.dll", "\opt\lib\x.so") is that file of the
//   machine (or of the host, for a path without drive). When the file is missing and its name
//   ends in ".dll", the host library beside it stands in: "<stem>.so", then "lib<stem>.so".
// - A name without a folder ("Engine.dll") is looked for, with the same stand-ins, in the folder
//   of the running program, the current directory, the system folder and the Windows folder;
//   then the host's own loader is asked for "lib<stem>.so" (so "Engine.dll" finds libEngine.so).
//
// Errors, as LoadLibrary gives them: 126 (module not found) when no file is found or the host
// loader refuses the library (a missing dependency); 193 (bad executable format) for a file that
// is not a host shared library, a Windows DLL included. GetProcAddress gives 127 for a missing
// export and 6 for a null module. Loads of one file are counted by the host loader: the module
// stays until every load is freed.
//
// All functions may be called from any thread.
#pragma once

#include <string_view>

namespace platform {

// A loaded module; nullptr is no module.
using ModuleHandle = void*;
// An export's address; the caller casts it to the function's type.
using ProcAddress = void (*)();

// Loads the library; nullptr with the last error set when it cannot be loaded.
ModuleHandle LoadLibrary(std::string_view name);
// The address of the export of that name (exact case); nullptr with 127 when there is none.
ProcAddress GetProcAddress(ModuleHandle module, std::string_view name);
// Frees one load of a module that LoadLibrary gave; false with 6 for a null module.
bool FreeLibrary(ModuleHandle module);

}  // namespace platform
