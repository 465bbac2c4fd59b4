// The commands of vantrel-machine, one function each, grouped by what they show.
//
// Each command gets the arguments after its name, already checked against the counts of its
// entry in the command table, prints its result on stdout and its failure on stderr, and returns
// an exit code. The local machine is the folder of VANTREL_MACHINE (see platform/Machine.h).
#pragma once

#include <cstdint>
#include <span>

#include "core/CStdStr.h"

namespace machinetool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

using Args = std::span<char* const>;

// FolderCommands.cpp: the machine folder and its files.
int Create(Args args);
int List(Args args);
int Resolve(Args args);
int Ini(Args args);

// RegistryCommands.cpp: "reg query" and "reg set" through the core Registry.
int Reg(Args args);

// SystemCommands.cpp: the Windows version, services and the reboot.
int Os(Args args);
int Service(Args args);
int ReplaceOnReboot(Args args);
int RestartRequests(Args args);
int Reboot(Args args);
// The error code with its system text, e.g. "1060 The specified service does not exist ...".
CStdStr ErrorText(uint32_t code);

// SpoolerCommands.cpp: the jobs of a printer's queue.
int Queue(Args args);

// SnapshotCommands.cpp: "snapshot" of the machine into a host file, "diff" of two.
int Snapshot(Args args);
int Diff(Args args);

}  // namespace machinetool
