/*
 * Carries out one line's registry operation and describes it for comparison. The field list is
 * moved into text members by parseFields, Perform picks the method by operation_, and that method
 * works from those members through a Registry object of its own. The type word and data stay as
 * text and become value_ anew when a value is written, so an action can run again with the same
 * input. ADD alone touches the uninstall log, with an item that MakeItem builds and SplitItem
 * takes apart again. DescribeEffect reads the same members but changes nothing and logs nothing.
 */
#include "actions/RegistryAction.h"

#include <cstdlib>
#include <ostream>
#include <utility>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/Registry.h"
#include "core/Tokenizer.h"
#include "platform/AsciiText.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// parseFields indexes fields 0 to 7 after resizing to this count, so a smaller number would make
// it read past the end.
constexpr size_t kFieldCount = 8;

// Plain comparisons need no locale and accept bytes above 127, which isspace does not when char is
// signed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The field as MakeItem writes it.
CStdStr QuoteField(const CStdStr& field) {
    // The emptiness test comes first because front and back are undefined on an empty string. An
    // empty field stays bare and shows as nothing between or after the commas.
    const bool needsQuotes = !field.empty() && (field.find(',') != std::string::npos ||
                                                field.front() == '"' || field.front() == '\'' ||
                                                IsBlank(field.front()) || IsBlank(field.back()));
    if (!needsQuotes) {
        return field;
    }
    // The enclosing quote must differ from one inside the field: say "x", y holds double quotes
    // and becomes 'say "x", y', while a,b becomes "a,b".
    const char quote = field.find('"') == std::string::npos ? '"' : '\'';
    return quote + field + quote;
}

// The typed value that the type word and the data make.
RegistryValue ValueOf(const CStdStr& typeWord, const CStdStr& data) {
    RegistryValue value;
    if (platform::EqualIgnoringCase(typeWord, "STR")) {
        value.type = RegistryValue::kString;
        value.text = data;
    } else if (platform::EqualIgnoringCase(typeWord, "STRX")) {
        value.type = RegistryValue::kExpandString;
        value.text = data;
    } else if (platform::EqualIgnoringCase(typeWord, "BINARY")) {
        // The hex digits stay as text; they are turned into bytes, or refused, when the value is
        // written.
        value.type = RegistryValue::kBinary;
        value.text = data;
    } else {
        // Any other type word ends up here, an empty one included. Reading stops at the first
        // character that is no digit: "12abc" gives 12, "abc" and an empty field give 0, and " -1"
        // wraps to 0xFFFFFFFF in the cast.
        value.type = RegistryValue::kDword;
        // atoi's reading, without its undefined result for numbers out of range.
        value.number = static_cast<uint32_t>(std::strtol(data.c_str(), nullptr, 10));
    }
    return value;
}

// Whether the "|"-joined special flags hold the word (ignoring case).
bool HasSpecialFlag(const CStdStr& flags, const char* flag) {
    // Compares whole words and writes no log line, unlike readSpecialFlags, so describing an
    // action leaves no trace in the debug log.
    Tokenizer words(flags.c_str(), '|', 0);
    CStdStr word;
    while (words.NextToken(word)) {
        if (platform::EqualIgnoringCase(word, flag)) {
            return true;
        }
    }
    return false;
}

}  // namespace

RegistryAction::RegistryAction(std::vector<CStdStr>& fields) {
    SetWeight(1);
    // Copied before parseFields runs, because that empties the list and the message below still
    // needs the word as it was written.
    const CStdStr word = fields.empty() ? CStdStr() : fields[0];
    parseFields(fields);
    if (operation_ == kNoOperation) {
        GetDebugLog() << "RegistryAction::ctor: Invalid operation: " << word << std::endl;
    }
}

RegistryAction::RegistryAction() = default;

RegistryAction::~RegistryAction() = default;

