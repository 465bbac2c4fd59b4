// The well-known system programs of the machine image, as stand-ins that run inside the caller.
//
// Windows programs cannot run here, but an installer calls a few of the system's own: the
// Windows Installer (msiexec.exe), the command interpreter (cmd.exe), the cabinet expander
// (expand.exe) and the DLL runner (rundll32.exe). The machine image puts a stand-in file of each
// into the system folder (a one-line text "VANTREL-STANDIN <name>"), so that their presence can
// be tested like a real file's; CreateProcess (Process.h) runs such a file inside the calling
// process when it starts it. Every start is recorded by CreateProcess; each stand-in answers:
//
// - msiexec.exe and rundll32.exe: do nothing and end with the configured exit code (0 by default).
// - expand.exe "<cabinet>" -F:<name> "<folder>": takes the files of a cabinet whose names match
//   the pattern (wildcards, ignoring case) into the folder, for real (libmspack: stored, MSZIP,
//   Quantum and LZX cabinets); 0 when at least one file was written, 1 otherwise. A name that
//   would leave the folder ("..", a drive or a root) is refused. "expand <cabinet> <folder>"
//   without -F takes every file.
// - cmd.exe /C <line>: runs the line as the command interpreter does (CommandInterpreter.h) and
//   ends with the exit code of its last command.
// A configured exit code replaces every stand-in's own answer. A stand-in started by stand-ins
// nested eight deep ends at once with 1 (a batch file that starts the interpreter on itself).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/MachineProfile.h"

namespace platform {

// Writes the stand-in files into the system folder of an image; existing files are kept.
bool InstallStandInPrograms(const std::filesystem::path& root, const MachineProfile& profile);

// True when the host file is a stand-in file; *name is then its program name ("cmd.exe").
bool IsStandInFile(const std::string& hostPath, std::string* name);

// What a stand-in is started with.
struct StandInCall {
    std::string name;              // "cmd.exe"
    std::string commandLine;       // the whole command line
    std::string currentDirectory;  // full Windows path
    uint32_t tokenLevel = 0;       // the starting token's Safer level; 0 the caller's
    uint16_t showWindow = 0;
    uint32_t creationFlags = 0;
};

// Runs the stand-in and returns its own exit code (the configured one is applied by the caller).
uint32_t RunStandIn(const StandInCall& call);

}  // namespace platform
