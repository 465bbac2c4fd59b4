/*
 * Runs an external program in one of three ways: wait for it, start it and go on, or pass its
 * command line to the front end. The constructor turns the fields into a command and a mode, and
 * runProgram branches on that mode. A waited program is bracketed by a save and a reload of the
 * shared uninstall log, while RunProgramLauncher calls back into the action to move the progress.
 * The limited token, when there is one, belongs to runProgram from its creation until the start or
 * wait is over.
 */
#include "actions/RunProgramAction.h"

#include <cstdlib>
#include <ostream>

#include "actions/ActionEffect.h"
#include "channel/IpcPacket.h"
#include "core/DebugLog.h"
#include "core/GuiEngineTransfer.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "platform/Advapi.h"
#include "platform/Process.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr size_t kFieldCount = 4;

}  // namespace

RunProgramAction::RunProgramAction(std::vector<CStdStr>& fields)
    : RunProgramAction(fields, false) {}

RunProgramAction::RunProgramAction(std::vector<CStdStr>& fields, bool asUser) : asUser_(asUser) {
    parseFields(fields);
}

// Resizing first makes all four reads valid; a missing mode becomes an empty text and so ends as
// kInvalid.
void RunProgramAction::parseFields(std::vector<CStdStr>& fields) {
    fields.resize(kFieldCount);
    // The quotes keep a path with blanks together as one program name on the command line.
    command_ = "\"" + fields[0] + "\"";
    if (EqualIgnoreCase(fields[1], "FALSE")) {
        mode_ = kNoWait;
    } else if (EqualIgnoreCase(fields[1], "TRUE")) {
        mode_ = kWait;
    } else if (EqualIgnoreCase(fields[1], "RunLater")) {
        mode_ = kRunLater;
    } else {
        mode_ = kInvalid;
        GetDebugLog() << "RunProgramAction::ctor: Invalid operation: " << fields[1] << std::endl;
    }
    // atoi stops at the first character that is no digit, so "12x" gives 12.
    SetWeight(std::atoi(fields[2].c_str()));
    arguments_ = fields[3];
    PathObject program;
    program.SetFullPath(fields[0]);
    programName_ = program.GetName();
    fields.clear();
}

bool RunProgramAction::Perform() {
    if (!runProgram()) {
        GetDebugLog() << "RunProgramAction::Perform: could not run " << programName_ << "."
                      << std::endl;
        return false;
    }
    return true;
}

void RunProgramAction::DescribeEffect(ActionEffect& effect) const {
    effect.Name(command_).Number(mode_).Data(arguments_);
    // The limited user matters just for the modes that start a process here; a run-later line is
    // the same effect with or without it.
    if (mode_ == kWait || mode_ == kNoWait) {
        // A program started as a limited user may not do what it does as the caller.
        effect.Number(asUser_);
    }
}

// Lets the launcher, a separate class, move this action's progress.
void RunProgramAction::advanceProgress(int steps) {
    AdvanceOwnProgress(steps);
}

bool RunProgramAction::runProgram() {
    if (mode_ == kInvalid) {
        return false;
    }
    const CStdStr commandLine = command_ + " " + arguments_;
    // Handled before a token is made, so as-user does not change what the front end receives. True
    // means that the packet was handed over, not that the program ran.
    if (mode_ == kRunLater) {
        if (GuiTransfer == nullptr) {
            GetDebugLog() << "RunProgramAction::runProgram: no front end to run later: "
                          << commandLine << std::endl;
            return false;
        }
        GuiTransfer->SendPacket(kPacketRunLater, commandLine, -1);
        return true;
    }
    // A null token starts the program as the caller.
    const platform::TokenHandle token =
        asUser_ ? GetLimitedUserToken() : platform::kNullTokenHandle;
    uint32_t error = 0;
    if (mode_ == kWait) {
        UninstallLog& log = GetUninstallLog();
        // The program may change the log file itself, so the file must first hold what is in
        // memory.
        const bool saved = log.Save();
        if (!saved) {
            GetDebugLog() << "RunProgramAction::runProgram: could not save the uninstall log; "
                             "the log in memory is kept."
                          << std::endl;
        }
        RunProgramLauncher launcher(this);
        uint32_t exitCode = 0;
        // Blocks until the program ends, calling OnWaitTick meanwhile. Success is judged by error;
        // exitCode is filled in but not used.
        launcher.LaunchProgram(commandLine.c_str(), true, true, true, token, platform::kSwShowNa,
                               Launcher::kActionCreationFlags, error, exitCode, false);
        // After a failed save the file is older than the memory, and loading it would lose the
        // items added since.
        if (saved) {
            log.Load(false, false);
        }
    } else {
        error =
            Launcher::Spawn(commandLine.c_str(), true, token, 0, Launcher::kActionCreationFlags);
    }
    // Reached after both kinds of start, whether they succeeded or not. A running process does not
    // need this handle, so closing it is right for kNoWait too.
    if (token != platform::kNullTokenHandle) {
        platform::CloseTokenHandle(token);
    }
    return error == 0;
}

// Finds the Safer functions at run time, computes a normal user's token from the caller's own, and
// returns null at the first step that fails.
platform::TokenHandle RunProgramAction::GetLimitedUserToken() {
    if (!OSInfo().IsXPOrLater()) {
        return platform::kNullTokenHandle;
    }
    platform::AdvapiLibrary advapi;
    if (!advapi.IsLoaded()) {
        GetDebugLog() << "RunProgramAction::GetLimitedUserToken(): cannot load advapi32.dll!"
                      << std::endl;
        return platform::kNullTokenHandle;
    }
    const auto createLevel = advapi.Get<platform::SaferCreateLevelFunction>("SaferCreateLevel");
    if (createLevel == nullptr) {
        GetDebugLog() << "RunProgramAction::GetLimitedUserToken(): cannot get SaferCreateLevel "
                         "function!"
                      << std::endl;
        return platform::kNullTokenHandle;
    }
    const auto computeToken =
        advapi.Get<platform::SaferComputeTokenFromLevelFunction>("SaferComputeTokenFromLevel");
    if (computeToken == nullptr) {
        GetDebugLog() << "RunProgramAction::GetLimitedUserToken(): cannot get "
                         "SaferComputeTokenFromLevel function!"
                      << std::endl;
        return platform::kNullTokenHandle;
    }
    // Looked up before a level is created, so that no level is opened without a way to close it.
    const auto closeLevel = advapi.Get<platform::SaferCloseLevelFunction>("SaferCloseLevel");
    if (closeLevel == nullptr) {
        GetDebugLog() << "RunProgramAction::GetLimitedUserToken(): cannot get SaferCloseLevel "
                         "function!"
                      << std::endl;
        return platform::kNullTokenHandle;
    }
    platform::SaferLevelHandle level = 0;
    if (!createLevel(platform::kSaferScopeIdUser, platform::kSaferLevelIdNormalUser, 0, &level,
                     nullptr)) {
        return platform::kNullTokenHandle;
    }
    platform::TokenHandle token = platform::kNullTokenHandle;
    // A null input token means the caller's token. After a failure the output is set to null
    // again, so the caller has nothing to close.
    if (!computeToken(level, platform::kNullTokenHandle, &token, 0, nullptr)) {
        token = platform::kNullTokenHandle;
    }
    // The level is needed only to compute the token, so it is closed on success and failure alike;
    // the token stays valid.
    closeLevel(level);
    return token;
}

void RunProgramLauncher::OnWaitTick() {
    action_->advanceProgress(1);
}
