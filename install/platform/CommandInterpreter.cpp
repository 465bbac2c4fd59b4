/*
 * Turns a command line into actions and one exit code. RunCommandInterpreter finds the text to
 * run, RunCommandText strips its outer quotes, and RunLine walks the commands from
 * ParseCommandText and hands them to RunCommand. Parsing works on marked characters: Mark records
 * which ones act, and Split, TakeRedirections and Tokens go by those marks. RunCommand gets back
 * to RunLine through RunBatch or "call", and all these levels share one Context with the nesting
 * depth and the two exit flags. Both loops, over commands and over batch lines, test the flags
 * after running something, so a set flag stops the work around it.
 */
#include "platform/CommandInterpreter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Process.h"
#include "platform/StandInPrograms.h"

namespace platform {

namespace {

// The interpreter's answer to a command it cannot find.
constexpr uint32_t kUnknownCommand = 9009;
// Batch files calling batch files deeper than this fail.
constexpr int kMaxDepth = 16;

// One character of a command and whether it acts (outside quotes, not escaped by "^").
struct Char {
    char c;
    bool active;
};
using Text = std::vector<Char>;

// The state of one RunCommandText call, passed by reference through all nested batch files. It
// only refers to the StandInCall, which must outlive it.
struct Context {
    const StandInCall& call;
    int depth = 0;
    // "exit" without /b: the interpreter ends.
    bool exitInterpreter = false;
    // "exit /b": the running batch file ends.
    bool exitBatch = false;
};

std::string Plain(const Text& text) {
    std::string plain;
    for (const Char& ch : text) {
        plain += ch.c;
    }
    return plain;
}

// A lone opening quote is dropped too, so an unclosed "abc gives abc; a lone closing quote stays.
std::string Unquote(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    if (!text.empty() && text.front() == '"') {
        return text.substr(1);
    }
    return text;
}

// A blank inside quotes or after "^" is not active and so separates nothing.
bool IsBlank(const Char& ch) {
    return ch.active && (ch.c == ' ' || ch.c == '\t');
}

// Marks which characters act: quotes toggle, "^" outside quotes makes the next one plain.
Text Mark(std::string_view line) {
    Text text;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // The quote itself stays in the text as a plain character, since Unquote and the
            // second marking in ParseCommandText still need it. Without a closing quote the rest
            // of the line stays plain.
            quoted = !quoted;
            text.push_back({c, false});
        } else if (!quoted && c == '^') {
            // The caret is dropped and the next character is taken without looking at it, so an
            // escaped quote does not toggle quoting. From a^&b come a, a plain & and b. A caret at
            // the end of the line just disappears.
            if (i + 1 < line.size()) {
                text.push_back({line[++i], false});
            }
        } else {
            text.push_back({c, !quoted});
        }
    }
    return text;
}

// A command and the operator that joins it to the next one ("", "&", "&&", "||", "|").
struct Piece {
    Text command;
    std::string join;
};

// The result has at least one piece, even for an empty line. An operator at the end leaves an
// empty last piece, which RunCommand ends with 0.
std::vector<Piece> Split(const Text& text) {
    std::vector<Piece> pieces(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const Char& ch = text[i];
        if (ch.active && (ch.c == '&' || ch.c == '|')) {
            std::string join(1, ch.c);
            // Only the same character twice forms a pair: "&&&" is read as "&&" and then "&".
            if (i + 1 < text.size() && text[i + 1].active && text[i + 1].c == ch.c) {
                join += ch.c;
                ++i;
            }
            pieces.back().join = join;
            pieces.emplace_back();
            continue;
        }
        pieces.back().command.push_back(ch);
    }
    return pieces;
}

// Takes the redirections out of a command: the output file (append when >>) go to the parsed
// command.
Text TakeRedirections(const Text& command, ParsedCommand* redirection) {
    // For: echo hi >> log.txt the rest is "echo hi ", the output log.txt and append true. When a
    // command has several output redirections, the last one counts.
    Text rest;
    for (size_t i = 0; i < command.size(); ++i) {
        const Char& ch = command[i];
        if (!ch.active || (ch.c != '>' && ch.c != '<')) {
            rest.push_back(ch);
            continue;
        }
        const bool output = ch.c == '>';
        bool append = false;
        if (output && i + 1 < command.size() && command[i + 1].active && command[i + 1].c == '>') {
            append = true;
            ++i;
        }
        ++i;
        while (i < command.size() && IsBlank(command[i])) {
            ++i;
        }
        std::string target;
        // Blanks inside quotes are not active, so a quoted file name with blanks is taken whole.
        while (i < command.size() && !IsBlank(command[i]) &&
               !(command[i].active && (command[i].c == '>' || command[i].c == '<'))) {
            target += command[i].c;
            ++i;
        }
        // The index now stands on the first character after the name; stepping back makes up for
        // the loop's own increment, which would otherwise skip that character.
        --i;
        // The file name after "<" is taken out of the command as well, but nothing is read from
        // it.
        if (output) {
            redirection->output = Unquote(target);
            redirection->append = append;
        }
    }
    return rest;
}

