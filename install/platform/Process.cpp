#include "platform/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/AsciiText.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/HandleTable.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/StandInPrograms.h"
#include "platform/StateFile.h"
#include "platform/SystemFolders.h"
#include "platform/Toolhelp.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kFolder[] = "processes";
constexpr char kRecordFile[] = "started.txt";
constexpr char kBehaviourFile[] = "behaviour.ini";
// One lock covers both the record file and the behaviour file, so a change to either excludes a
// change to the other.
constexpr char kLockFile[] = "lock";
// Fields of a record line are separated by this character; records by line feeds.
constexpr char kFieldSeparator = '\x1f';
// The pause between two polls of a running host process.
constexpr uint32_t kPollMs = 10;

struct ProcessEntry {
    pid_t pid = -1;  // -1 for a stand-in
    uint32_t id = 0;
    uint64_t startTick = 0;
    // The least time the process lasts on the clock, counted from startTick, however quickly the
    // program itself finishes.
    uint32_t durationMs = 0;
    // The program itself has ended (a stand-in at its start); the process ends on the clock at
    // endTick.
    bool programEnded = false;
    // Meaningful only once programEnded is true; until then it stays 0 and must not be compared
    // with the clock alone.
    uint64_t endTick = 0;
    uint32_t exitCode = kStillActive;
};

// A process handle and the thread handle of its start share the entry.
using EntryPtr = std::shared_ptr<ProcessEntry>;

// Guards the entries' fields, the id counter and the orphans.
struct ProcessState {
    std::mutex mutex;
    // Grows by 4 for each start, which leaves room for the thread id, the process id plus 1: 1000
    // and 1001, then 1004 and 1005.
    uint32_t nextId = 1000;
    // Host children whose every handle was closed before they were reaped.
    std::vector<pid_t> orphans;
    // Programs of services that this process started, not reaped yet.
    std::vector<pid_t> servicePrograms;
};

// A local static is built on first use, and the language makes that first use safe between
// threads.
ProcessState& State() {
    static ProcessState state;
    return state;
}

HandleTable<ProcessHandle, EntryPtr>& Handles() {
    static HandleTable<ProcessHandle, EntryPtr> handles(4);
    return handles;
}

fs::path Folder() {
    return Machine::Local().Root() / kFolder;
}

bool Fail(uint32_t code) {
    SetLastError(code);
    return false;
}

// Reaps the children of the list that have ended and drops them from it. Caller holds the
// state's mutex.
void ReapEnded(std::vector<pid_t>& children) {
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        // WNOHANG makes this return 0 for a child still running, which keeps it in the list. A
        // negative result means there is no such child left to wait for; dropping it too keeps a
        // list from never becoming empty.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        return done == pid || done < 0;
    });
}

// Reaps the orphans that have ended. Caller holds the state's mutex.
void ReapOrphans(ProcessState& state) {
    ReapEnded(state.orphans);
}

// Maps a wait status to one number: a normal exit with 3 gives 3, and an end by signal 9 gives
// 137, as shells report it.
uint32_t ExitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return static_cast<uint32_t>(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return 128u + static_cast<uint32_t>(WTERMSIG(status));
    }
    return 1;
}

// Notes the end of a host program when it has ended. Caller holds the state's mutex.
void Refresh(ProcessEntry& entry) {
    if (entry.programEnded) {
        return;
    }
    int status = 0;
    const pid_t done = ::waitpid(entry.pid, &status, WNOHANG);
    if (done == entry.pid || done < 0) {
        entry.programEnded = true;
        entry.exitCode = done < 0 ? 1 : ExitCodeOf(status);
        // The process lasts at least its configured duration. Started at tick 1000 with 500 ms, a
        // program found ended at 1100 ends at 1500; one found ended at 1800 ends at 1800. The tick
        // is that of the noticing, not of the exit itself.
        entry.endTick = std::max(Clock::TickCount(), entry.startTick + entry.durationMs);
    }
}

// A line feed or separator inside a value would split the record or shift its fields, so each
// becomes a blank. The original characters cannot be recovered when the records are read back.
std::string Escape(std::string_view text) {
    std::string escaped(text);
    std::replace(escaped.begin(), escaped.end(), '\n', ' ');
    std::replace(escaped.begin(), escaped.end(), kFieldSeparator, ' ');
    return escaped;
}

