/*
 * Records what is to happen at the next start of the machine and plays that start. ExitWindowsEx
 * appends requests to a text file under a lock, and AddPendingFileRename appends to a registry
 * list; the two Get functions read these records without changing them. RebootMachine consumes
 * them: it takes the requests, drops the in-use marks, carries out the file work of the system's
 * family and then the RunOnce commands. Steps that fail do not stop the start but become lines in
 * the report.
 */
#include "platform/Reboot.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/AsciiText.h"
#include "platform/FileInUse.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/StateFile.h"
#include "platform/SystemFolders.h"
#include "platform/Token.h"

namespace platform {

namespace {

constexpr std::string_view kSessionManagerKey =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr std::string_view kPendingValue = "PendingFileRenameOperations";
constexpr std::string_view kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// ParsePending strips this from each path and AddPendingFileRename puts it back, so the rest of
// the code handles plain paths.
constexpr std::string_view kNtPrefix = "\\??\\";
// The requests of ExitWindowsEx: one "<flags> <reason>" line each, in hexadecimal.
constexpr char kShutdownFolder[] = "shutdown";
constexpr char kShutdownRequests[] = "requests";
constexpr char kShutdownLock[] = "lock";
// The flags that end the session for every user, which need the shutdown privilege.
constexpr uint32_t kEwxEndsWindows = kEwxShutdown | kEwxReboot | kEwxPowerOff;

bool IsNineX() {
    return Machine::Local().Profile().platformId == kPlatformWin32Windows;
}

// A path without the prefix, or an empty one, comes back unchanged.
std::string StripNtPrefix(std::string_view path) {
    if (path.substr(0, kNtPrefix.size()) == kNtPrefix) {
        path.remove_prefix(kNtPrefix.size());
    }
    return std::string(path);
}

// The texts of a REG_MULTI_SZ value of rename pairs, read pair by pair: a pair's second text
// may be empty, and an empty first text ends the list.
std::vector<PendingFileRename> ParsePending(const std::string& data) {
    std::vector<PendingFileRename> pending;
    size_t at = 0;
    // Takes the text up to the next NUL and moves past it. Without a closing NUL, the rest of the
    // data is the last text.
    auto next = [&](std::string* text) {
        const size_t end = data.find('\0', at);
        if (end == std::string::npos) {
            *text = data.substr(at);
            at = data.size();
        } else {
            *text = data.substr(at, end - at);
            at = end + 1;
        }
    };
    while (at < data.size()) {
        std::string source;
        std::string destination;
        next(&source);
        // For a single deletion the data is the source followed by three NULs: the first ends the
        // source, the second is the empty destination, and the third is read here as the empty
        // text that ends the list.
        if (source.empty()) {
            break;
        }
        next(&destination);
        PendingFileRename entry;
        entry.source = StripNtPrefix(source);
        if (!destination.empty() && destination[0] == '!') {
            entry.replaceExisting = true;
            destination.erase(0, 1);
        }
        entry.destination = StripNtPrefix(destination);
        pending.push_back(std::move(entry));
    }
    return pending;
}

// Reads a value's bytes; false when it cannot be read.
bool ReadValue(RegKey key, std::string_view name, std::string* data) {
    // The first query, without a buffer, only asks for the size. *data is changed only on success.
    uint32_t size = 0;
    if (QueryRegValue(key, name, nullptr, nullptr, &size) != kErrorSuccess) {
        return false;
    }
    std::string bytes(size, '\0');
    if (QueryRegValue(key, name, nullptr, reinterpret_cast<uint8_t*>(bytes.data()), &size) !=
        kErrorSuccess) {
        return false;
    }
    // The second query sets the size again, so the text is cut to the bytes it reports.
    bytes.resize(size);
    *data = std::move(bytes);
    return true;
}

// Carries out the delayed moves and deletions of a Windows NT start, then removes the value.
void RunPendingRenames(RebootReport* report) {
    RegKey key = kNullRegKey;
    if (OpenRegKey(kHKeyLocalMachine, kSessionManagerKey, kKeyQueryValue | kKeySetValue, &key) !=
        kErrorSuccess) {
        return;
    }
    std::string data;
    if (ReadValue(key, kPendingValue, &data)) {
        // Entries run in list order, so a folder can be removed once earlier entries have deleted
        // its files.
        for (const PendingFileRename& entry : ParsePending(data)) {
            bool done = false;
            if (entry.destination.empty()) {
                // The attributes tell a folder from a file, which need different calls. A source
                // that is not there counts as failed and is reported.
                const uint32_t attributes = GetFileAttributes(entry.source);
                done = attributes != kInvalidFileAttributes &&
                       ((attributes & kFileAttributeDirectory) != 0 ? RemoveDirectory(entry.source)
                                                                    : DeleteFile(entry.source));
            } else {
                done = MoveFileEx(entry.source, entry.destination,
                                  entry.replaceExisting ? kMoveFileReplaceExisting : 0);
            }
            if (!done) {
                report->skipped.push_back(
                    (entry.destination.empty()
                         ? "delete " + entry.source
                         : "move " + entry.source + " to " + entry.destination) +
                    " (error " + std::to_string(GetLastError()) + ")");
            }
        }
        // The value goes even when entries failed: those are reported, not tried again at the next
        // start.
        DeleteRegValue(key, kPendingValue);
    }
    CloseRegKey(key);
}

// Carries out the [Rename] section of WinInit.INI, as a Windows 9x start does, and keeps the
// file as WININIT.BAK.
void RunWinInit(RebootReport* report) {
    const std::string winInit = GetWindowsDirectory() + "\\WinInit.INI";
    std::ifstream in(HostPath(winInit), std::ios::binary);
    if (!in) {
        return;
    }
    std::string line;
    bool inRename = false;
    while (std::getline(in, line)) {
        line = TrimBlanks(line);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            // The whole line is compared, so blanks inside the brackets prevent a match. Any other
            // header ends the section.
            inRename = EqualIgnoringCase(line, "[Rename]");
            continue;
        }
        const size_t equals = line.find('=');
        if (!inRename || equals == std::string::npos) {
            continue;
        }
        // The destination is on the left: "C:\new.dll=C:\old.dll" moves old.dll to new.dll.
        const std::string destination = TrimBlanks(line.substr(0, equals));
        const std::string source = TrimBlanks(line.substr(equals + 1));
        bool done = false;
        if (EqualIgnoringCase(destination, "NUL")) {
            done = DeleteFile(source);
        } else {
            // MoveFile does not replace an existing file, so the destination is cleared first.
            if (GetFileAttributes(destination) != kInvalidFileAttributes) {
                DeleteFile(destination);
            }
            done = MoveFile(source, destination);
        }
        if (!done) {
            report->skipped.push_back("WinInit.INI " + line + " (error " +
                                      std::to_string(GetLastError()) + ")");
        }
    }
    // The file is moved below, which some hosts refuse while it is open.
    in.close();
    const std::string backup = GetWindowsDirectory() + "\\WININIT.BAK";
    // An earlier backup would block the move in the same way as an existing destination above.
    if (GetFileAttributes(backup) != kInvalidFileAttributes) {
        DeleteFile(backup);
    }
    // With the file gone under its old name, the next start does not repeat its lines.
    MoveFile(winInit, backup);
}

// Runs one RunOnce command as the logon does: started as a program (a batch file through the
// command interpreter's stand-in) and waited for. A command that cannot start is reported.
void RunCommand(const std::string& name, const std::string& command, RebootReport* report) {
    StartupInfo startup;
    ProcessInformation info;
    // The program name is left empty, so the program is taken from the command line.
    if (!CreateProcess("", command, 0, GetWindowsDirectory(), startup, &info)) {
        report->skipped.push_back("RunOnce " + name + "=" + command);
        return;
    }
    // Waiting without a limit keeps the commands strictly one after another.
    WaitForProcess(info.process, kInfinite);
    CloseProcessHandle(info.thread);
    CloseProcessHandle(info.process);
}

// Removes the RunOnce values and runs their commands, in the order of the values.
void RunRunOnce(RebootReport* report) {
    RegKey key = kNullRegKey;
    if (OpenRegKey(kHKeyLocalMachine, kRunOnceKey, kKeyQueryValue | kKeySetValue, &key) !=
        kErrorSuccess) {
        return;
    }
    // The values are gathered before any is deleted, because deleting during the enumeration would
    // shift the indexes and skip some.
    std::vector<std::pair<std::string, std::string>> commands;
    for (uint32_t index = 0;; ++index) {
        char name[kMaxKeyNameLength + 1];
        // Going in, this is the room including the NUL; coming out, it is the length without it.
        uint32_t nameSize = sizeof name;
        uint32_t type = 0;
        uint32_t dataSize = 0;
        if (EnumRegValue(key, index, name, &nameSize, &type, nullptr, &dataSize) != kErrorSuccess) {
            break;
        }
        std::string data;
        const std::string valueName(name, nameSize);
        if ((type == kRegSz || type == kRegExpandSz) && ReadValue(key, valueName, &data)) {
            // Registry texts are usually stored with their NUL, which a std::string would keep as
            // part of the command.
            while (!data.empty() && data.back() == '\0') {
                data.pop_back();
            }
            commands.emplace_back(valueName, data);
        } else {
            // A value that is no text, or cannot be read, is still listed so that it is removed
            // with the others.
            commands.emplace_back(valueName, "");
        }
    }
    // Removal comes before the first command runs, so a value that a command adds under RunOnce
    // stays for the next start.
    for (const auto& command : commands) {
        DeleteRegValue(key, command.first);
    }
    CloseRegKey(key);
    for (const auto& [name, command] : commands) {
        RunCommand(name, command, report);
    }
}

std::filesystem::path ShutdownFolder() {
    return Machine::Local().Root() / kShutdownFolder;
}

std::vector<ShutdownRequest> ParseRequests(const std::string& text) {
    std::vector<ShutdownRequest> requests;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        ShutdownRequest request;
        // A line that does not give two hexadecimal numbers is skipped. "00000002 80040002" gives
        // flags 2 and reason 0x80040002.
        if (std::sscanf(line.c_str(), "%x %x", &request.flags, &request.reason) == 2) {
            requests.push_back(request);
        }
    }
    return requests;
}