std::vector<std::string> Tokens(const Text& text) {
    std::vector<std::string> tokens;
    std::string current;
    bool inToken = false;
    for (const Char& ch : text) {
        if (IsBlank(ch)) {
            if (inToken) {
                tokens.push_back(current);
                current.clear();
                inToken = false;
            }
            continue;
        }
        current += ch.c;
        inToken = true;
    }
    if (inToken) {
        tokens.push_back(current);
    }
    return tokens;
}

// A path with a drive or a leading backslash goes to GetFullPathName as it is. Anything else is
// first put under the call's current directory: sub\a.txt with C:\work becomes C:\work\sub\a.txt.
std::string FullPath(const std::string& path, const Context& context) {
    if (path.size() >= 2 && (path[1] == ':' || path[0] == '\\')) {
        return GetFullPathName(path);
    }
    return GetFullPathName(context.call.currentDirectory + "\\" + path);
}

// Without a redirection, or with "nul", the text is dropped and that counts as success. The file
// is opened in binary mode so that line ends are written just as given.
bool WriteOutput(const ParsedCommand& redirection, const std::string& text,
                 const Context& context) {
    if (redirection.output.empty()) {
        return true;
    }
    if (EqualIgnoringCase(redirection.output, "nul")) {
        return true;
    }
    const std::string host = HostPath(FullPath(redirection.output, context));
    std::ofstream out(host,
                      std::ios::binary | (redirection.append ? std::ios::app : std::ios::trunc));
    out << text;
    return static_cast<bool>(out);
}

bool IsBatch(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    const std::string tail = path.substr(path.size() - 4);
    return EqualIgnoringCase(tail, ".bat") || EqualIgnoringCase(tail, ".cmd");
}

bool RemoveTree(const std::string& folder) {
    const std::string host = HostPath(folder);
    std::error_code error;
    // This check is needed because remove_all would also delete a plain file, and reports no error
    // for a path that does not exist.
    if (host.empty() || !std::filesystem::is_directory(host, error)) {
        return false;
    }
    std::filesystem::remove_all(host, error);
    return !error;
}

// Declared ahead because RunBatch and RunCommand call it while it calls RunCommand itself.
uint32_t RunLine(std::string_view line, Context& context);

// %0 to %9, %~0 to %~9, %* and %% of a batch line.
std::string Substitute(std::string_view line, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        // A "%" that starts none of the known forms, or that ends the line, is kept: %PATH% comes
        // out unchanged.
        if (line[i] != '%' || i + 1 >= line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
        } else if (next == '*') {
            // Starts at 1 because args[0] is the batch file's own name. The arguments keep their
            // quotes and are joined with single blanks.
            for (size_t a = 1; a < args.size(); ++a) {
                out += (a > 1 ? " " : "") + args[a];
            }
            ++i;
        } else if (next >= '0' && next <= '9') {
            const size_t index = static_cast<size_t>(next - '0');
            // An argument that was not given is replaced by nothing.
            out += index < args.size() ? args[index] : std::string();
            ++i;
        } else if (next == '~' && i + 2 < line.size() && line[i + 2] >= '0' && line[i + 2] <= '9') {
            const size_t index = static_cast<size_t>(line[i + 2] - '0');
            out += index < args.size() ? Unquote(args[index]) : std::string();
            i += 2;
        } else {
            out += line[i];
        }
    }
    return out;
}

