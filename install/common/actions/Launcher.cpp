/*
 * Turns a command line into a started process and, when asked, waits for it to end. LaunchProgram
 * splits off the program, builds either a direct command line or one for the command interpreter,
 * switches the current directory if wanted, starts the process, waits, and puts the directory
 * back. Spawn and SpawnAndWait wrap it with a launcher of their own, while AcceptsParameters is a
 * separate check that callers make before they start anything. The current directory belongs to
 * the whole process, so it is shared with whatever else runs during a launch.
 */
#include "actions/Launcher.h"

#include <ostream>

#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "platform/FileIo.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/MessageQueue.h"
#include "platform/Process.h"

namespace {

// A wait ends as soon as the process does, so this sets only how often messages are pumped and not
// how late the end is noticed.
constexpr uint32_t kSliceMs = 1000;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsInterpreterCharacter(char c) {
    return c == '&' || c == '|' || c == '<' || c == '>' || c == '^';
}

// The command line after its first token, as the caller wrote it (leading blanks dropped).
CStdStr ArgumentsOf(const CStdStr& commandLine) {
    size_t at = 0;
    while (at < commandLine.size() && IsBlank(commandLine[at])) {
        ++at;
    }
    if (at < commandLine.size() && (commandLine[at] == '"' || commandLine[at] == '\'')) {
        const size_t close = commandLine.find(commandLine[at], at + 1);
        // A quote that is never closed takes the rest of the line into the program token, which
        // leaves no arguments.
        at = close == std::string::npos ? commandLine.size() : close + 1;
    }
    // For an unquoted program this loop skips the token itself. After a closing quote it skips
    // what is glued to it, so "a b"c d leaves d.
    while (at < commandLine.size() && !IsBlank(commandLine[at])) {
        ++at;
    }
    while (at < commandLine.size() && IsBlank(commandLine[at])) {
        ++at;
    }
    return CStdStr(commandLine.substr(at));
}

bool IsBatchFile(const CStdStr& program) {
    return CompareIgnoreCase(program.Right(4).c_str(), ".BAT") == 0;
}

// Whether the command interpreter runs the program: a batch file, ".bat" or ".cmd".
bool RunsThroughInterpreter(const CStdStr& program) {
    const CStdStr extension = program.Right(4);
    return CompareIgnoreCase(extension.c_str(), ".BAT") == 0 ||
           CompareIgnoreCase(extension.c_str(), ".CMD") == 0;
}

}  // namespace

bool Launcher::AcceptsParameters(const CStdStr& program, const CStdStr& parameters) {
    if (!RunsThroughInterpreter(program) ||
        parameters.find_first_of("&|<>^%\r\n") == CStdStr::npos) {
        return true;
    }
    GetDebugLog() << "RunProgram: parameters refused for a batch file: " << program << std::endl;
    return false;
}

CStdStr Launcher::QuoteForInterpreter(const CStdStr& arguments) {
    CStdStr quoted;
    size_t at = 0;
    while (at < arguments.size()) {
        if (IsBlank(arguments[at])) {
            quoted += arguments[at++];
            continue;
        }
        // One argument: up to a blank outside double quotes.
        const size_t start = at;
        bool inQuotes = false;
        bool hasQuote = false;
        bool needsQuotes = false;
        while (at < arguments.size() && (inQuotes || !IsBlank(arguments[at]))) {
            const char c = arguments[at];
            // The quote state decides where an argument ends, so a blank inside quotes does not
            // split it. An interpreter character inside quotes does not count either, which leaves
            // "q|r" as it is.
            if (c == '"') {
                inQuotes = !inQuotes;
                hasQuote = true;
            } else if (!inQuotes && IsInterpreterCharacter(c)) {
                needsQuotes = true;
            }
            ++at;
        }
        const std::string argument = arguments.substr(start, at - start);
        if (!needsQuotes) {
            quoted += argument;
        } else if (!hasQuote) {
            quoted += "\"" + argument + "\"";
        } else {
            // Wrapping an argument that already has quotes would flip them: in a"b"&c the b would
            // end up outside. So each unquoted character gets a caret instead, giving a"b"^&c. The
            // state is reset first because an unclosed quote leaves it set after the scan.
            inQuotes = false;
            for (char c : argument) {
                if (c == '"') {
                    inQuotes = !inQuotes;
                } else if (!inQuotes && IsInterpreterCharacter(c)) {
                    quoted += '^';
                }
                quoted += c;
            }
        }
    }
    return quoted;
}