// Takes the recorded requests away.
std::vector<ShutdownRequest> TakeShutdownRequests() {
    // The lock covers both the load and the removal; otherwise a request recorded between them
    // would be lost.
    FolderLock lock(ShutdownFolder() / kShutdownLock);
    std::string text;
    if (!lock.Ok() || !StateFile::Load(ShutdownFolder() / kShutdownRequests, &text)) {
        return {};
    }
    StateFile::Remove(ShutdownFolder() / kShutdownRequests);
    return ParseRequests(text);
}

}  // namespace

bool ExitWindowsEx(uint32_t flags, uint32_t reason) {
    // The mask is 0x01 | 0x02 | 0x08 = 0x0B. Flags 0x06 (restart, forced) leave 0x02 and need the
    // privilege; a logoff, 0x00, or a forced one, 0x04, leaves 0 and does not.
    if ((flags & kEwxEndsWindows) != 0 && !IsNineX()) {
        Luid shutdown = 0;
        if (!LookupPrivilegeValue("", kSeShutdownName, &shutdown) ||
            !IsProcessPrivilegeEnabled(shutdown)) {
            SetLastError(kErrorPrivilegeNotHeld);
            return false;
        }
    }
    std::error_code error;
    // The lock lies in this folder, so the folder comes first. The error is not looked at, since a
    // folder that could not be made shows up as a failed lock.
    std::filesystem::create_directories(ShutdownFolder(), error);
    FolderLock lock(ShutdownFolder() / kShutdownLock);
    std::string text;
    // Loading, appending and saving happen under one lock, so two programs asking at once do not
    // overwrite each other's line.
    if (!lock.Ok() || !StateFile::Load(ShutdownFolder() / kShutdownRequests, &text)) {
        SetLastError(kErrorInternalError);
        return false;
    }
    // A line takes 8 + 1 + 8 + 1 characters and a NUL, 19 in all.
    char line[32];
    std::snprintf(line, sizeof line, "%08x %08x\n", flags, reason);
    const uint32_t code = StateFile::Save(ShutdownFolder() / kShutdownRequests, text + line);
    if (code != kErrorSuccess) {
        SetLastError(code);
        return false;
    }
    return true;
}

