// The install-definition functions of CGF scripts (group ScriptEngineFncts): the define functions
// of the component files evaluated for a script, and the fixed forms of them that test a file,
// read a registry value, an INI value or a file version, and whether a printer has jobs queued.
//
// Each evaluation has a define set of its own (no component file, no install script), made for
// the call and gone when it returns: only the define functions and the standard defines are
// known. The fields go to the define function one argument each, so a path that holds a comma
// stays one field.
//
// GUI thread only, like the handlers.
#pragma once

#include "functions/FunctionCall.h"

namespace scriptfunctions {

// IsPrinterBusy(printer): 0 when a job is queued, 1 when none (also for a printer that cannot be
// opened).
int IsPrinterBusy(FunctionCall& call);
// RunCIFDefinition(function, field..., ref output): the define function's value under the last
// argument; 1 when it fails or answers "FALSE" (any case), else 0.
int RunCIFDefinition(FunctionCall& call);
// FileExists(path): "TRUE" or "FALSE" under the empty name; 0 when the file exists.
int FileExists(FunctionCall& call);
// ReadReg(root, key[, value name]): whether the key (and the value) exists, "TRUE" or "FALSE"
// under the empty name. ReadReg(root, key, value name, mode, default, ref output): the value read
// (the default with "SetOnFail" when it cannot be read, else empty); 0 when a value other than the
// default was read or, failing that, when the key and value exist.
int ReadReg(FunctionCall& call);
// ReadIni(path[, section[, key[, ref output]]]): with the path alone as FileExists; otherwise
// whether the section (and the key) exists, the value stored under the fourth argument.
int ReadIni(FunctionCall& call);
// FileVer(path, ref output): the file's version text ("" without a version resource); 0.
int FileVer(FunctionCall& call);

}  // namespace scriptfunctions
