/*
 * Writes one value into an INI file, either replacing what is there or adding an entry to a list.
 * The constructor turns the line's fields into members, and Perform picks the operation; both
 * operations share appendOrUpdate, which prepares the folder, loads the file, changes the value
 * and saves. createPath has to run first in that chain, because it also sets the file name used in
 * the failure messages.
 */
#include "actions/IniFileAction.h"

#include <ostream>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/IniLines.h"
#include "core/PathObject.h"
#include "core/Tokenizer.h"
#include "platform/AsciiText.h"

namespace {

constexpr size_t kFieldCount = 6;

}  // namespace

IniFileAction::IniFileAction(std::vector<CStdStr>& fields) {
    SetWeight(1);
    // Makes fields[0] to fields[5] valid to read, however short the line was.
    fields.resize(kFieldCount);
    if (platform::EqualIgnoringCase(fields[0], "APPEND")) {
        operation_ = kAppend;
    } else if (platform::EqualIgnoringCase(fields[0], "UPDATE")) {
        operation_ = kUpdate;
    } else {
        // The operation stays kNoOperation, which is what makes Perform return false later.
        GetDebugLog() << "IniFileAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    filePath_ = fields[1];
    section_ = fields[2];
    key_ = fields[3];
    value_ = fields[4];
    separator_ = fields[5].empty() ? CStdStr(",") : fields[5];
    fields.clear();
}

IniFileAction::~IniFileAction() = default;

bool IniFileAction::Perform() {
    switch (operation_) {
        case kAppend:
            return appendIniFile();
        case kUpdate:
            return updateIniFile();
        default:
            return false;
    }
}

void IniFileAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_);
    // Without an operation the action does nothing, so its other fields make no difference to its
    // effect.
    if (operation_ == kNoOperation) {
        return;
    }
    effect.Name(filePath_).Name(section_).Name(key_).Data(value_);
    // UPDATE never reads the separator, so two UPDATE lines that differ only there describe the
    // same effect.
    if (operation_ == kAppend) {
        effect.Data(separator_);
    }
}

bool IniFileAction::appendIniFile() {
    if (!appendOrUpdate()) {
        GetDebugLog() << "IniFileAction::appendIniFile: could not append file " << fileName_ << "."
                      << std::endl;
        return false;
    }
    return true;
}

bool IniFileAction::updateIniFile() {
    if (!appendOrUpdate()) {
        GetDebugLog() << "IniFileAction::updateIniFile: could not update file " << fileName_ << "."
                      << std::endl;
        return false;
    }
    return true;
}

bool IniFileAction::createPath() {
    const PathObject path(filePath_);
    folder_ = path.GetDir();
    fileName_ = path.GetName();
    // A bare file name has no folder part, so there is nothing to create.
    if (!folder_.empty() && !FileOp::DirExists(path, true)) {
        GetDebugLog() << "IniFileAction::createPath: could not create path " << folder_ << "."
                      << std::endl;
        return false;
    }
    return true;
}

bool IniFileAction::appendOrUpdate() {
    if (!createPath()) {
        return false;
    }
    IniLines ini;
    if (ini.Load(filePath_) == IniLines::LoadResult::kUnreadable) {
        // Writing a file of just this value would lose everything the file holds.
        return false;
    }
    // The joined list goes into a copy, so that performing the action again appends the line's
    // own value, not the list of the first run.
    CStdStr value = value_;
    CStdStr current;
    // With a missing or empty value this block is skipped and the new value stands alone, without
    // a separator in front of it.
    if (operation_ == kAppend && ini.GetValue(section_, key_, current) && !current.empty()) {
        // Only the first character of the separator splits the list, while the whole text joins
        // it. With "; " the list x;y splits at the semicolon, and adding z gives x;y; z. The
        // constructor never leaves the separator empty.
        Tokenizer entries(current.c_str(), separator_[0], Tokenizer::kSkipLeadingSpace);
        CStdStr entry;
        while (entries.NextToken(entry)) {
            if (platform::EqualIgnoringCase(entry, value_)) {
                GetDebugLog() << "IniFileAction::appendOrUpdate: Could not append the value"
                              << value_ << " as it already exists." << std::endl;
                // Returns before Save, so a file that already holds the entry is not written
                // again.
                return true;
            }
        }
        value = current + separator_ + value_;
    }
    ini.SetValue(section_, key_, value);
    if (!ini.Save(filePath_)) {
        GetDebugLog() << "IniFileAction::appendOrUpdate: could not write file " << fileName_
                      << "to the disk." << std::endl;
        return false;
    }
    return true;
}