std::vector<ShutdownRequest> GetShutdownRequests() {
    // A shared lock is enough here, as the file is only read and left in place. A failure looks
    // the same as no requests: an empty list.
    FolderLock lock(ShutdownFolder() / kShutdownLock, FolderLock::Mode::kShared, false);
    std::string text;
    if (!lock.Ok() || !StateFile::Load(ShutdownFolder() / kShutdownRequests, &text)) {
        return {};
    }
    return ParseRequests(text);
}

std::vector<PendingFileRename> GetPendingFileRenames() {
    RegKey key = kNullRegKey;
    if (OpenRegKey(kHKeyLocalMachine, kSessionManagerKey, kKeyQueryValue, &key) != kErrorSuccess) {
        return {};
    }
    std::string data;
    const bool read = ReadValue(key, kPendingValue, &data);
    // The key is closed before the result is chosen, so both outcomes release it. A missing value
    // gives an empty list.
    CloseRegKey(key);
    return read ? ParsePending(data) : std::vector<PendingFileRename>();
}

RebootReport RebootMachine() {
    RebootReport report;
    // The order matters. The marks of files in use go before the file work, which they could
    // otherwise hinder, and the RunOnce commands come last, so they find the files already moved
    // or deleted.
    report.requested = TakeShutdownRequests();
    ClearAllFilesInUse();
    if (IsNineX()) {
        RunWinInit(&report);
    } else {
        RunPendingRenames(&report);
    }
    RunRunOnce(&report);
    return report;
}

