#include "functions/ScriptEngineFncts.h"

namespace {

using namespace scriptfunctions;

constexpr char kGroup[] = "ScriptEngineFncts.cpp";

constexpr FunctionSpec kIsPrinterBusy{kGroup, "IsPrinterBusy", Exactly(1), kCountInvalidError};
constexpr FunctionSpec kRunCIFDefinition{kGroup, "RunCIFDefinition", AtLeast(3),
                                         kCountIncorrectError};
constexpr FunctionSpec kFileExists{kGroup, "FileExists", Exactly(1), kCountInvalidError};
constexpr FunctionSpec kReadReg{kGroup, "ReadReg", Between(2, 3) | Exactly(6), kCountInvalidError};
constexpr FunctionSpec kReadIni{kGroup, "ReadIni", Between(1, 4), kCountInvalidError};
constexpr FunctionSpec kFileVer{kGroup, "FileVer", Exactly(2), kCountInvalidError};

const FunctionEntry kFunctions[] = {
    {&kIsPrinterBusy, Handler<kIsPrinterBusy, NotAvailable>},
    {&kRunCIFDefinition, Handler<kRunCIFDefinition, NotAvailable>},
    {&kFileExists, Handler<kFileExists, NotAvailable>},
    {&kReadReg, Handler<kReadReg, NotAvailable>},
    {&kReadIni, Handler<kReadIni, NotAvailable>},
    {&kFileVer, Handler<kFileVer, NotAvailable>},
};

}  // namespace

bool RegisterScriptEngineFncts(ScriptFunctionMap& functions) {
    InsertFunctions(functions, kFunctions);
    return true;
}

std::span<const FunctionEntry> ScriptEngineFnctsTable() {
    return kFunctions;
}
