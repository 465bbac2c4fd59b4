/*
 * Changes an environment variable through its registry value, using the registry operations the
 * class inherits. The constructor keeps the fields, Perform picks one of three operations, and
 * each has load translate the variable into the fields of a registry action before it touches the
 * registry. A finished change is then broadcast to running programs.
 */
#include "actions/EnvVariableAction.h"

#include <ostream>

#include "actions/ActionEffect.h"
#include "actions/RegistryRestore.h"
#include "core/DebugLog.h"
#include "platform/AsciiText.h"
#include "platform/WindowMessages.h"

namespace {

constexpr size_t kFieldCount = 5;

}  // namespace

EnvVariableAction::EnvVariableAction(std::vector<CStdStr>& fields) {
    SetWeight(1);
    fields.resize(kFieldCount);
    // The order must follow the Operation values, because the index of the matching word is cast
    // to that type. A word that matches none leaves operation_ at kNoOperation, and Perform then
    // returns false.
    static const char* const kOperations[] = {"APPEND", "UPDATE", "CLEAR"};
    for (int i = 0; i < 3; ++i) {
        if (platform::EqualIgnoringCase(fields[0], kOperations[i])) {
            operation_ = static_cast<Operation>(i);
        }
    }
    if (operation_ == kNoOperation) {
        GetDebugLog() << "EnvVariableAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    name_ = fields[1];
    value_ = fields[2];
    scope_ = fields[3];
    separator_ = fields[4];
    fields.clear();
}

EnvVariableAction::~EnvVariableAction() = default;

bool EnvVariableAction::Perform() {
    switch (operation_) {
        case kAppend:
            return appendVariable();
        case kUpdate:
            return updateVariable();
        case kClear:
            return clearVariable();
        default:
            return false;
    }
}

void EnvVariableAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_);
    if (operation_ == kNoOperation) {
        return;
    }
    // The scope by the key it selects: "AllUsers", "CurrentUser", or none.
    const int scope = platform::EqualIgnoringCase(scope_, "AllUsers")      ? 0
                      : platform::EqualIgnoringCase(scope_, "CurrentUser") ? 1
                                                                           : -1;
    effect.Name(name_).Number(scope);
    // Only what the operation uses is described: clearing has no value, and the separator matters
    // to appending alone.
    if (operation_ == kUpdate) {
        effect.Data(value_);
    } else if (operation_ == kAppend) {
        effect.Data(value_).Data(separator_);
    }
}

// Builds the field list in the order operation, root, key, name, extras. Appending "C:\Bin" to
// PATH with ";" for the current user gives append, HKCU, Environment, PATH, STRX, C:\Bin, ";". A
// scope that is neither word passes an empty list to parseFields.
void EnvVariableAction::load(const char* operation, std::vector<CStdStr> extra) {
    std::vector<CStdStr> fields;
    if (platform::EqualIgnoringCase(scope_, "AllUsers")) {
        fields = {operation, "HKLM",
                  "System\\CurrentControlSet\\Control\\Session Manager\\Environment"};
    } else if (platform::EqualIgnoringCase(scope_, "CurrentUser")) {
        fields = {operation, "HKCU", "Environment"};
    }
    if (!fields.empty()) {
        fields.push_back(name_);
        fields.insert(fields.end(), extra.begin(), extra.end());
    }
    parseFields(fields);
}

void EnvVariableAction::broadcast() {
    // Programs that hold a copy of the environment learn of the change only through this message.
    // The timeout of 100 milliseconds and the abort flag keep a hung window from blocking the
    // action.
    platform::SendTextMessageTimeout(platform::kHwndBroadcast, platform::kWmSettingChange, 0,
                                     "Environment", platform::kSmtoAbortIfHung, 100, nullptr);
}

bool EnvVariableAction::appendVariable() {
    load("append", {"STRX", value_, separator_});
    if (!appendKey()) {
        GetDebugLog() << "Could not append " << value_ << " to the variable " << name_ << "."
                      << std::endl;
        return false;
    }
    broadcast();
    return true;
}

bool EnvVariableAction::updateVariable() {
    load("add", {"STRX", value_});
    // The old value has to be captured before addKey overwrites it. An empty root means load found
    // no valid scope, so there is nothing to capture.
    const CStdStr before = GetRoot().empty()
                               ? CStdStr()
                               : RegistryRestore::Capture(GetRoot(), GetKey(), GetValueName());
    std::vector<CStdStr> components = {CStdStr()};
    components.insert(components.end(), GetSharers().begin(), GetSharers().end());
    const CStdStr item = MakeItem(GetRoot(), GetKey(), GetValueName());
    if (GetLogFlag()) {
        // Recorded once ahead of the write and again after it succeeds, both times with the value
        // captured before the change. If addKey fails, the second record is not made.
        RegistryRestore::Record(components, item, before, true);
    }
    if (!addKey()) {
        GetDebugLog() << "Could not update the value of the variable " << name_ << "." << std::endl;
        return false;
    }
    if (GetLogFlag()) {
        RegistryRestore::Record(components, item, before);
    }
    broadcast();
    return true;
}

bool EnvVariableAction::clearVariable() {
    // No type or value follows the name, since deleting needs neither. The method returns true
    // whatever deleteKey did.
    load("delete", {});
    deleteKey();
    broadcast();
    return true;
}
