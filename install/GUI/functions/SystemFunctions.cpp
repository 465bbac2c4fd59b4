#include "functions/SystemFunctions.h"

#include <wx/defs.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "actions/Launcher.h"
#include "core/FileOp.h"
#include "core/Mutex.h"
#include "core/PathObject.h"
#include "core/ServiceControl.h"
#include "core/WindowOP.h"
#include "core/WindowsUtilities.h"
#include "framework/base/MessageDialog.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/AsciiText.h"
#include "platform/Environment.h"
#include "platform/FileIo.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "printing/Device.h"
#include "remote/NetComputer.h"

namespace scriptfunctions {

namespace {

// ---- Services ----

// The service manager's access of the query: enumerate services, query the lock status, change
// the boot configuration.
constexpr uint32_t kServiceQueryManagerAccess = 0x34;
// Windows' rules for a service name: not empty, at most 256 characters, no slash or backslash.
constexpr size_t kMaxServiceNameLength = 256;

bool CanNameAService(const CStdStr& name) {
    return !name.empty() && name.size() <= kMaxServiceNameLength &&
           name.find_first_of("/\\") == CStdStr::npos;
}

// ---- Mutexes ----

// How long "locked" and "unlocked" try to take the mutex.
constexpr uint32_t kMutexWaitMs = 500;
// Windows' longest object name (MAX_PATH); a backslash only ends a name-space prefix, which the
// Mutex adds itself.
constexpr size_t kMaxObjectNameLength = 260;

bool CanNameAMutex(const CStdStr& name) {
    return !name.empty() && name.size() <= kMaxObjectNameLength && name.find('\\') == CStdStr::npos;
}

enum class MutexState { kLocked, kUnlocked, kExists, kUnknown };

MutexState MutexStateOf(const CStdStr& word) {
    if (platform::EqualIgnoringCase(word, "locked")) {
        return MutexState::kLocked;
    }
    if (platform::EqualIgnoringCase(word, "unlocked")) {
        return MutexState::kUnlocked;
    }
    if (platform::EqualIgnoringCase(word, "exists")) {
        return MutexState::kExists;
    }
    return MutexState::kUnknown;
}

// ---- Remote computers ----

// The value last stored for the control of the name; empty when no control bears it (the
// registry gets no entry for the name).
CStdStr StoredText(const CStdStr& controlName) {
    const int id = WindowRegistry::GetId(controlName);
    return id < 0 ? CStdStr() : WindowRegistry::GetText(id);
}

// ---- Programs ----

constexpr int kFileMissing = static_cast<int>(platform::kErrorFileNotFound);
constexpr int kParametersRefused = static_cast<int>(platform::kErrorInvalidParameter);
// The result of a file that the shell could not open.
constexpr int kShellFailed = -1;
// The shell's answers from this value up mean the file was opened.
constexpr int kShellOpened = 32;
// The longest short path the "openas" offer takes, its NUL included (MAX_PATH).
constexpr size_t kShortPathBuffer = 260;
// The show value of a program started without waiting: the launcher's default, shown without
// being activated.
constexpr uint16_t kShowDefault = 0;
// The call that asks for the error box, and where its title and text are.
constexpr size_t kCountWithErrorBox = 7;
constexpr size_t kErrorBoxTitle = 5;
constexpr size_t kErrorBoxText = 6;

// Opens the file through the shell; the result of RunProgram's mode "shell".
int OpenThroughShell(const FunctionCall& call, const CStdStr& program, const CStdStr& commandLine) {
    const int answer = platform::ShellExecute(0, "open", program, "", "", platform::kSwShowNormal);
    call.Log(kLogError, "RunProgramShell: Real Error code '%d' was returned by <%s>", answer,
             commandLine);
    if (answer == platform::kSeErrNoAssoc) {
        // No program for the file type: let the user choose one. What the user does is not
        // looked at.
        const std::string shortPath = platform::GetShortPathName(program);
        if (!shortPath.empty() && shortPath.size() < kShortPathBuffer) {
            platform::ShellExecuteInfo info;
            info.mask = platform::kSeeMaskNoAsync;
            info.verb = "openas";
            info.file = shortPath;
            info.show = platform::kSwShowNormal;
            platform::ShellExecuteEx(&info);
        }
    }
    return answer < kShellOpened ? kShellFailed : kSuccess;
}

// Starts the program by the mode; 0 or the launcher's Windows error.
int Launch(const CStdStr& mode, const CStdStr& commandLine) {
    if (platform::EqualIgnoringCase(mode, "wait")) {
        uint32_t exitCode = 0;
        return static_cast<int>(Launcher::SpawnAndWait(
            commandLine.c_str(), true, exitCode, true, platform::kNullTokenHandle,
            platform::kSwShowNa, Launcher::kActionCreationFlags, true));
    }
    return static_cast<int>(Launcher::Spawn(commandLine.c_str(), true, platform::kNullTokenHandle,
                                            kShowDefault, Launcher::kActionCreationFlags));
}

// The result of RunProgram before the error box.
int StartProgram(const FunctionCall& call) {
    const CStdStr& program = call.Arg(0);
    const CStdStr full = program.empty() ? program : CStdStr(platform::GetFullPathName(program));
    if (!FileOp::FileExists(PathObject(full))) {
        call.Log(kLogError, "Invalid Command Path '%s'", full);
        return kFileMissing;
    }
    const CStdStr mode = call.Count() >= 2 ? call.Arg(1) : CStdStr("noWait");
    const CStdStr& parameters = call.Arg(2);
    CStdStr commandLine = "\"" + full + "\"";
    if (!parameters.empty()) {
        commandLine += " " + parameters;
    }
    int code = kSuccess;
    if (platform::EqualIgnoringCase(mode, "shell")) {
        code = OpenThroughShell(call, full, commandLine);
    } else if (!Launcher::AcceptsParameters(full, parameters)) {
        // NOTE: the command interpreter would run what follows "&" and the like in a batch
        // file's parameters, quoted or not; the launcher's check has logged the refusal.
        return kParametersRefused;
    } else {
        code = Launch(mode, commandLine);
    }
    if (code != kSuccess) {
        call.Log(kLogError, "Error code '%d' was returned when running the program <%s>.", code,
                 commandLine);
    }
    return code;
}

}  // namespace

int IsProcessActive(FunctionCall& call) {
    const CStdStr& program = call.Arg(0);
    const std::vector<CStdStr> titles = WindowOP::GetAllWindowsVisible(program);
    if (call.Count() == 1) {
        if (!titles.empty()) {
            return kSuccess;
        }
        call.Log(kLogInfo, "Process <%s> wasn't found in the task list.", program);
        return kFailure;
    }
    const CStdStr& title = call.Arg(1);
    if (std::any_of(titles.begin(), titles.end(), [&](const CStdStr& shown) {
            return platform::EqualIgnoringCase(shown, title);
        })) {
        return kSuccess;
    }
    call.Log(kLogInfo, "Process <%s> with name of <%s> wasn't found in the task list.", program,
             title);
    return kFailure;
}

int IsServiceRunning(FunctionCall& call) {
    const CStdStr& name = call.Arg(0);
    if (CanNameAService(name) && ServiceControl(name, "", kServiceQueryManagerAccess).isRunning()) {
        return kSuccess;
    }
    call.Log(kLogInfo, "Service <%s> isn't running atm.", name);
    return kFailure;
}

int CheckMutex(FunctionCall& call) {
    const CStdStr& name = call.Arg(0);
    const MutexState wanted = MutexStateOf(call.Arg(1));
    if (wanted == MutexState::kUnknown) {
        call.Log(kLogError, "Mutex status parameter must be either locked/unlocked/exists.");
        return kFailure;
    }
    if (!CanNameAMutex(name)) {
        call.Log(kLogError, "Mutex name <%s> is not valid.", name);
        return kFailure;
    }
    // Made without taking it, or opened; its destructor releases what the wait took and closes
    // the handle, so a mutex made here is gone again unless someone else opened it meanwhile.
    Mutex mutex(name);
    switch (wanted) {
        case MutexState::kLocked:
            return mutex.Wait(kMutexWaitMs) ? kFailure : kSuccess;
        case MutexState::kUnlocked:
            return mutex.Wait(kMutexWaitMs) ? kSuccess : kFailure;
        case MutexState::kExists:
        case MutexState::kUnknown:
            break;
    }
    return mutex.AlreadyExisted() ? kSuccess : kFailure;
}

int ValidateComputer(FunctionCall& call) {
    const CStdStr computerName = StoredText(call.Arg(0));
    const CStdStr userName = StoredText(call.Arg(1));
    NetComputer computer(computerName, userName, StoredText(call.Arg(2)));
    if (computer.TestConnection()) {
        call.Log(kLogInfo, "Computer did validate");
        return kSuccess;
    }
    call.Log(kLogError, "ERROR - Computer %s did not validate with user name %s", computerName,
             userName);
    return static_cast<int>(platform::kErrorLogonFailure);
}

int IsAdmin(FunctionCall& call) {
    if (IsAdministrator()) {
        call.Log(kLogInfo, "User has administrator rights");
        return kSuccess;
    }
    call.Log(kLogInfo, "User does not have administrator rights.");
    return kFailure;
}

int IsDeviceConnected(FunctionCall& call) {
    const unsigned number = static_cast<unsigned>(std::max(call.Number(0), 0));
    if (Device().IsListedDeviceConnected(number)) {
        call.Log(kLogInfo, "The device is connected.");
        return kSuccess;
    }
    call.Log(kLogInfo, "The device is not connected.");
    return kFailure;
}

int RunProgram(FunctionCall& call) {
    const int result = StartProgram(call);
    if (call.Count() == kCountWithErrorBox && result > 0) {
        MessageDialog(nullptr, call.Arg(kErrorBoxText), call.Arg(kErrorBoxTitle), wxICON_ERROR)
            .ShowModal();
    }
    return result;
}

int ReadEnv(FunctionCall& call) {
    const CStdStr& text = call.Arg(0);
    std::string expanded;
    const uint32_t length = platform::ExpandEnvironmentStrings(text, &expanded);
    // The length counts the NUL, which the buffer of kMaxExpandedLength characters must hold too.
    if (length != 0 && length <= platform::kMaxExpandedLength) {
        call.Store(1, CStdStr(expanded));
        return kSuccess;
    }
    call.Store(1, text);
    call.Log(kLogInfo,
             "ReadEnv: a(some)environment-variable string(s) for %s couldn't be retrieved", text);
    return kFailure;
}

}  // namespace scriptfunctions