// Takes both kinds of slash: "C:\Tools\a.exe" gives "a.exe". A name without a slash comes back
// whole, and a path ending in one gives an empty name.
std::string LeafOf(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Reads the behaviour file into a map by upper-case file name. Unknown keys and numbers that
// do not parse are ignored.
std::map<std::string, ProgramBehaviour> ReadBehaviours() {
    std::map<std::string, ProgramBehaviour> behaviours;
    std::string text;
    StateFile::Load(Folder() / kBehaviourFile, &text);
    std::istringstream in(text);
    std::string line;
    // Points into the map, whose elements keep their address while others are added. It is null
    // before the first section header, and keys met then are skipped.
    ProgramBehaviour* current = nullptr;
    while (std::getline(in, line)) {
        line = TrimBlanks(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // "[Setup.exe]" has its bracket at 10, so 9 characters are taken and stored as
            // "SETUP.EXE". A header without a closing bracket resets the pointer, so that the keys
            // below it do not go to the section before. A repeated section continues the same
            // entry.
            current = close == std::string::npos
                          ? nullptr
                          : &behaviours[AsciiUpper(TrimBlanks(line.substr(1, close - 1)))];
            continue;
        }
        const size_t equals = line.find('=');
        if (current == nullptr || equals == std::string::npos) {
            continue;
        }
        const std::string key = TrimBlanks(line.substr(0, equals));
        const std::string text = TrimBlanks(line.substr(equals + 1));
        char* end = nullptr;
        // The end pointer must reach the terminating NUL, so "12x" is refused as a whole. "-1"
        // wraps to the largest 64-bit value and falls to the range check, while 4294967295 is
        // still accepted.
        const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || number > 0xFFFFFFFFull) {
            continue;
        }
        const auto value = static_cast<uint32_t>(number);
        if (EqualIgnoringCase(key, "ExitCode")) {
            current->hasExitCode = true;
            current->exitCode = value;
        } else if (EqualIgnoringCase(key, "DurationMs")) {
            current->durationMs = value;
        } else if (EqualIgnoringCase(key, "StartError")) {
            current->startError = value;
        }
    }
    return behaviours;
}

// Appends the start to the record file: 0, or the code of a failed save (the file unchanged).
uint32_t AppendRecord(const ProcessRecord& record) {
    std::error_code error;
    fs::create_directories(Folder(), error);
    // Held from the load to the save: two processes appending at once would otherwise both start
    // from the same text, and one record would be lost.
    FolderLock lock(Folder() / kLockFile);
    if (!lock.Ok()) {
        return kErrorInternalError;
    }
    std::string text;
    // Stopping here keeps the save below from replacing the earlier records with the new line
    // alone.
    if (!StateFile::Load(Folder() / kRecordFile, &text)) {
        return kErrorInternalError;
    }
    std::ostringstream line;
    // Six fields in a fixed order, which GetProcessRecords relies on; a line with another count is
    // skipped there. The numbers need no escaping.
    line << Escape(record.program) << kFieldSeparator << Escape(record.commandLine)
         << kFieldSeparator << Escape(record.currentDirectory) << kFieldSeparator
         << record.showWindow << kFieldSeparator << record.creationFlags << kFieldSeparator
         << record.tokenLevel << '\n';
    return StateFile::Save(Folder() / kRecordFile, text + line.str());
}

// The first token of a command line as CreateProcess takes the program: in double quotes, or
// up to the first blank or tab.
std::string ProgramToken(std::string_view commandLine) {
    // "\"C:\\My App\\a.exe\" /s" gives the path with its blank, while without the quotes the token
    // stops at "C:\My". An unclosed quote takes the rest of the line, and a line of blanks gives
    // an empty token, which FindProgram reports as not found.
    size_t at = commandLine.find_first_not_of(" \t");
    if (at == std::string_view::npos) {
        return {};
    }
    if (commandLine[at] == '"') {
        const size_t close = commandLine.find('"', at + 1);
        return std::string(commandLine.substr(
            at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1));
    }
    const size_t end = commandLine.find_first_of(" \t", at);
    return std::string(commandLine.substr(at, end == std::string_view::npos ? end : end - at));
}