// Runs the lines in order and returns the result of the last one run, or 0 when none was. The args
// are the command's tokens with their quotes, with the name as written in args[0].
uint32_t RunBatch(const std::string& path, const std::vector<std::string>& args, Context& context) {
    // The outermost batch file starts at depth 0, so 16 can be nested and the next one ends with 1
    // before its file is opened. This also ends a batch file that keeps calling itself.
    if (context.depth >= kMaxDepth) {
        return 1;
    }
    std::ifstream in(HostPath(path), std::ios::binary);
    if (!in) {
        return kUnknownCommand;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    // All lines are in memory and the file is closed before the first one runs, so a batch file
    // may delete or rewrite itself without changing what is run.
    in.close();
    ++context.depth;
    uint32_t result = 0;
    for (const std::string& raw : lines) {
        std::string text = TrimBlanks(raw);
        while (!text.empty() && text[0] == '@') {
            text = TrimBlanks(text.substr(1));
        }
        if (text.empty() || text.starts_with("::") || EqualIgnoringCase(text, "echo off") ||
            EqualIgnoringCase(text, "echo on")) {
            // Skipped lines leave the result of the line before them in place.
            continue;
        }
        result = RunLine(Substitute(text, args), context);
        if (context.exitInterpreter || context.exitBatch) {
            break;
        }
    }
    // "exit /b" ends just this batch file, so its flag is cleared here and the caller goes on with
    // its next command. exitInterpreter stays set and stops the callers too.
    context.exitBatch = false;
    --context.depth;
    return result;
}

// Starts the command text as a whole command line, waits without a time limit and returns the
// program's exit code.
uint32_t StartProgram(const std::string& commandText, Context& context) {
    StartupInfo startup;
    // showWindow counts only when this flag is set.
    startup.flags = kStartfUseShowWindow;
    startup.showWindow = context.call.showWindow;
    ProcessInformation info;
    if (!detail::CreateProcessWithLevel(context.call.tokenLevel, "", commandText, 0,
                                        context.call.currentDirectory, startup, &info)) {
        // The error is read before any other call can change it. Only a program that was not found
        // gives 9009; any other failed start gives 1.
        const uint32_t error = GetLastError();
        return error == kErrorFileNotFound || error == kErrorPathNotFound ? kUnknownCommand : 1;
    }
    WaitForProcess(info.process, kInfinite);
    // Stands as the result if the exit code cannot be read.
    uint32_t exitCode = 1;
    GetExitCodeProcess(info.process, &exitCode);
    CloseProcessHandle(info.thread);
    CloseProcessHandle(info.process);
    return exitCode;
}

// Tries the built-ins by their upper-case name first, then batch files, then programs. The
// built-ins work on operands without switches, while batch files and programs get the tokens or
// the text in full.
uint32_t RunCommand(const ParsedCommand& redirection, Context& context) {
    const std::string& text = redirection.text;
    const std::vector<std::string>& tokens = redirection.tokens;
    if (tokens.empty()) {
        return 0;
    }
    const std::string verb = AsciiUpper(tokens[0]);
    std::vector<std::string> operands;
    bool recursive = false;
    bool exitBatchOnly = false;
    for (size_t i = 1; i < tokens.size(); ++i) {
        // Any two-character word that begins with "/" counts as a switch and is no operand; only
        // /s and /b have an effect. "rd /s /q dir" gives recursive and the single operand dir.
        if (tokens[i].size() == 2 && tokens[i][0] == '/') {
            recursive = recursive || (tokens[i][1] == 's' || tokens[i][1] == 'S');
            exitBatchOnly = exitBatchOnly || (tokens[i][1] == 'b' || tokens[i][1] == 'B');
            continue;
        }
        operands.push_back(Unquote(tokens[i]));
    }
    if (verb == "ECHO" || verb.starts_with("ECHO.")) {
        // Cuts off "echo" and the one character after it, so "echo.hi" says hi, and "echo." or a
        // bare "echo" says an empty line.
        const std::string said = text.size() > 5 ? text.substr(5) : std::string();
        return WriteOutput(redirection, said + "\r\n", context) ? 0 : 1;
    }
    // Every other command leaves an output file empty.
    WriteOutput(redirection, "", context);
    if (verb == "REM") {
        return 0;
    }
    if (verb == "DEL" || verb == "ERASE") {
        uint32_t result = operands.empty() ? 1 : 0;
        for (const std::string& file : operands) {
            // One failure makes the result 1 for good, but the remaining files are still tried.
            // The loops for rd and md work the same way.
            result = DeleteFile(FullPath(file, context)) ? result : 1;
        }
        return result;
    }
    if (verb == "RD" || verb == "RMDIR") {
        uint32_t result = operands.empty() ? 1 : 0;
        for (const std::string& folder : operands) {
            const std::string full = FullPath(folder, context);
            const bool done = recursive ? RemoveTree(full) : RemoveDirectory(full);
            result = done ? result : 1;
        }
        return result;
    }
    if (verb == "MD" || verb == "MKDIR") {
        uint32_t result = operands.empty() ? 1 : 0;
        for (const std::string& folder : operands) {
            std::error_code error;
            const std::string host = HostPath(FullPath(folder, context));
            // create_directories also makes missing parents, and returns true only when it created
            // something, so a folder that already exists gives 1.
            result = !host.empty() && std::filesystem::create_directories(host, error) ? result : 1;
        }
        return result;
    }
    if (verb == "COPY") {
        return operands.size() == 2 && CopyFile(FullPath(operands[0], context),
                                                FullPath(operands[1], context), false)
                   ? 0
                   : 1;
    }
    if (verb == "EXIT") {
        (exitBatchOnly ? context.exitBatch : context.exitInterpreter) = true;
        // Text that is not a number gives 0, and a negative code wraps around: "exit -1" returns
        // 4294967295.
        return operands.empty()
                   ? 0
                   : static_cast<uint32_t>(std::strtol(operands[0].c_str(), nullptr, 10));
    }
    if (verb == "CALL") {
        const size_t at = text.find_first_of(" \t");
        // The rest is parsed as a line of its own, so "call a.bat 1" does what "a.bat 1" does.
        return at == std::string::npos ? 0 : RunLine(text.substr(at + 1), context);
    }
    if (verb == "GOTO" || verb[0] == ':') {
        return 1;
    }
    const std::string program = Unquote(tokens[0]);
    if (IsBatch(program)) {
        const std::string full = FullPath(program, context);
        // Built from the tokens and not from the operands, so that switches reach the batch file
        // as arguments too.
        std::vector<std::string> args(tokens);
        return RunBatch(full, args, context);
    }
    return StartProgram(text, context);
}

// A skipped command leaves the result as it was. In "a && b || c" with a failing with 1, b is
// skipped, the result is still 1 and so c runs; when a and b both succeed, c is skipped.
uint32_t RunLine(std::string_view line, Context& context) {
    uint32_t result = 0;
    std::string join;
    for (const ParsedCommand& command : ParseCommandText(line)) {
        const bool run = join.empty() || join == "&" || join == "|" ||
                         (join == "&&" && result == 0) || (join == "||" && result != 0);
        if (run) {
            result = RunCommand(command, context);
        }
        if (context.exitInterpreter || context.exitBatch) {
            break;
        }
        // Kept for the next round: the operator after this command decides whether the next one
        // runs.
        join = command.join;
    }
    return result;
}

}  // namespace

