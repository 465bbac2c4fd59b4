// The command interpreter's stand-in: what "cmd.exe /C <line>" (and "command.com /C") does.
//
// The interpreter takes the text after "/C": when it begins with a double quote, that quote and
// the last double quote of the text are removed. The text is split into commands at "&", "&&",
// "||" and "|" outside double quotes ("&&" runs the next command only after a success, "||" only
// after a failure; a pipe runs both, one after the other, without passing output). Outside double
// quotes "^" makes the next character plain text; ">", ">>" and "<" redirect the command's output
// or input to a file. Inside double quotes all of these are text.
//
// A command is a built-in or a program:
// - echo <text> (the text, or the output file, gets it), rem, del/erase <file>, rd/rmdir <folder>
//   (with /s the whole tree), md/mkdir <folder>, copy <source> <destination>, exit [/b] [code],
//   call <batch file> [arguments];
// - a batch file (.bat, .cmd): its lines are run one after the other, with %0 to %9, %~1 (without
//   quotes) and %* replaced by the batch's arguments, "@" in front of a line and "echo off" lines
//   ignored, "goto" and labels not supported (the line fails with 1);
// - any other program: started as CreateProcess does (Process.h), under the token the interpreter
//   runs with, and waited for.
// A command that names nothing that can run ends with 9009, as the interpreter reports an unknown
// command. The result is the exit code of the last command run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct StandInCall;

// One command of a line as the interpreter reads it.
struct ParsedCommand {
    std::string text;                 // the command without its redirections and leading "@"
    std::vector<std::string> tokens;  // its words, split at blanks outside quotes (quotes kept)
    std::string output;               // the file of ">" or ">>" (quotes removed); empty for none
    bool append = false;              // ">>"
    std::string join;                 // the operator to the next command; empty for the last
};

// The commands of a line, split and stripped of their redirections as described above.
std::vector<ParsedCommand> ParseCommandText(std::string_view line);

// Runs the text that follows "/C" as described above.
uint32_t RunCommandText(std::string_view text, const StandInCall& call);

// Runs the whole command line of a "cmd.exe" start: finds "/C" (or "/K", ignoring case) and runs
// what follows; 0 without either.
uint32_t RunCommandInterpreter(const StandInCall& call);

}  // namespace platform