bool IsFile(const std::string& windowsPath) {
    const uint32_t attributes = GetFileAttributes(windowsPath);
    return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) == 0;
}

// The full Windows path of the program file; empty with the last error set when there is none.
std::string FindProgram(const std::string& program) {
    if (program.empty()) {
        SetLastError(kErrorFileNotFound);
        return {};
    }
    // A name with a slash or a colon is a path: it is resolved once, with no folder search and no
    // ".exe" added.
    if (program.find_first_of("\\/:") != std::string::npos) {
        const std::string full = GetFullPathName(program);
        const uint32_t attributes = GetFileAttributes(full);
        if (attributes == kInvalidFileAttributes) {
            return {};  // 2 or 3, as GetFileAttributes set it
        }
        if ((attributes & kFileAttributeDirectory) != 0) {
            SetLastError(kErrorAccessDenied);
            return {};
        }
        return full;
    }
    // Any dot in the name counts as an extension, so "tool.v2" is looked for as it stands.
    const bool hasExtension = program.find('.') != std::string::npos;
    const std::string module = GetModuleFileName();
    const size_t slash = module.find_last_of('\\');
    // The order decides which of several programs of the same name runs: the caller's own folder
    // first, then the current, system and Windows folders. A module path without a backslash gives
    // an empty first folder, which is skipped.
    for (const std::string& folder :
         {slash == std::string::npos ? std::string() : module.substr(0, slash),
          GetCurrentDirectory(), GetSystemDirectory(), GetWindowsDirectory()}) {
        if (folder.empty()) {
            continue;
        }
        // Both names are tried in one folder before the next: for "setup", a plain "setup" in the
        // first folder wins over "setup.exe" in the second.
        for (const std::string& name : hasExtension
                                           ? std::vector<std::string>{program}
                                           : std::vector<std::string>{program + ".exe", program}) {
            const std::string candidate = folder + "\\" + name;
            if (IsFile(candidate)) {
                return GetFullPathName(candidate);
            }
        }
    }
    SetLastError(kErrorFileNotFound);
    return {};
}

enum class ProgramKind { kElf, kScript, kStandIn, kOther };

ProgramKind KindOf(const std::string& hostPath, std::string* standInName,
                   std::vector<std::string>* interpreter) {
    if (IsStandInFile(hostPath, standInName)) {
        return ProgramKind::kStandIn;
    }
    std::ifstream file(hostPath, std::ios::binary);
    std::string first;
    std::getline(file, first);
    // The literal is split because E is a hexadecimal digit: written in one piece, the escape
    // would run on into the letter.
    if (first.size() >= 4 && first.compare(0, 4,
                                           "\x7f"
                                           "ELF") == 0) {
        return ProgramKind::kElf;
    }
    if (first.size() > 2 && first.compare(0, 2, "#!") == 0) {
        // "#!/bin/sh -e": the interpreter and at most one argument, as the host kernel takes them.
        const std::string rest = TrimBlanks(std::string_view(first).substr(2));
        const size_t blank = rest.find_first_of(" \t");
        if (rest.empty()) {
            return ProgramKind::kOther;
        }
        // Without a blank the position is npos, and the substring is the whole rest.
        // "#!/usr/bin/env python -u" gives two items, "/usr/bin/env" and "python -u": what follows
        // the first blank stays one argument.
        interpreter->push_back(rest.substr(0, blank));
        if (blank != std::string::npos) {
            const std::string argument = TrimBlanks(std::string_view(rest).substr(blank));
            if (!argument.empty()) {
                interpreter->push_back(argument);
            }
        }
        return ProgramKind::kScript;
    }
    return ProgramKind::kOther;
}

