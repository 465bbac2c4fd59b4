// The engine-start and install-action functions of CGF scripts (group ScriptAppFncts): the
// uninstall run through Engine, and single install actions carried out in the program itself.
//
// An install action is one action line, a keyword and its fields, handed as a vector to a
// CustomFactory without install script; the action it makes is performed at once and dropped
// (what it records in the uninstall log and the reboot flag stays). The front ends (FileCopy,
// RemoveFile, CreateDir, RemoveDir, AddReg, RemoveReg, RunLib) build such a line from friendlier
// arguments. None of these functions stores an output.
//
// GUI thread only, like the handlers.
#pragma once

#include <functional>
#include <memory>

#include "functions/FunctionCall.h"

class InstallFactory;

namespace scriptfunctions {

// RunCIFAction(keyword, field...): 0 when the action succeeded, 1 when it failed or the keyword
// makes no action (logged "ERROR - Unknown action keyword: <keyword>").
int RunCIFAction(FunctionCall& call);
// StartEngine(window, main gauge, status text[, script control[, "wait"[, second gauge]]]): an
// uninstall run through the program; with a script control, the script chosen in it first.
// 0 when the run was started (or, waiting for it, is done), 2 when the chosen file does not
// exist, 1 when Engine refuses the file, a run is active already or Engine reports it failed.
int StartEngine(FunctionCall& call);
// FileCopy(source, destination[, "CopyRecursive"[, "KeepCompressed"[, "CheckVersion"]]]).
// NOTE: "CheckVersion" copies without comparing the files' versions; leaving it out compares.
int FileCopy(FunctionCall& call);
// RemoveFile(path), CreateDir(path), RemoveDir(path).
int RemoveFile(FunctionCall& call);
int CreateDir(FunctionCall& call);
int RemoveDir(FunctionCall& call);
// AddReg(root, key, value name, type, data[, "Append"[, seventh field]]).
int AddReg(FunctionCall& call);
// RemoveReg(root, key, value name[, "WipeOut"]): the value, or with "WipeOut" the whole key.
int RemoveReg(FunctionCall& call);
// RunLib(library, function[, argument[, unused]]): a library named with a relative folder is
// taken in the program's working folder, never in the current directory.
int RunLib(FunctionCall& call);
// ComponentStartEngine([up to three arguments]): does nothing; 0.
int ComponentStartEngine(FunctionCall& call);

// What makes the factory of each action line: a CustomFactory without install script unless a
// test sets its own (an empty maker puts the standard one back).
using ActionFactoryMaker = std::function<std::unique_ptr<InstallFactory>()>;
void SetActionFactoryMakerForTests(ActionFactoryMaker maker);

}  // namespace scriptfunctions
