// The script functions that work on the program's own uninstall script and read text files:
// WriteToScript, ReadFromScript, ClearScript, SaveScript (the uninstall script that Engine runs,
// ScriptHost::GetUninstallScript) and ReadTextFile (a whole text file into an output).
//
// A section path is a text of parts separated by "." (blanks next to a dot are dropped): the
// last part is a key, the part before it the section that holds the key, and every earlier part
// a section that lists the next part as a key of value "1". So "Components.Printer.Model" is the
// key Model of section Printer, and section Components holds Printer=1.
//
// GUI thread only, like every handler.
#pragma once

#include "functions/FunctionCall.h"
#include "functions/ScriptHost.h"

namespace scriptfunctions {

// The host of the program (ScriptHost::Get); null, logged (category 0), when none is set. The
// functions that work on the program's state use it.
ScriptHost* HostOrLog(const FunctionCall& call);

// (path, value): writes the value ("true" and "false", any case, as "1" and "0") under the path,
// creating the sections it names; each earlier part gets "1" in the section before it. Always 0:
// an empty path or value, a path of one part, and an entry that would not read back as written
// (a key holding "=" or starting with "[" or ";", an empty key, a line break anywhere, a section
// name holding "]") are logged and write nothing. A part left empty that names no section ends
// the writing there.
int WriteToScript(FunctionCall& call);
// (path, ref output): the value of the path's key in the section before it; "" for a missing
// one, 0. A path without "." is stored as it is, 1.
int ReadFromScript(FunctionCall& call);
// (): empties the uninstall script (its file name stays) and the lists of printer and share
// names handed out. 0.
int ClearScript(FunctionCall& call);
// (control): writes the uninstall script to the path that the control's text holds, which
// becomes the script's file name. An existing file is replaced only when the user agrees; a
// missing folder is made. 0 when written; 1, after the box that says why (none when the user
// declined), with the keyboard focus on the control, when not.
int SaveScript(FunctionCall& call);
// (file, ref output): the file's text, every line followed by "\n". A file with a folder is
// looked for there alone; a bare name (message keys between "%" resolved) in the configuration
// folder, then the package's folder of the current language, then that of the language's name
// (LocaleToLanguageName). 0; 1, the output untouched, when it is not found or cannot be read.
int ReadTextFile(FunctionCall& call);

}  // namespace scriptfunctions