// Starts a host program with VANTREL_MACHINE naming the machine folder, without the caller's
// VANTREL_PROGRAM and, when account is not empty, VANTREL_ACCOUNT naming the account it runs as
// (otherwise the caller's, inherited); 0 and the child's pid, or the Windows code of the failure.
uint32_t SpawnHost(const std::vector<std::string>& argv, const std::string& hostDirectory,
                   const fs::path& machineRoot, std::string_view account, pid_t* pid) {
    // The pointers refer to the strings of argv, which must stay unchanged until posix_spawn
    // returns. Its signature wants non-const characters, hence the cast.
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> environment;
    // Inherited values of the variables set below are left out, since with two entries of one name
    // a lookup usually finds the first, which would be the caller's.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // The program is not the caller: it does not take over the caller's program path.
        if (std::strncmp(*variable, "VANTREL_MACHINE=", 16) != 0 &&
            std::strncmp(*variable, "VANTREL_PROGRAM=", 16) != 0 &&
            (account.empty() || std::strncmp(*variable, "VANTREL_ACCOUNT=", 16) != 0)) {
            environment.emplace_back(*variable);
        }
    }
    environment.push_back("VANTREL_MACHINE=" + machineRoot.string());
    if (!account.empty()) {
        environment.push_back("VANTREL_ACCOUNT=" + std::string(account));
    }
    // Built only after the last string was added: growing the environment vector moves its strings
    // and would leave these pointers dangling.
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads an immediate end of file on standard input instead of taking input meant for
    // the caller.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The change of folder happens in the child alone; the caller's working folder, shared by its
    // threads, stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, hostDirectory.c_str());
    const int result =
        posix_spawn(pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error code directly, so the result is examined and not errno.
    if (result == 0) {
        return kErrorSuccess;
    }
    if (result == ENOEXEC) {
        return kErrorBadExeFormat;
    }
    return ErrorFromErrno(result);
}

// Callers test the result for null and report an invalid handle. The returned copy keeps the entry
// alive even if another thread closes the handle meanwhile.
EntryPtr Find(ProcessHandle handle) {
    EntryPtr entry;
    Handles().Get(handle, &entry);
    return entry;
}

// Waits in real time, up to the milliseconds, for a host program to end; true when it has.
bool WaitReally(ProcessEntry& entry, uint64_t milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The pauses run 1, 2, 4, 8 and then 10 ms, so short programs are noticed quickly and long
    // ones cost little. The mutex is released before each pause, and the program is checked at
    // least once even with no time left.
    uint32_t pause = 1;
    for (;;) {
        {
            std::lock_guard lock(State().mutex);
            Refresh(entry);
            if (entry.programEnded) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        pause = std::min(pause * 2, kPollMs);
    }
}

}  // namespace