void RegistryAction::parseFields(std::vector<CStdStr>& fields) {
    // Makes the indexing below valid for short lines: a WIPEOUT line with three fields gets five
    // empty ones.
    fields.resize(kFieldCount);
    static const char* const kOperations[] = {"ADD", "DELETE", "APPEND", "WIPEOUT"};
    // Reset on each call, since the members can be loaded more than once; otherwise an unknown
    // word would leave the previous operation in force.
    operation_ = kNoOperation;
    for (int i = 0; i < 4; ++i) {
        if (platform::EqualIgnoringCase(fields[0], kOperations[i])) {
            // The index is the enum value, so the order of kOperations must match Operation:
            // "APPEND" at index 2 is kAppend.
            operation_ = static_cast<Operation>(i);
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

// Overwrites whatever value_ held, including joined text from an earlier append.
const RegistryValue& RegistryAction::parseValueType() {
    value_ = ValueOf(typeWord_, data_);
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

void RegistryAction::DescribeEffect(ActionEffect& effect) const {
    // The operation comes first and decides what follows. Each early return leaves out fields the
    // operation does not read, so two WIPEOUT lines that differ only in value name describe the
    // same effect.
    effect.Number(operation_);
    if (operation_ == kNoOperation) {
        return;
    }
    effect.Name(root_).Name(key_);
    if (operation_ == kWipeOut) {
        return;
    }
    effect.Name(valueName_);
    if (operation_ == kDelete) {
        return;
    }
    // A local value keeps this method const and leaves value_ as the last operation set it.
    const RegistryValue value = ValueOf(typeWord_, data_);
    effect.Number(value.type).Number(HasSpecialFlag(specialFlags_, "SP_PERMIT"));
    if (operation_ == kAppend) {
        // The data is appended as text, the separator finds an entry already there.
        effect.Data(data_)
            .Data(separator_)
            .Number(HasSpecialFlag(specialFlags_, "SP_APPEND_NOT_CREATE"));
    } else if (value.type == RegistryValue::kDword) {
        // Describing the parsed number makes "12" and "12abc" equal, as both write 12.
        effect.Number(value.number);
    } else {
        effect.Data(data_);
    }
}

void RegistryAction::readSpecialFlags(const char* method, bool& normalPermissions,
                                      bool* noCreate) const {
    // This output is always set, but noCreate is only ever changed to true, so the caller must
    // start it at false. With a null noCreate, SP_APPEND_NOT_CREATE is passed over without a log
    // line, like an unknown word.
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
    const CStdStr item = MakeItem(root_, key_, valueName_);
    // Recorded before the registry is touched; LogItem follows only once the value is written, so
    // the two calls enclose the change.
    RecordItem(kItemRegValue, CStdStr(), item);
    // A key that already opens for writing is written through that handle; every other case
    // opens it again for the write, as a key just created needs.
    RegistryKey writable;
    // Flags are read only when the key has to be created, so SP_PERMIT neither affects nor is
    // logged for an existing key.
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
    // When the key exists but did not open for writing, the handle is closed and the write by path
    // makes its own attempt and reports its own error.
    const bool written = writable.IsOpen() ? registry.WriteValue(writable, valueName_, value_)
                                           : registry.WriteValue(root_, key_, valueName_, value_);
    if (!written) {
        GetDebugLog() << "RegistryAction::addKey: Could not write the value of key " << key_ << "."
                      << std::endl;
        return false;
    }
    LogItem(kItemRegValue, CStdStr(), item);
    return true;
}

bool RegistryAction::deleteKey() {
    Registry registry;
    // The value must go first, or the key would still hold it and not count as empty. A failed
    // deletion is logged, but the key is still tidied up and the action succeeds.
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
    // The result is not used: a key that is already missing counts as wiped out.
    registry.DeleteKey(root_, key_);
    return true;
}

bool RegistryAction::appendKey() {
    Registry registry;
    bool normalPermissions = true;
    bool noCreate = false;
    // Read before any registry access, because noCreate selects the branch below; SP_PERMIT is
    // therefore logged even when the key exists.
    readSpecialFlags("appendKey", normalPermissions, &noCreate);

    bool append = false;
    RegistryValue existing;
    // With noCreate the value must already be readable. Otherwise a missing key is created, a
    // readable value is appended to, and a key without the value gets a new one.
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
        // Without a separator there is no list to search, and the data is joined on even if it is
        // already there.
        if (!separator_.empty()) {
            // The data brings its own separator: ";C:\Tools" becomes "C:\Tools", which can be
            // compared with single entries. Only the first character of separator_ splits the
            // list.
            CStdStr wanted = data_;
            wanted.Replace(";", "");
            Tokenizer entries(existing.text.c_str(), separator_[0], Tokenizer::kSkipLeadingSpace);
            CStdStr entry;
            while (entries.NextToken(entry)) {
                if (platform::EqualIgnoringCase(entry, wanted)) {
                    GetDebugLog() << "RegistryAction::appendValue(Environment variable): Value "
                                     "already exists under the key "
                                  << valueName_ << "." << std::endl;
                    // An entry already present counts as success and nothing is written.
                    return true;
                }
            }
        }
        // The joined text goes into the value alone, so that performing the action again appends
        // the line's own data, not the text of the first run.
        value_ = existing;
        // The type comes from the existing value, not from the type word, so a plain string stays
        // plain on a STRX line. No separator is inserted: "C:\A" and ";C:\Tools" give
        // "C:\A;C:\Tools".
        value_.text = existing.text + data_;
    } else {
        // A new value takes the data unchanged, with any leading separator still on it.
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
    // Quotes are removed and blanks before a field are skipped, which is why QuoteField protects a
    // leading blank: HKLM,"Software\A,B",v gives back the key Software\A,B. The three calls must
    // follow the order in which MakeItem joins the fields.
    Tokenizer fields(item.c_str(), ',', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace);
    fields.NextToken(root);
    fields.NextToken(key);
    fields.NextToken(valueName);
}
