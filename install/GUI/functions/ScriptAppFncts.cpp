/*
 * Registers the script functions that act on the application, such as the window, string, timer
 * and uninstall script calls. A FunctionSpec gives a function's name, the argument counts it takes
 * and the text for a wrong count; kFunctions then ties each spec to a handler, which in all rows
 * but one is Handler wrapped around the spec and a work function. RegisterScriptAppFncts puts the
 * rows into the given map, and ScriptAppFnctsTable shows the same rows to callers that want a
 * handler directly. A new function needs both a spec and a row.
 */
#include "functions/ScriptAppFncts.h"

#include "functions/AppWindowFunctions.h"
#include "functions/PrinterFunctions.h"
#include "functions/ScriptFileFunctions.h"
#include "functions/StringFunctions.h"
#include "functions/TimerFunctions.h"

namespace {

using namespace scriptfunctions;

// Log lines of this group carry this text as their first field, so changing it breaks tests that
// compare whole lines.
constexpr char kGroup[] = "ScriptAppFncts.cpp";

// WriteToScript's own count text; a wrong count gives 0 there.
constexpr char kWriteToScriptCount[] = "WriteToScript requires two parameters.";

// ---- The group's functions, in registration order ----

constexpr FunctionSpec kExitApp{kGroup, "ExitApp", Between(0, 2), kCountInvalidError};
// Takes any arguments: it has no count check.
constexpr FunctionSpec kChangeScript{kGroup, "ChangeScript", ~ArgumentCounts{0}, ""};
// Both ends of Between count: three and four arguments are taken, two and five are refused.
constexpr FunctionSpec kMakePrinterName{kGroup, "MakePrinterName", Between(3, 4),
                                        kCountInvalidError};
constexpr FunctionSpec kMakeShareName{kGroup, "MakeShareName", Between(3, 4), kCountInvalidError};
constexpr FunctionSpec kWindowChange{kGroup, "WindowChange", Between(2, 3), kCountInvalid};
constexpr FunctionSpec kWindowShow{kGroup, "WindowShow", Exactly(2), kCountInvalid};
constexpr FunctionSpec kWindowEnable{kGroup, "WindowEnable", Exactly(2), kCountInvalid};
constexpr FunctionSpec kRunCIFAction{kGroup, "RunCIFAction", AtLeast(2), kCountIncorrectError};
constexpr FunctionSpec kStartEngine{kGroup, "StartEngine", Between(3, 6), kCountIncorrectError};
constexpr FunctionSpec kFileCopy{kGroup, "FileCopy", Between(2, 5), kCountInvalidError};
constexpr FunctionSpec kRemoveFile{kGroup, "RemoveFile", Exactly(1), kCountInvalidError};
constexpr FunctionSpec kCreateDir{kGroup, "CreateDir", Exactly(1), kCountInvalidError};
constexpr FunctionSpec kRemoveDir{kGroup, "RemoveDir", Exactly(1), kCountInvalidError};
constexpr FunctionSpec kAddReg{kGroup, "AddReg", Between(5, 7), kCountInvalidError};
constexpr FunctionSpec kRemoveReg{kGroup, "RemoveReg", Between(3, 4), kCountInvalidError};
constexpr FunctionSpec kRunLib{kGroup, "RunLib", Between(2, 4), kCountInvalidError};
constexpr FunctionSpec kComponentStartEngine{kGroup, "ComponentStartEngine", Between(0, 3),
                                             kCountInvalidError};
// The fifth field is the result of a wrong count. ReadFromScript has no such field and gives 87
// for one argument, while WriteToScript gives kSuccess, so a script sees 0 on that path too.
constexpr FunctionSpec kWriteToScript{kGroup, "WriteToScript", Exactly(2), kWriteToScriptCount,
                                      kSuccess};
// A call such as ClearScript("x") gives 87 before the work function runs, so a stray argument
// leaves the uninstall script as it was.
constexpr FunctionSpec kClearScript{kGroup, "ClearScript", kNoArgument, kCountIncorrect};
constexpr FunctionSpec kStrFormat{kGroup, "StrFormat", AtLeast(2), kCountIncorrect};
constexpr FunctionSpec kSaveScript{kGroup, "SaveScript", Exactly(1), kCountInvalidError};
// An output passed with ref counts as an argument: the path and the output make two.
constexpr FunctionSpec kReadFromScript{kGroup, "ReadFromScript", Exactly(2), kCountInvalidError};
constexpr FunctionSpec kReadTextFile{kGroup, "ReadTextFile", Exactly(2), kCountInvalidError};
constexpr FunctionSpec kTimerInit{kGroup, "TimerInit", Between(3, 4), kCountInvalidError};
constexpr FunctionSpec kTimerStart{kGroup, "TimerStart", Exactly(1), kCountInvalidError};
constexpr FunctionSpec kTimerStop{kGroup, "TimerStop", Exactly(1), kCountInvalidError};
constexpr FunctionSpec kStrToUpper{kGroup, "StrToUpper", Exactly(2), kCountInvalidError};
constexpr FunctionSpec kStrToLower{kGroup, "StrToLower", Exactly(2), kCountInvalidError};
constexpr FunctionSpec kStrLeft{kGroup, "StrLeft", Exactly(3), kCountInvalidError};
constexpr FunctionSpec kStrRight{kGroup, "StrRight", Exactly(3), kCountInvalidError};
constexpr FunctionSpec kShowContextMenu{kGroup, "ShowContextMenu", Exactly(1), kCountInvalid};
constexpr FunctionSpec kGoBack{kGroup, "GoBack", kNoArgument, kCountIncorrect};

// ---- The work of each function ----

// Accepts any arguments and does nothing: no output, no log line.
int ChangeScript(std::vector<CStdStr>& /*args*/, std::map<CStdStr, CStdStr>& /*outArgs*/) {
    return kSuccess;
}

// The array order is the order of registration. A row names its spec twice, as a pointer and
// inside Handler, and both must be the same spec, or the listed name and the checked counts would
// belong to different functions. ChangeScript stands without Handler because it already has the
// handler's signature and needs no count check.
const FunctionEntry kFunctions[] = {
    {&kExitApp, Handler<kExitApp, ExitApp>},
    {&kChangeScript, ChangeScript},
    {&kMakePrinterName, Handler<kMakePrinterName, MakePrinterName>},
    {&kMakeShareName, Handler<kMakeShareName, MakeShareName>},
    {&kWindowChange, Handler<kWindowChange, WindowChange>},
    {&kWindowShow, Handler<kWindowShow, WindowShow>},
    {&kWindowEnable, Handler<kWindowEnable, WindowEnable>},
    {&kRunCIFAction, Handler<kRunCIFAction, NotAvailable>},
    {&kStartEngine, Handler<kStartEngine, NotAvailable>},
    {&kFileCopy, Handler<kFileCopy, NotAvailable>},
    {&kRemoveFile, Handler<kRemoveFile, NotAvailable>},
    {&kCreateDir, Handler<kCreateDir, NotAvailable>},
    {&kRemoveDir, Handler<kRemoveDir, NotAvailable>},
    {&kAddReg, Handler<kAddReg, NotAvailable>},
    {&kRemoveReg, Handler<kRemoveReg, NotAvailable>},
    {&kRunLib, Handler<kRunLib, NotAvailable>},
    {&kComponentStartEngine, Handler<kComponentStartEngine, NotAvailable>},
    {&kWriteToScript, Handler<kWriteToScript, WriteToScript>},
    {&kClearScript, Handler<kClearScript, ClearScript>},
    {&kStrFormat, Handler<kStrFormat, StrFormat>},
    {&kSaveScript, Handler<kSaveScript, SaveScript>},
    {&kReadFromScript, Handler<kReadFromScript, ReadFromScript>},
    {&kReadTextFile, Handler<kReadTextFile, ReadTextFile>},
    {&kTimerInit, Handler<kTimerInit, TimerInit>},
    {&kTimerStart, Handler<kTimerStart, TimerStart>},
    {&kTimerStop, Handler<kTimerStop, TimerStop>},
    {&kStrToUpper, Handler<kStrToUpper, StrToUpper>},
    {&kStrToLower, Handler<kStrToLower, StrToLower>},
    {&kStrLeft, Handler<kStrLeft, StrLeft>},
    {&kStrRight, Handler<kStrRight, StrRight>},
    {&kShowContextMenu, Handler<kShowContextMenu, ShowContextMenu>},
    {&kGoBack, Handler<kGoBack, GoBack>},
};

}  // namespace

bool RegisterScriptAppFncts(ScriptFunctionMap& functions) {
    InsertFunctions(functions, kFunctions);
    return true;
}

// The span views the static array without copying it, so it stays valid while the program runs.
// Tests walk it to call a handler by name.
std::span<const FunctionEntry> ScriptAppFnctsTable() {
    return kFunctions;
}