namespace detail {

bool AddPendingFileRename(const std::string& source, const std::string& destination,
                          bool replaceExisting) {
    RegKey key = kNullRegKey;
    // Creates the key when it is missing, where the readers above just give up.
    uint32_t code = CreateRegKey(kHKeyLocalMachine, kSessionManagerKey, kRegOptionNonVolatile,
                                 kKeyQueryValue | kKeySetValue, nullptr, &key, nullptr);
    if (code != kErrorSuccess) {
        SetLastError(code);
        return false;
    }
    std::string data;
    // The result is not needed: without a value the data stays empty and the list starts with the
    // new pair.
    ReadValue(key, kPendingValue, &data);
    // Drop the closing empty text; the new pair and a new one follow.
    std::string list;
    for (const PendingFileRename& entry : ParsePending(data)) {
        // The NUL is added as a character; as the literal "\0" it would add nothing.
        list += std::string(kNtPrefix) + entry.source + '\0';
        if (!entry.destination.empty()) {
            list += (entry.replaceExisting ? "!" : "") + std::string(kNtPrefix) + entry.destination;
        }
        list += '\0';
    }
    list += std::string(kNtPrefix) + source + '\0';
    if (!destination.empty()) {
        list += (replaceExisting ? "!" : "") + std::string(kNtPrefix) + destination;
    }
    list += '\0';
    // This last NUL is the empty text that ends the list, and the size passed below counts it.
    list += '\0';
    code =
        SetRegValue(key, kPendingValue, kRegMultiSz, reinterpret_cast<const uint8_t*>(list.data()),
                    static_cast<uint32_t>(list.size()));
    // Closed before the error is set, so that closing cannot change the error the caller sees.
    CloseRegKey(key);
    if (code != kErrorSuccess) {
        SetLastError(code);
        return false;
    }
    return true;
}

}  // namespace detail

}  // namespace platform
