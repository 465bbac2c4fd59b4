#include "functions/EngineFunctions.h"

#include <string>
#include <utility>
#include <vector>

#include "actions/Action.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "functions/ScriptHost.h"
#include "platform/AsciiText.h"
#include "printing/CustomFactory.h"

namespace scriptfunctions {

namespace {

// The keywords of the lines the front ends build, and their operation words.
constexpr char kFileKeyword[] = "File";
constexpr char kRegistryKeyword[] = "RegistryEntry";
constexpr char kRunLibKeyword[] = "RunLibFunction";

constexpr char kCopy[] = "Copy";
constexpr char kCopyRecursive[] = "CopyRecursive";
constexpr char kDelete[] = "Delete";
constexpr char kCreateDir[] = "CreateDir";
constexpr char kDeleteDir[] = "DeleteDir";
constexpr char kAdd[] = "Add";
constexpr char kAppend[] = "Append";
constexpr char kWipeOut[] = "WipeOut";

// StartEngine's result for a chosen script file that does not exist.
constexpr int kScriptMissing = 2;
// StartEngine's word that waits for the run (any case).
constexpr char kWait[] = "wait";

// The option words of the front ends (any case).
constexpr char kKeepCompressed[] = "KeepCompressed";
constexpr char kCheckVersion[] = "CheckVersion";

// The File line's flags: its records go to the uninstall log.
constexpr char kTrue[] = "TRUE";
constexpr char kFalse[] = "FALSE";
constexpr char kLogIt[] = "LogIt";

// The counts the front ends pad to, and the one that adds AddReg's last field.
constexpr size_t kFileCopyArguments = 5;
constexpr size_t kAddRegArguments = 7;
constexpr size_t kRemoveRegArguments = 4;
constexpr size_t kRunLibArguments = 4;
constexpr size_t kRunLibWithArgument = 3;
constexpr size_t kComponentStartEngineArguments = 3;

ActionFactoryMaker& FactoryMaker() {
    static ActionFactoryMaker maker;
    return maker;
}

std::unique_ptr<InstallFactory> MakeFactory() {
    if (FactoryMaker()) {
        return FactoryMaker()();
    }
    return std::make_unique<CustomFactory>(nullptr);
}

bool Is(const CStdStr& argument, const char* word) {
    return platform::EqualIgnoringCase(argument, word);
}

// Makes the action of the line and performs it: kSuccess or kFailure.
int PerformLine(const FunctionCall& call, const CStdStr& keyword, std::vector<CStdStr> fields) {
    const std::unique_ptr<InstallFactory> factory = MakeFactory();
    const std::unique_ptr<Action> action = factory->createAction(keyword, std::move(fields));
    if (action == nullptr) {
        call.Log(kLogError, "ERROR - Unknown action keyword: %s", keyword);
        return kFailure;
    }
    return action->Perform() ? kSuccess : kFailure;
}

// The path by which RunLib loads a library: one written with a folder but without a root (a
// drive, a network share or a leading backslash) lies in the working folder. A bare name stays:
// the action looks for it in the working folder and then the system folder, and neither road
// leads to the current directory.
CStdStr LibraryPath(const CStdStr& library) {
    if (library.find_first_of("\\/:") == CStdStr::npos || library.front() == '\\' ||
        library.front() == '/') {
        return library;
    }
    CStdStr root;
    CStdStr rest;
    if (PathObject(library).SplitRoot(root, rest)) {
        return library;
    }
    return SystemPath(SystemPath::kWorkingFolder).GetDir() + "\\" + library;
}

}  // namespace

void SetActionFactoryMakerForTests(ActionFactoryMaker maker) {
    FactoryMaker() = std::move(maker);
}

int RunCIFAction(FunctionCall& call) {
    std::vector<CStdStr> fields;
    for (size_t position = 1; position < call.Count(); ++position) {
        fields.push_back(call.Arg(position));
    }
    return PerformLine(call, call.Arg(0), std::move(fields));
}

int StartEngine(FunctionCall& call) {
    ScriptHost* host = ScriptHost::Get();
    if (host == nullptr) {
        call.Log(kLogError, "ERROR - No program to run the engine");
        return kFailure;
    }
    // The script chosen in the script control, when one is named: a missing or refused file
    // starts no run (the control has the focus and the user has been told).
    switch (host->UseChosenScript(call.Arg(3))) {
        case ScriptHost::ChosenScript::kMissing:
            return kScriptMissing;
        case ScriptHost::ChosenScript::kRefused:
            return kFailure;
        case ScriptHost::ChosenScript::kNone:
        case ScriptHost::ChosenScript::kAccepted:
            break;
    }
    // A run refused (one is active) or reported failed by Engine gives 1.
    const bool done = host->RunEngine(call.Arg(0), call.Arg(1), call.Arg(2), call.Arg(5),
                                      Is(call.Arg(4), kWait), true);
    return done ? kSuccess : kFailure;
}

int FileCopy(FunctionCall& call) {
    call.PadTo(kFileCopyArguments);
    return PerformLine(call, kFileKeyword,
                       {Is(call.Arg(2), kCopyRecursive) ? kCopyRecursive : kCopy, call.Arg(0),
                        call.Arg(1), Is(call.Arg(3), kKeepCompressed) ? kTrue : kFalse, kLogIt,
                        Is(call.Arg(4), kCheckVersion) ? kFalse : kTrue});
}

int RemoveFile(FunctionCall& call) {
    return PerformLine(call, kFileKeyword, {kDelete, call.Arg(0)});
}

int CreateDir(FunctionCall& call) {
    return PerformLine(call, kFileKeyword, {kCreateDir, call.Arg(0)});
}

int RemoveDir(FunctionCall& call) {
    return PerformLine(call, kFileKeyword, {kDeleteDir, call.Arg(0)});
}

int AddReg(FunctionCall& call) {
    const size_t given = call.Count();
    call.PadTo(kAddRegArguments);
    std::vector<CStdStr> fields = {Is(call.Arg(5), kAppend) ? kAppend : kAdd,
                                   call.Arg(0),
                                   call.Arg(1),
                                   call.Arg(2),
                                   call.Arg(3),
                                   call.Arg(4)};
    if (given == kAddRegArguments) {
        fields.push_back(call.Arg(6));
    }
    return PerformLine(call, kRegistryKeyword, std::move(fields));
}

int RemoveReg(FunctionCall& call) {
    call.PadTo(kRemoveRegArguments);
    if (Is(call.Arg(3), kWipeOut)) {
        return PerformLine(call, kRegistryKeyword, {kWipeOut, call.Arg(0), call.Arg(1)});
    }
    return PerformLine(call, kRegistryKeyword, {kDelete, call.Arg(0), call.Arg(1), call.Arg(2)});
}

int RunLib(FunctionCall& call) {
    const size_t given = call.Count();
    call.PadTo(kRunLibArguments);
    std::vector<CStdStr> fields = {LibraryPath(call.Arg(0)), call.Arg(1)};
    if (given >= kRunLibWithArgument) {
        fields.push_back(call.Arg(2));
    }
    return PerformLine(call, kRunLibKeyword, std::move(fields));
}

int ComponentStartEngine(FunctionCall& call) {
    call.PadTo(kComponentStartEngineArguments);
    return kSuccess;
}

}  // namespace scriptfunctions