// Operators are split first and redirections taken out of each piece, so a redirection belongs to
// its own command only. "@echo hi>a.txt && del b" gives the text "echo hi" with output a.txt and
// join "&&", then the text "del b".
std::vector<ParsedCommand> ParseCommandText(std::string_view line) {
    std::vector<ParsedCommand> commands;
    for (const Piece& piece : Split(Mark(line))) {
        ParsedCommand command;
        const Text rest = TakeRedirections(piece.command, &command);
        command.text = TrimBlanks(Plain(rest));
        while (!command.text.empty() && command.text[0] == '@') {
            command.text = TrimBlanks(command.text.substr(1));
        }
        // Plain dropped the marks, so the text is marked again; the quotes are still in it and
        // keep quoted blanks from splitting a word.
        command.tokens = Tokens(Mark(command.text));
        command.join = piece.join;
        commands.push_back(std::move(command));
    }
    return commands;
}

uint32_t RunCommandText(std::string_view text, const StandInCall& call) {
    std::string line = TrimBlanks(text);
    if (!line.empty() && line.front() == '"') {
        // From ""C:\a b\x.exe" "y z"" remains "C:\a b\x.exe" "y z", with the inner quotes still
        // paired.
        line.erase(0, 1);
        const size_t last = line.rfind('"');
        if (last != std::string::npos) {
            line.erase(last, 1);
        }
    }
    Context context{call};
    return RunLine(line, context);
}

uint32_t RunCommandInterpreter(const StandInCall& call) {
    const std::string& line = call.commandLine;
    // Skip the program token, then look for the switch.
    size_t at = line.find_first_not_of(" \t");
    if (at != std::string::npos && line[at] == '"') {
        const size_t close = line.find('"', at + 1);
        // An unclosed quote makes the whole line the program name, so no switch is found and the
        // result is 0.
        at = close == std::string::npos ? line.size() : close + 1;
    } else if (at != std::string::npos) {
        at = line.find_first_of(" \t", at);
    }
    while (at != std::string::npos && at < line.size()) {
        at = line.find_first_not_of(" \t", at);
        // Other switches before the wanted one are passed over, but the first word without "/"
        // ends the search with 0.
        if (at == std::string::npos || line[at] != '/' || at + 1 >= line.size()) {
            return 0;
        }
        const char option = line[at + 1];
        if (option == 'c' || option == 'C' || option == 'k' || option == 'K') {
            // Only the letter after "/" is compared and the text starts right behind it, so "/cdel
            // x" works like "/c del x".
            return RunCommandText(std::string_view(line).substr(at + 2), call);
        }
        at = line.find_first_of(" \t", at);
    }
    return 0;
}

}  // namespace platform
