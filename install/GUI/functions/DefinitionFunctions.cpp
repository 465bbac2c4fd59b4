#include "functions/DefinitionFunctions.h"

#include <utility>
#include <vector>

#include "core/FileOp.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/PathObject.h"
#include "platform/AsciiText.h"
#include "platform/FileSystem.h"
#include "printing/PrinterComponent.h"
#include "script/CifDefine.h"

namespace scriptfunctions {

namespace {

// The define functions that the fixed forms call.
constexpr char kExistFile[] = "ExistFile";
constexpr char kExistReg[] = "ExistReg";
constexpr char kReadReg[] = "ReadReg";
constexpr char kReadFileVer[] = "ReadFileVer";

// The answer of a define function that counts as "no".
constexpr char kNegativeAnswer[] = "FALSE";
// The only fail mode of ReadReg that reaches the define function: the default is the value.
constexpr char kSetOnFail[] = "SetOnFail";

// ReadReg's counts: the existence test takes 2 or 3 arguments, the read 6.
constexpr size_t kReadRegArguments = 6;
constexpr size_t kReadIniArguments = 4;

// One evaluation of a define function: its value, and whether it answers yes (it did not fail and
// did not answer "FALSE").
struct Definition {
    CStdStr value;
    bool positive = false;

    int Result() const { return positive ? kSuccess : kFailure; }
};

// Runs the define function with the fields in a define set of its own, made for this call.
Definition Evaluate(const CStdStr& function, std::vector<CStdStr> fields) {
    CifDefine defines(NameValueMap{}, nullptr);
    Definition definition;
    const bool evaluated = defines.CallFunction(function, std::move(fields), definition.value);
    definition.positive =
        evaluated && !platform::EqualIgnoringCase(definition.value, kNegativeAnswer);
    return definition;
}

// The ExistFile test of FileExists, and of ReadIni with its path alone.
int FileExistsOf(FunctionCall& call, const CStdStr& path) {
    const Definition exists = Evaluate(kExistFile, {path});
    call.StoreUnnamed(exists.value);
    return exists.Result();
}

}  // namespace

int IsPrinterBusy(FunctionCall& call) {
    const CStdStr& printer = call.Arg(0);
    if (PrinterComponent::IsQueueEmpty(printer)) {
        call.Log(kLogInfo, "Printer %s is not busy", printer);
        return kFailure;
    }
    call.Log(kLogInfo, "Printer %s is busy", printer);
    return kSuccess;
}

int RunCIFDefinition(FunctionCall& call) {
    const size_t output = call.Count() - 1;
    std::vector<CStdStr> fields;
    for (size_t position = 1; position < output; ++position) {
        fields.push_back(call.Arg(position));
    }
    const Definition definition = Evaluate(call.Arg(0), std::move(fields));
    // Stored whatever the outcome: a failed evaluation leaves what it gave.
    call.Store(output, definition.value);
    return definition.Result();
}

int FileExists(FunctionCall& call) {
    return FileExistsOf(call, call.Arg(0));
}

int ReadReg(FunctionCall& call) {
    const bool read = call.Count() == kReadRegArguments;
    call.PadTo(kReadRegArguments);
    const CStdStr& root = call.Arg(0);
    const CStdStr& key = call.Arg(1);
    const CStdStr& valueName = call.Arg(2);
    if (!read) {
        // The define function reads root, key and value name; the empty fields after them are
        // left unread.
        const Definition exists = Evaluate(kExistReg, {root, key, valueName, "", "", ""});
        call.StoreUnnamed(exists.value);
        return exists.Result();
    }
    const CStdStr& defaultValue = call.Arg(4);
    const CStdStr mode =
        platform::EqualIgnoringCase(call.Arg(3), kSetOnFail) ? call.Arg(3) : CStdStr();
    const Definition value = Evaluate(kReadReg, {root, key, valueName, mode, defaultValue});
    call.Store(5, value.value);
    if (!value.positive) {
        return kFailure;
    }
    if (!value.value.empty() && !platform::EqualIgnoringCase(value.value, defaultValue)) {
        return kSuccess;
    }
    // An empty value or the default may stand for a value that is not there: the registry
    // decides.
    return Evaluate(kExistReg, {root, key, valueName}).Result();
}

int ReadIni(FunctionCall& call) {
    const size_t given = call.Count();
    if (given == 1) {
        return FileExistsOf(call, call.Arg(0));
    }
    call.PadTo(kReadIniArguments);
    const CStdStr& path = call.Arg(0);
    // A missing file reads as empty; a folder or a file that is there and cannot be read is an
    // error.
    IniFile file(false);
    if (platform::PathIsDirectory(path) ||
        (!file.Read(path) && FileOp::FileExists(PathObject(path)))) {
        call.Log(kLogError, "ERROR - Cannot read the INI file %s", path);
        return kFailure;
    }
    const IniSection* section = file.GetSection(call.Arg(1));
    if (section == nullptr) {
        return kFailure;
    }
    if (given == 2) {
        return kSuccess;
    }
    const CStdStr& key = call.Arg(2);
    CStdStr value;
    if (key.empty() || !section->GetValue(key, value)) {
        return kFailure;
    }
    // A key written without a value ("k=") reads as the empty value.
    if (given == kReadIniArguments) {
        call.Store(3, value);
    }
    return kSuccess;
}

int FileVer(FunctionCall& call) {
    const Definition version = Evaluate(kReadFileVer, {call.Arg(0)});
    call.Store(1, version.value);
    return version.Result();
}

}  // namespace scriptfunctions
