/*
 * Registers the script functions that look at the system, by way of specs with argument counts and
 * a table that ties each spec to a handler; the work functions come from DefinitionFunctions.h.
 */
#include "functions/ScriptEngineFncts.h"

#include "functions/DefinitionFunctions.h"

namespace {

using namespace scriptfunctions;

constexpr char kGroup[] = "ScriptEngineFncts.cpp";

constexpr FunctionSpec kIsPrinterBusy{kGroup, "IsPrinterBusy", Exactly(1), kCountInvalidError};
constexpr FunctionSpec kRunCIFDefinition{kGroup, "RunCIFDefinition", AtLeast(3),
                                         kCountIncorrectError};
constexpr FunctionSpec kFileExists{kGroup, "FileExists", Exactly(1), kCountInvalidError};
// Joins two sets of counts: 2, 3 and 6 arguments are taken, while 4 and 5 fall in the gap and are
// refused.
constexpr FunctionSpec kReadReg{kGroup, "ReadReg", Between(2, 3) | Exactly(6), kCountInvalidError};
constexpr FunctionSpec kReadIni{kGroup, "ReadIni", Between(1, 4), kCountInvalidError};
constexpr FunctionSpec kFileVer{kGroup, "FileVer", Exactly(2), kCountInvalidError};

const FunctionEntry kFunctions[] = {
    {&kIsPrinterBusy, Handler<kIsPrinterBusy, IsPrinterBusy>},
    {&kRunCIFDefinition, Handler<kRunCIFDefinition, RunCIFDefinition>},
    {&kFileExists, Handler<kFileExists, FileExists>},
    {&kReadReg, Handler<kReadReg, ReadReg>},
    {&kReadIni, Handler<kReadIni, ReadIni>},
    {&kFileVer, Handler<kFileVer, FileVer>},
};

}  // namespace

bool RegisterScriptEngineFncts(ScriptFunctionMap& functions) {
    InsertFunctions(functions, kFunctions);
    return true;
}

// Views the static array, so the span stays valid while the program runs.
std::span<const FunctionEntry> ScriptEngineFnctsTable() {
    return kFunctions;
}