void Launcher::LaunchProgram(const char* commandLine, bool wait, bool pumpMessages,
                             bool runInProgramFolder, platform::TokenHandle token,
                             uint16_t showWindow, uint32_t creationFlags, uint32_t& error,
                             uint32_t& exitCode, bool paintOnly) {
    // Both results are cleared before the first early return, so a caller never reads its own old
    // values after a failed launch.
    error = 0;
    exitCode = 0;
    if (commandLine == nullptr || *commandLine == '\0') {
        error = platform::kErrorInvalidParameter;
        return;
    }
    Tokenizer tokenizer(commandLine, ' ', Tokenizer::kQuotes);
    CStdStr programToken;
    if (!tokenizer.NextToken(programToken) || programToken.empty()) {
        error = platform::kErrorFileNotFound;
        return;
    }
    PathObject program;
    program.SetFullPath(programToken);
    // The arguments are cut from the original text and not collected from the tokenizer, so their
    // quotes and spacing reach the program unchanged.
    const CStdStr arguments = ArgumentsOf(commandLine);

    // The program file and the command line it gets, its own path quoted in front.
    CStdStr application;
    CStdStr line;
    if (IsBatchFile(programToken)) {
        const bool nineX = OSInfo().Is9x();
        PathObject interpreter(nineX ? SystemPath(SystemPath::kWindowsFolder)
                                     : SystemPath(SystemPath::kSystemFolder));
        interpreter.SetName(nineX ? "Command.com" : "cmd.exe");
        application = interpreter.GetFullPath();
        CStdStr batch = "\"" + programToken + "\"";
        if (!arguments.empty()) {
            batch += " " + QuoteForInterpreter(arguments);
        }
        // cmd.exe may strip the first and last quote of what follows /C, so an outer pair is added
        // for it to take. Setup.BAT with a&b becomes /C ""Setup.BAT" "a&b"", and the inner quotes
        // survive.
        line = "\"" + application + "\" /C " + (nineX ? batch : "\"" + batch + "\"");
    } else {
        // A bare name keeps application empty and is found through the command line. A relative
        // path has to be made full here, before the directory changes below, or it would be
        // resolved against the wrong folder.
        if (program.HasDir()) {
            application = platform::GetFullPathName(programToken);
        }
        line = "\"" + programToken + "\"";
        if (!arguments.empty()) {
            line += " " + arguments;
        }
    }

    const CStdStr oldDirectory = platform::GetCurrentDirectory();
    if (runInProgramFolder) {
        const CStdStr folder = program.GetDir();
        if (!folder.empty() && !platform::SetCurrentDirectory(folder)) {
            // The code is fetched before anything is logged, since later calls may overwrite it.
            // The failure does not stop the launch.
            const uint32_t code = platform::GetLastError();
            GetDebugLog() << "Launch:LaunchProgram: could not change dirs to " << folder
                          << std::endl;
            GetDebugLog() << "\tError code " << code << std::endl;
        }
    }

    platform::StartupInfo startup;
    startup.x = 1;
    startup.y = 1;
    startup.flags = platform::kStartfUseShowWindow | platform::kStartfUsePosition;
    // Because 0 is replaced, a caller cannot ask for SW_HIDE, whose value is 0.
    startup.showWindow = showWindow == 0 ? platform::kSwShowNa : showWindow;
    platform::ProcessInformation info;
    const bool started =
        token != platform::kNullTokenHandle
            ? platform::CreateProcessAsUser(token, application, line, creationFlags, "", startup,
                                            &info)
            : platform::CreateProcess(application, line, creationFlags, "", startup, &info);
    if (!started) {
        // This is read at once, before the directory is set back, which could change the last
        // error.
        error = platform::GetLastError();
    } else {
        if (wait && !pumpMessages) {
            platform::WaitForProcess(info.process, platform::kInfinite);
        } else if (wait) {
            waitPumping(info.process, paintOnly);
        }
        if (wait) {
            // The code means something only once the process has ended, so without a wait exitCode
            // stays 0.
            platform::GetExitCodeProcess(info.process, &exitCode);
        }
        // Closing the handles does not end the program; it only gives up this side's hold on it.
        platform::CloseProcessHandle(info.process);
        platform::CloseProcessHandle(info.thread);
    }
    // This runs after a failed start too. With wait it comes after the wait, so message handlers
    // and OnWaitTick still see the program's folder as the current directory.
    if (runInProgramFolder) {
        platform::SetCurrentDirectory(oldDirectory);
    }
}

void Launcher::waitPumping(uint64_t process, bool paintOnly) {
    // Only a time-out keeps the loop going; a failed wait ends it just as the end of the process
    // does. A program that runs for 2500 ms times out twice and so gives two ticks.
    while (platform::WaitForProcess(process, kSliceMs) == platform::kWaitTimeout) {
        platform::Message message;
        // The null window takes in messages for all windows of this thread, and each one is
        // removed whether or not it is dispatched below.
        while (platform::PeekMessage(&message, platform::kNullWindow, 0, 0, platform::kPmRemove)) {
            if (!paintOnly) {
                platform::TranslateMessage(message);
                platform::DispatchMessage(message);
            } else if (message.message == platform::kWmPaint) {
                platform::DispatchMessage(message);
            }
        }
        OnWaitTick();
    }
}

uint32_t Launcher::Spawn(const char* commandLine, bool runInProgramFolder,
                         platform::TokenHandle token, uint16_t showWindow, uint32_t creationFlags) {
    // This is a plain Launcher, so a derived class's LaunchProgram or OnWaitTick plays no part
    // here.
    Launcher launcher;
    uint32_t error = 0;
    uint32_t exitCode = 0;
    launcher.LaunchProgram(commandLine, false, false, runInProgramFolder, token, showWindow,
                           creationFlags, error, exitCode, false);
    return error;
}

uint32_t Launcher::SpawnAndWait(const char* commandLine, bool pumpMessages, uint32_t& exitCode,
                                bool runInProgramFolder, platform::TokenHandle token,
                                uint16_t showWindow, uint32_t creationFlags, bool paintOnly) {
    Launcher launcher;
    uint32_t error = 0;
    launcher.LaunchProgram(commandLine, true, pumpMessages, runInProgramFolder, token, showWindow,
                           creationFlags, error, exitCode, paintOnly);
    return error;
}