namespace detail {

bool CreateProcessWithLevel(uint32_t tokenLevel, std::string_view applicationName,
                            std::string_view commandLine, uint32_t creationFlags,
                            std::string_view currentDirectory, const StartupInfo& startup,
                            ProcessInformation* info) {
    // One of the two names is enough: the command line can supply the program, and the application
    // name can supply the command line.
    if (info == nullptr || (applicationName.empty() && commandLine.empty())) {
        return Fail(kErrorInvalidParameter);
    }
    // The folder is checked before the program is searched, so when both are wrong the caller gets
    // the folder's error.
    const std::string directory =
        currentDirectory.empty() ? GetCurrentDirectory() : GetFullPathName(currentDirectory);
    const uint32_t directoryAttributes = GetFileAttributes(directory);
    if (directoryAttributes == kInvalidFileAttributes ||
        (directoryAttributes & kFileAttributeDirectory) == 0) {
        return Fail(kErrorDirectory);
    }
    const std::string program = FindProgram(applicationName.empty() ? ProgramToken(commandLine)
                                                                    : std::string(applicationName));
    if (program.empty()) {
        return false;
    }
    // A configured start error applies only to a program that was found, and it is returned before
    // anything is recorded or run.
    const ProgramBehaviour behaviour = GetProgramBehaviour(LeafOf(program));
    if (behaviour.startError != 0) {
        return Fail(behaviour.startError);
    }
    const std::string hostProgram = HostPath(program);
    std::string standInName;
    std::vector<std::string> argv;
    const ProgramKind kind = KindOf(hostProgram, &standInName, &argv);
    if (kind == ProgramKind::kOther) {
        return Fail(kErrorBadExeFormat);
    }
    // The quotes keep a program path with blanks in one piece when the line is split into
    // arguments further down.
    const std::string line = commandLine.empty() ? "\"" + program + "\"" : std::string(commandLine);

    const ProcessRecord record{
        program,
        line,
        directory,
        static_cast<uint16_t>((startup.flags & kStartfUseShowWindow) != 0 ? startup.showWindow : 0),
        creationFlags,
        tokenLevel};
    // Written before the program runs, so a program that looks at the records already finds its
    // own start. If the record cannot be saved, nothing is started.
    if (const uint32_t error = AppendRecord(record); error != kErrorSuccess) {
        return Fail(error);
    }
    auto entry = std::make_shared<ProcessEntry>();
    entry->durationMs = behaviour.durationMs;
    if (kind == ProgramKind::kStandIn) {
        entry->startTick = Clock::TickCount();
        StandInCall call{standInName,       line,         directory, tokenLevel,
                         record.showWindow, creationFlags};
        const uint32_t answer = RunStandIn(call);
        entry->exitCode = behaviour.hasExitCode ? behaviour.exitCode : answer;
        entry->programEnded = true;
        entry->endTick = std::max(Clock::TickCount(), entry->startTick + entry->durationMs);
    } else {
        // A script runs through the interpreter its first line names (already in argv).
        argv.push_back(hostProgram);
        // The first item is skipped because the host path takes its place. For "run.sh /q" with
        // the first line "#!/bin/sh -e", the list is /bin/sh, -e, the script's host path, /q.
        std::vector<std::string> arguments = CommandLineToArgv(line);
        for (size_t i = 1; i < arguments.size(); ++i) {
            argv.push_back(arguments[i]);
        }
        pid_t pid = -1;
        const uint32_t error =
            SpawnHost(argv, HostPath(directory), Machine::Local().Root(), {}, &pid);
        if (error != kErrorSuccess) {
            return Fail(error);
        }
        entry->pid = pid;
        entry->startTick = Clock::TickCount();
    }
    {
        ProcessState& state = State();
        std::lock_guard lock(state.mutex);
        ReapOrphans(state);
        entry->id = state.nextId;
        state.nextId += 4;
    }
    // The callback holds the entry weakly: a strong reference would keep the count above one in
    // CloseProcessHandle, which then would never pass a running child to the orphans. With all
    // handles closed it answers false. It locks the state's mutex, which is not recursive, so it
    // must not be called with that mutex held.
    detail::AddStartedProgram(
        entry->id, LeafOf(program), program, [weak = std::weak_ptr<ProcessEntry>(entry)] {
            const EntryPtr running = weak.lock();
            if (!running) {
                return false;
            }
            std::lock_guard lock(State().mutex);
            Refresh(*running);
            return !running->programEnded || Clock::TickCount() < running->endTick;
        });
    // Two handles to one entry, each to be closed on its own; the entry lasts until both are gone.
    info->process = Handles().Add(entry);
    info->thread = Handles().Add(entry);
    info->processId = entry->id;
    info->threadId = entry->id + 1;
    SetLastError(kErrorSuccess);
    return true;
}

}  // namespace detail

