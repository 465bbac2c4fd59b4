// The script functions that look at the running system and act on it: running programs and
// services, named mutexes, the user's rights, listed devices, remote computers, starting a
// program and the environment. Registered by the group ScriptFncts (ScriptFncts.cpp holds their
// FunctionSpecs); each is the work of its handler, called once the argument count is checked.
//
// The functions keep no state: each call builds what it needs on its stack (a ServiceControl, a
// Mutex, a NetComputer, a Device) and destroys it before it returns. Answers are 0 for yes and 1
// for no; a negative answer is information (category 1) in the script log.
//
// GUI thread only, like every handler. CheckMutex blocks for up to 500 ms, RunProgram in the mode
// "wait" until the program ends (paint messages are still handled), ValidateComputer for the
// connection test.
#pragma once

#include "functions/FunctionCall.h"

namespace scriptfunctions {

// IsProcessActive(program [, title]): 0 when a running program of that file name (ignoring case)
// shows a visible, titled top-level window; with a title, when one of the programs' first such
// windows bears exactly that title, ignoring case. Otherwise logs "Process <program> wasn't found
// in the task list." (or "... with name of <title> ...") and gives 1.
int IsProcessActive(FunctionCall& call);

// IsServiceRunning(service): 0 when the local service runs; otherwise, also for a service that
// does not exist or cannot be opened, logs "Service <name> isn't running atm." and gives 1. A
// name that no service can bear (empty, longer than 256 characters, holding "/" or "\") is
// answered so without asking the service manager.
int IsServiceRunning(FunctionCall& call);

// CheckMutex(name, state): whether the named mutex is "locked" (another thread or program holds
// it for the next 500 ms), "unlocked" (it could be taken within 500 ms) or "exists" (it existed
// before the call); the word ignores case. 0 when it is in that state, else 1. Whatever the call
// opened, made or took is released and closed before it returns, so a mutex that the call made
// is gone again. Another word logs "Mutex status parameter must be either
// locked/unlocked/exists." (category 0) and gives 1, as does a name that no mutex can bear
// (empty, longer than 260 characters or holding "\"), logged once and never handed to the system.
int CheckMutex(FunctionCall& call);

// ValidateComputer(computerControl, userControl, passwordControl): reads the values last stored
// for the three controls (empty for a name no control bears) and tests a connection to the
// computer with that account, disconnecting again. 0 logged "Computer did validate"; on failure
// "ERROR - Computer <name> did not validate with user name <user>" (category 0) and 1326. The
// password is handed to the connection only: no log line, trace line or file gets it.
int ValidateComputer(FunctionCall& call);

// IsAdmin(): 0 when the user has administrator rights, else 1; both answers are logged
// (category 1).
int IsAdmin(FunctionCall& call);

// IsDeviceConnected(number): 0 when the device listed as "Device<number>" in [Devices] of the
// product's product.ini is present, else 1; both answers are logged (category 1). The number is
// read from the argument's leading digits; a text that is no number, or a negative one, asks for
// device 0.
int IsDeviceConnected(FunctionCall& call);

// RunProgram(program [, mode [, parameters [, unused, unused [, title, text]]]]): starts the
// program file, quoted, with the parameters after it, in its own folder.
// - mode "wait" (ignoring case): shown without activation (8), waits for its end while paint
//   messages are handled; its exit code is not looked at.
// - mode "shell": the shell opens the file (parameters ignored); its answer is logged
//   "RunProgramShell: Real Error code '<n>' was returned by <command line>" (category 0) whatever
//   it is; without a program for the file type the user is offered one ("openas" on the short
//   path). An answer below 32 gives -1.
// - any other mode, and no mode: started without waiting (show value 0), creation flags 0x228.
// Results: 0; 2 for a file that does not exist ("Invalid Command Path '<full path>'"); the
// launcher's Windows error ("Error code '<n>' was returned when running the program <command
// line>."); 87 for the parameters of a batch file (".bat", ".cmd") that the command interpreter
// would read as commands, logged by the launcher's check, with nothing started. With seven
// arguments a positive result is also shown in an error box: the seventh argument as its text,
// the sixth as its title.
int RunProgram(FunctionCall& call);

// ReadEnv(text, ref variable): stores the text with its %NAME% references expanded (references
// to variables that are not set stay as written) and gives 0. When the expansion fails or would
// not fit 32767 characters, stores the text unexpanded, logs "ReadEnv: a(some)environment-variable
// string(s) for <text> couldn't be retrieved" (category 1) and gives 1.
int ReadEnv(FunctionCall& call);

}  // namespace scriptfunctions
