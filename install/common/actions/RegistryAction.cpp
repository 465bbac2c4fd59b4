#include "actions/RegistryAction.h"

#include <cstdlib>
#include <ostream>
#include <utility>

#include "core/DebugLog.h"
#include "core/Registry.h"
#include "core/Tokenizer.h"
#include "platform/AsciiText.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr size_t kFieldCount = 8;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The field as MakeItem writes it.
CStdStr QuoteField(const CStdStr& field) {
    const bool needsQuotes = !field.empty() && (field.find(',') != std::string::npos ||
                                                field.front() == '"' || field.front() == '\'' ||
                                                IsBlank(field.front()) || IsBlank(field.back()));
    if (!needsQuotes) {
        return field;
    }
    const char quote = field.find('"') == std::string::npos ? '"' : '\'';
    return quote + field + quote;
}

}  // namespace

RegistryAction::RegistryAction(std::vector<CStdStr>& fields) {
    SetWeight(1);
    parseFields(fields);
}

RegistryAction::RegistryAction() = default;

RegistryAction::~RegistryAction() = default;

void RegistryAction::parseFields(std::vector<CStdStr>& fields) {
    fields.resize(kFieldCount);
    static const char* const kOperations[] = {"ADD", "DELETE", "APPEND", "WIPEOUT"};
    operation_ = kNoOperation;
    for (int i = 0; i < 4; ++i) {
        if (platform::EqualIgnoringCase(fields[0], kOperations[i])) {
            operation_ = i;
        }
    }
    root_ = std::move(fields[1]);
    key_ = std::move(fields[2]);
    valueName_ = std::move(fields[3]);
    typeWord_ = std::move(fields[4]);
    data_ = std::move(fields[5]);
    separator_ = std::move(fields[6]);
    specialFlags_ = std::move(fields[7]);
    fields.clear();
}

const RegistryValue& RegistryAction::parseValueType() {
    value_ = RegistryValue();
    if (platform::EqualIgnoringCase(typeWord_, "STR")) {
        value_.type = RegistryValue::kString;
        value_.text = data_;
    } else if (platform::EqualIgnoringCase(typeWord_, "STRX")) {
        value_.type = RegistryValue::kExpandString;
        value_.text = data_;
    } else if (platform::EqualIgnoringCase(typeWord_, "BINARY")) {
        value_.type = RegistryValue::kBinary;
        value_.text = data_;
    } else {
        value_.type = RegistryValue::kDword;
        // atoi's reading, without its undefined result for numbers out of range.
        value_.number = static_cast<uint32_t>(std::strtol(data_.c_str(), nullptr, 10));
    }
    return value_;
}

bool RegistryAction::Perform() {
    switch (operation_) {
        case kAdd:
            return addKey();
        case kDelete:
            return deleteKey();
        case kAppend:
            return appendKey();
        case kWipeOut:
            return wipeOut();
        default:
            return false;
    }
}

bool RegistryAction::IsEqual(const Action& other) const {
    const RegistryAction* that = SameKind<RegistryAction>(other);
    return that != nullptr && that->operation_ == operation_ &&
           platform::EqualIgnoringCase(that->root_, root_) &&
           platform::EqualIgnoringCase(that->key_, key_) &&
           platform::EqualIgnoringCase(that->valueName_, valueName_) &&
           platform::EqualIgnoringCase(that->typeWord_, typeWord_) &&
           platform::EqualIgnoringCase(that->data_, data_);
}

void RegistryAction::readSpecialFlags(const char* method, bool& normalPermissions,
                                      bool* noCreate) const {
    normalPermissions = true;
    Tokenizer words(specialFlags_.c_str(), '|', 0);
    CStdStr word;
    while (words.NextToken(word)) {
        const char* flag = nullptr;
        if (platform::EqualIgnoringCase(word, "SP_PERMIT")) {
            normalPermissions = false;
            flag = "SP_PERMIT";
        } else if (noCreate != nullptr &&
                   platform::EqualIgnoringCase(word, "SP_APPEND_NOT_CREATE")) {
            *noCreate = true;
            flag = "SP_APPEND_NOT_CREATE";
        }
        if (flag != nullptr) {
            GetDebugLog() << "RegistryAction::" << method << ": Using specialFlag: " << flag
                          << ". mKey= " << root_ << ", mSubKey= " << key_
                          << ", mValueName= " << valueName_ << "." << std::endl;
        }
    }
}