namespace detail {

// Starts a service's program in the background. Unlike CreateProcessWithLevel it writes no record,
// gives out no handle and adds nothing to the process list; only the pid is kept, for reaping.
bool StartServiceProgram(const Machine& machine, std::string_view imagePath) {
    const std::vector<std::string> arguments = CommandLineToArgv(imagePath);
    if (arguments.empty()) {
        return false;
    }
    // A path of that machine: the local one resolves it itself, another through its admin share.
    auto hostPathOn = [&](const std::string& path) -> std::string {
        if (&machine == &Machine::Local()) {
            return HostPath(path);
        }
        // Only a full path with a drive can be turned into a share path. On a machine whose root
        // folder is called BOX, "C:\Svc\a.exe" becomes "\\BOX\C$\Svc\a.exe"; other forms give an
        // empty path, which makes the start fail.
        if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) {
            return {};
        }
        return HostPath("\\\\" + machine.Root().filename().string() + "\\" + path[0] + "$" +
                        path.substr(2));
    };
    const std::string hostProgram = hostPathOn(arguments[0]);
    std::error_code error;
    if (hostProgram.empty() || !fs::is_regular_file(hostProgram, error)) {
        return false;
    }
    std::string standInName;
    std::vector<std::string> argv;
    const ProgramKind kind = KindOf(hostProgram, &standInName, &argv);
    if (kind != ProgramKind::kElf && kind != ProgramKind::kScript) {
        return false;
    }
    argv.push_back(hostProgram);
    argv.insert(argv.end(), arguments.begin() + 1, arguments.end());
    // Services start in the system folder.
    std::string directory = hostPathOn("C:\\Windows\\System32");
    // Without a system folder the program starts in the machine's root, so a sparse machine folder
    // does not prevent the start.
    if (directory.empty() || !fs::is_directory(directory, error)) {
        directory = machine.Root().string();
    }
    pid_t pid = -1;
    // The root passed is that of the service's machine, not the caller's, so the program works on
    // the machine it belongs to.
    if (SpawnHost(argv, directory, machine.Root(), "SYSTEM", &pid) != kErrorSuccess) {
        return false;
    }
    ProcessState& state = State();
    std::lock_guard lock(state.mutex);
    ReapOrphans(state);
    // Kept apart from the orphans so that WaitForServicePrograms can tell when these have ended.
    state.servicePrograms.push_back(pid);
    return true;
}

}  // namespace detail

