// Launcher: starts an outside program for the actions and the uninstaller, and waits for it.
//
// LaunchProgram takes a whole command line: its first token (in double or single quotes, or up
// to the first blank) is the program. The program is started by its full path with the token
// quoted as the first argument, so a path with blanks never starts a shorter path's program. A
// batch file (".BAT", any case) is started as the command interpreter with "/C" and the command
// line ("cmd.exe" of the system folder; "Command.com" of the Windows folder on Windows 9x), like
// any other program: the wait, the show-window code, the creation flags and the token apply to
// it too. Its arguments are quoted where they hold "&", "|", "<", ">" or "^", so that the
// interpreter takes them as text and never as a further command.
//
// With "run in program folder" the program's folder is the current directory while it starts,
// and the caller's current directory is set back afterwards. With wait, the caller waits for the
// end; with pump as well, it waits in slices of a second and after each slice that ran out it
// dispatches the calling thread's window messages (only WM_PAINT with paint only; the others are
// taken off the queue and dropped) and calls OnWaitTick.
//
// Results: the Windows error of the start (0 when the program started; 87 for an empty command
// line, 2 for one without a program) and the program's exit code when the launcher waited (0
// otherwise).
//
// A launcher lives on the caller's stack for one launch; everything runs on the calling thread.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "platform/Safer.h"

class Launcher {
  public:
    // DETACHED_PROCESS | NORMAL_PRIORITY_CLASS | CREATE_NEW_PROCESS_GROUP, as the actions use them.
    static constexpr uint32_t kActionCreationFlags = 0x228;

    Launcher() = default;
    virtual ~Launcher() = default;
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // See above. showWindow 0 means SW_SHOWNA (8). token kNullTokenHandle starts the program as
    // the calling user; the token stays the caller's.
    virtual void LaunchProgram(const char* commandLine, bool wait, bool pumpMessages,
                               bool runInProgramFolder, platform::TokenHandle token,
                               uint16_t showWindow, uint32_t creationFlags, uint32_t& error,
                               uint32_t& exitCode, bool paintOnly);
    // Called after each pumping pass of a wait; does nothing here.
    virtual void OnWaitTick() {}

    // Starts without waiting; returns the start error.
    static uint32_t Spawn(const char* commandLine, bool runInProgramFolder,
                          platform::TokenHandle token, uint16_t showWindow, uint32_t creationFlags);
    // Starts, waits and hands back the exit code; returns the start error.
    static uint32_t SpawnAndWait(const char* commandLine, bool pumpMessages, uint32_t& exitCode,
                                 bool runInProgramFolder, platform::TokenHandle token,
                                 uint16_t showWindow, uint32_t creationFlags, bool paintOnly);

    // Whether the program may be started with the parameters, for the scripts that start programs
    // by name with parameters of their own. A batch file (".bat", ".cmd", any case) runs through
    // the command interpreter, which reads &, |, <, >, ^, % and line breaks in its parameters as
    // commands, redirections or variables whatever the quoting: such parameters are refused,
    // with the log line "RunProgram: parameters refused for a batch file: " and the program.
    // Every other program, and a batch file with plain parameters, is accepted.
    static bool AcceptsParameters(const CStdStr& program, const CStdStr& parameters);

    // The arguments of a command line made safe for the command interpreter: every argument that
    // holds one of & | < > ^ outside double quotes is put in double quotes (or, when it holds a
    // double quote itself, each such character gets a "^"). Blanks between arguments stay.
    static CStdStr QuoteForInterpreter(const CStdStr& arguments);

  private:
    // Waits for the process, pumping messages as described above.
    void waitPumping(uint64_t process, bool paintOnly);
};