bool RegistryAction::addKey() {
    Registry registry;
    // A key that already opens for writing is written through that handle; every other case
    // opens it again for the write, as a key just created needs.
    RegistryKey writable;
    if (!registry.KeyExists(root_, key_, writable)) {
        bool normalPermissions = true;
        readSpecialFlags("addKey", normalPermissions, nullptr);
        if (!registry.CreateKey(root_, key_, normalPermissions)) {
            GetDebugLog() << "RegistryAction::addKey: Could not create key " << key_ << "."
                          << std::endl;
            return false;
        }
    }
    parseValueType();
    const bool written = writable.IsOpen() ? registry.WriteValue(writable, valueName_, value_)
                                           : registry.WriteValue(root_, key_, valueName_, value_);
    if (!written) {
        GetDebugLog() << "RegistryAction::addKey: Could not write the value of key " << key_ << "."
                      << std::endl;
        return false;
    }
    LogItem(kItemRegValue, CStdStr(), MakeItem(root_, key_, valueName_));
    return true;
}

bool RegistryAction::deleteKey() {
    Registry registry;
    if (!registry.DeleteValue(root_, key_, valueName_)) {
        GetDebugLog() << "RegistryAction::deleteKey: Could not delete the value " << valueName_
                      << "." << std::endl;
    }
    // Only the key and the parents that the deletion left empty go; empty sub-keys that were
    // there before belong to someone else.
    registry.DeleteEmptyKey(root_, key_, true);
    return true;
}

bool RegistryAction::wipeOut() {
    Registry registry;
    registry.DeleteKey(root_, key_);
    return true;
}

bool RegistryAction::appendKey() {
    Registry registry;
    bool normalPermissions = true;
    bool noCreate = false;
    readSpecialFlags("appendKey", normalPermissions, &noCreate);

    bool append = false;
    RegistryValue existing;
    if (noCreate) {
        if (!registry.ReadValue(root_, key_, valueName_, existing)) {
            GetDebugLog() << "RegistryAction::appendValue(Environment variable): Could not write "
                             "the value of key "
                          << key_ << "." << std::endl;
            return false;
        }
        append = true;
    } else if (!registry.KeyExists(root_, key_)) {
        if (!registry.CreateKey(root_, key_, normalPermissions)) {
            GetDebugLog() << "RegistryAction::appendValue: Could not create key " << key_ << "."
                          << std::endl;
            return false;
        }
    } else if (registry.ValueExists(root_, key_, valueName_) &&
               registry.ReadValue(root_, key_, valueName_, existing)) {
        append = true;
    }

    if (append) {
        if (existing.type == RegistryValue::kDword) {
            // A number has no text to append to; it is left as it is.
            GetDebugLog() << "RegistryAction::appendValue: the value " << valueName_ << " of key "
                          << key_ << " is a number; nothing appended." << std::endl;
            return false;
        }
        if (!separator_.empty()) {
            CStdStr wanted = data_;
            wanted.Replace(";", "");
            Tokenizer entries(existing.text.c_str(), separator_[0], Tokenizer::kSkipLeadingSpace);
            CStdStr entry;
            while (entries.NextToken(entry)) {
                if (platform::EqualIgnoringCase(entry, wanted)) {
                    GetDebugLog() << "RegistryAction::appendValue(Environment variable): Value "
                                     "already exists under the key "
                                  << valueName_ << "." << std::endl;
                    return true;
                }
            }
        }
        data_ = existing.text + data_;
        value_ = existing;
        value_.text = data_;
    } else {
        parseValueType();
    }

    if (!registry.WriteValue(root_, key_, valueName_, value_)) {
        GetDebugLog() << "RegistryAction::appendValue(Environment variable): Could not write the "
                         "value of key "
                      << key_ << "." << std::endl;
        return false;
    }
    return true;
}

CStdStr RegistryAction::MakeItem(const CStdStr& root, const CStdStr& key,
                                 const CStdStr& valueName) {
    return root + "," + QuoteField(key) + "," + QuoteField(valueName);
}

void RegistryAction::SplitItem(const CStdStr& item, CStdStr& root, CStdStr& key,
                               CStdStr& valueName) {
    Tokenizer fields(item.c_str(), ',', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace);
    fields.NextToken(root);
    fields.NextToken(key);
    fields.NextToken(valueName);
}