// Measures real time rather than the platform clock, since these are real host programs. The list
// is checked before the deadline, so 0 ms is a single check, and with no programs the answer is
// true at once.
bool WaitForServicePrograms(uint32_t milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        {
            ProcessState& state = State();
            std::lock_guard lock(state.mutex);
            ReapEnded(state.servicePrograms);
            if (state.servicePrograms.empty()) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

bool CreateProcess(std::string_view applicationName, std::string_view commandLine,
                   uint32_t creationFlags, std::string_view currentDirectory,
                   const StartupInfo& startup, ProcessInformation* info) {
    return detail::CreateProcessWithLevel(0, applicationName, commandLine, creationFlags,
                                          currentDirectory, startup, info);
}

bool CreateProcessAsUser(TokenHandle token, std::string_view applicationName,
                         std::string_view commandLine, uint32_t creationFlags,
                         std::string_view currentDirectory, const StartupInfo& startup,
                         ProcessInformation* info) {
    // When the token gives no level nothing is started, and no further error code is set here.
    uint32_t level = 0;
    if (!GetTokenLevel(token, &level)) {
        return false;
    }
    return detail::CreateProcessWithLevel(level, applicationName, commandLine, creationFlags,
                                          currentDirectory, startup, info);
}

uint32_t WaitForProcess(ProcessHandle handle, uint32_t milliseconds) {
    const std::shared_ptr<ProcessEntry> entry = Find(handle);
    if (!entry) {
        SetLastError(kErrorInvalidHandle);
        return kWaitFailed;
    }
    const uint64_t start = Clock::TickCount();
    for (;;) {
        // The fields are copied out under the mutex so that the waiting below happens without it,
        // leaving other threads free to query or start processes.
        bool programEnded = false;
        uint64_t endTick = 0;
        {
            std::lock_guard lock(State().mutex);
            Refresh(*entry);
            programEnded = entry->programEnded;
            endTick = entry->endTick;
        }
        const uint64_t now = Clock::TickCount();
        // Tested before the timeout, so a process that has ended is reported as such even when the
        // time is up as well. A timeout of 0 makes one check and returns.
        if (programEnded && now >= endTick) {
            return kWaitObject0;
        }
        const uint64_t elapsed = now - start;
        if (milliseconds != kInfinite && elapsed >= milliseconds) {
            return kWaitTimeout;
        }
        const uint64_t remaining = milliseconds == kInfinite ? UINT64_MAX : milliseconds - elapsed;
        if (programEnded) {
            // The end tick still lies ahead here, or the test above would have returned, so the
            // difference cannot wrap. With 300 ms allowed and 500 left to the end, it sleeps 300
            // and the next pass reports the timeout.
            Clock::Sleep(static_cast<uint32_t>(std::min<uint64_t>(remaining, endTick - now)));
        } else if (Clock::IsManual()) {
            // The clock stands still while the host program really runs.
            if (!WaitReally(*entry, remaining) && milliseconds != kInfinite) {
                // Real waiting has used up no clock time, so the rest is spent on the clock; the
                // next pass then sees the elapsed time reach the limit.
                Clock::Sleep(static_cast<uint32_t>(remaining));
            }
        } else {
            // The end of a host program does not wake the clock's sleep, so it is looked for again
            // after at most 10 ms.
            Clock::Sleep(static_cast<uint32_t>(std::min<uint64_t>(remaining, kPollMs)));
        }
    }
}

bool GetExitCodeProcess(ProcessHandle handle, uint32_t* exitCode) {
    const EntryPtr found = Find(handle);
    if (!found) {
        return Fail(kErrorInvalidHandle);
    }
    std::lock_guard lock(State().mutex);
    ProcessEntry& entry = *found;
    // Both conditions must hold for the real code to show. A program that exits with 3 at tick
    // 1100 but lasts until 1500 still reads as active at 1200 and gives 3 from 1500 on. The output
    // pointer must not be null.
    Refresh(entry);
    *exitCode =
        entry.programEnded && Clock::TickCount() >= entry.endTick ? entry.exitCode : kStillActive;
    return true;
}

bool CloseProcessHandle(ProcessHandle handle) {
    EntryPtr entry;
    // Taking removes the table's reference, so the local one is the last unless the process's
    // other handle is still open.
    if (!Handles().Take(handle, &entry)) {
        return Fail(kErrorInvalidHandle);
    }
    ProcessState& state = State();
    std::lock_guard lock(state.mutex);
    // The last handle: a child still running is reaped later.
    if (entry.use_count() == 1 && !entry->programEnded) {
        Refresh(*entry);
        if (!entry->programEnded) {
            state.orphans.push_back(entry->pid);
        }
    }
    return true;
}

// Splits a line by the rules of Microsoft's C runtime: the program first, with its own simpler
// rule, then arguments in which quotes protect blanks and backslashes matter only before a quote.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine) {
    std::vector<std::string> args;
    size_t at = commandLine.find_first_not_of(" \t");
    if (at == std::string_view::npos) {
        return args;
    }
    // The program: quoted or up to the first blank, backslashes literal.
    if (commandLine[at] == '"') {
        const size_t close = commandLine.find('"', at + 1);
        args.emplace_back(commandLine.substr(
            at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1));
        // Goes on right behind the closing quote, so text that follows it without a blank becomes
        // the next argument: "\"a\"b" gives a and b.
        at = close == std::string_view::npos ? commandLine.size() : close + 1;
    } else {
        const size_t end = std::min(commandLine.find_first_of(" \t", at), commandLine.size());
        args.emplace_back(commandLine.substr(at, end - at));
        at = end;
    }
    for (;;) {
        at = commandLine.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) {
            return args;
        }
        std::string arg;
        bool quoted = false;
        // Collects one argument up to a blank outside quotes. Quotes may open and close in the
        // middle of it, an unclosed one runs to the end of the line, and a lone pair of quotes
        // gives an empty argument.
        while (at < commandLine.size()) {
            const char c = commandLine[at];
            if (!quoted && (c == ' ' || c == '\t')) {
                break;
            }
            if (c == '\\') {
                size_t count = 0;
                while (at < commandLine.size() && commandLine[at] == '\\') {
                    ++count;
                    ++at;
                }
                // Before a quote, two backslashes stand for one. With 2 of them one is added and
                // the quote is left for the next pass, which opens or closes quoting; with 3, one
                // is added and the quote is taken as a character. Elsewhere, as in "C:\dir\a",
                // they stay as written.
                if (at < commandLine.size() && commandLine[at] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++at;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes a doubled quote is one quote character and quoting goes on: "\"say
                // \"\"hi\"\"\"" gives say "hi".
                if (quoted && at + 1 < commandLine.size() && commandLine[at + 1] == '"') {
                    arg += '"';
                    at += 2;
                    continue;
                }
                quoted = !quoted;
                ++at;
                continue;
            }
            arg += c;
            ++at;
        }
        args.push_back(std::move(arg));
    }
}

bool SetProgramBehaviour(std::string_view fileName, const ProgramBehaviour& behaviour) {
    std::error_code error;
    fs::create_directories(Folder(), error);
    FolderLock lock(Folder() / kLockFile);
    if (!lock.Ok()) {
        return Fail(kErrorInternalError);
    }
    // The whole file is read and rewritten, so the lock above must cover both steps. Only what the
    // map holds survives: comments and unknown keys in the file are dropped.
    std::map<std::string, ProgramBehaviour> behaviours = ReadBehaviours();
    behaviours[AsciiUpper(fileName)] = behaviour;
    std::ostringstream out;
    for (const auto& [name, value] : behaviours) {
        out << '[' << name << "]\n";
        // The key is left out when no exit code was set, because reading it back, even as 0, would
        // turn the override on.
        if (value.hasExitCode) {
            out << "ExitCode=" << value.exitCode << '\n';
        }
        out << "DurationMs=" << value.durationMs << '\n'
            << "StartError=" << value.startError << '\n';
    }
    const uint32_t saved = StateFile::Save(Folder() / kBehaviourFile, out.str());
    // Fail sets the last error and returns false, so the expression is true only after a
    // successful save.
    return saved == kErrorSuccess || Fail(saved);
}

// Takes a bare file name, matched ignoring case. The file is read anew each time, so a change made
// by another process applies to the next start. An unlisted program gets the default behaviour.
ProgramBehaviour GetProgramBehaviour(std::string_view fileName) {
    const std::map<std::string, ProgramBehaviour> behaviours = ReadBehaviours();
    auto found = behaviours.find(AsciiUpper(fileName));
    return found == behaviours.end() ? ProgramBehaviour() : found->second;
}

std::vector<ProcessRecord> GetProcessRecords() {
    std::vector<ProcessRecord> records;
    std::string text;
    {
        // The lock is needed only while the text is read; the parsing below works on a private
        // copy.
        FolderLock lock(Folder() / kLockFile);
        StateFile::Load(Folder() / kRecordFile, &text);
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        size_t at = 0;
        // Splits at each separator and keeps empty fields, so five separators always give six
        // fields, even with an empty value between them.
        for (;;) {
            const size_t end = line.find(kFieldSeparator, at);
            fields.push_back(line.substr(at, end == std::string::npos ? end : end - at));
            if (end == std::string::npos) {
                break;
            }
            at = end + 1;
        }
        // A damaged or partial line is passed over without losing the records around it.
        if (fields.size() != 6) {
            continue;
        }
        ProcessRecord record;
        record.program = fields[0];
        record.commandLine = fields[1];
        record.currentDirectory = fields[2];
        record.showWindow = static_cast<uint16_t>(std::strtoul(fields[3].c_str(), nullptr, 10));
        record.creationFlags = static_cast<uint32_t>(std::strtoul(fields[4].c_str(), nullptr, 10));
        record.tokenLevel = static_cast<uint32_t>(std::strtoul(fields[5].c_str(), nullptr, 10));
        records.push_back(std::move(record));
    }
    return records;
}

// Clears only what this process keeps in memory. The record and behaviour files stay as they are,
// and the id counter goes on, so ids are not given out twice.
void ResetProcessesForTests() {
    ProcessState& state = State();
    std::lock_guard lock(state.mutex);
    Handles().ForEach([&](EntryPtr& entry) {
        if (!entry->programEnded && entry->pid > 0) {
            state.orphans.push_back(entry->pid);
            entry->programEnded = true;
        }
    });
    Handles().Clear();
    // Service programs become ordinary orphans, so a later WaitForServicePrograms does not wait
    // for those of an earlier test.
    state.orphans.insert(state.orphans.end(), state.servicePrograms.begin(),
                         state.servicePrograms.end());
    state.servicePrograms.clear();
    // Reaps only what has already ended; the rest are looked at again on later starts.
    ReapOrphans(state);
}

}  // namespace platform
