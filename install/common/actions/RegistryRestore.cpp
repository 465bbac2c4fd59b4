/*
 * Keeps the state a registry value had before it was changed, so that an uninstall can bring it
 * back. Capture turns the state into text and must run before the change; Record stores that text
 * in the uninstall log for each component, and Restore finds it, decodes it and writes it back.
 * The text is "-" for a value that did not exist, or a type digit, a colon and the data; empty
 * text means that nothing is kept. Record and Restore must be given the same item text, since it
 * forms the name of the entry.
 */
#include "actions/RegistryRestore.h"

#include <cstdlib>
#include <ostream>

#include "actions/RegistryAction.h"
#include "core/DebugLog.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "platform/AsciiText.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// Cannot be mistaken for an encoded value, which has a colon as its second character.
constexpr char kAbsent[] = "-";

CStdStr ToHex(const CStdStr& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    CStdStr hex;
    // The unsigned type keeps bytes from 0x80 up from giving a negative index. Each byte becomes
    // two digits, "A" giving "41", so line breaks or "=" in the data cannot disturb the log file.
    for (unsigned char c : text) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

// Empty input is valid and gives empty text, so "2:" stands for an empty string. After a failure
// the text may be partly filled and must not be used.
bool FromHex(const CStdStr& hex, CStdStr& text) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    text.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = platform::HexDigit(hex[i]);
        const int low = platform::HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        text += static_cast<char>(high * 16 + low);
    }
    return true;
}

// The recorded state as a value; false when it is not one of the encoded forms.
bool Decode(const CStdStr& state, RegistryValue& value) {
    if (state.size() < 2 || state[1] != ':') {
        return false;
    }
    const CStdStr data = state.Mid(2);
    switch (state[0]) {
        case '1': {
            // strtoul would read empty data as 0 and leave no rest, so it has to be refused
            // beforehand.
            if (data.empty()) {
                return false;
            }
            char* end = nullptr;
            const unsigned long number = std::strtoul(data.c_str(), &end, 10);
            // Refuses trailing characters, as in "12x", and, where unsigned long has 64 bits,
            // numbers such as 4294967296 that the cast would cut to 0.
            if (*end != '\0' || number > 0xFFFFFFFFul) {
                return false;
            }
            value.type = RegistryValue::kDword;
            value.number = static_cast<uint32_t>(number);
            return true;
        }
        case '2':
        case '3':
            value.type = state[0] == '2' ? RegistryValue::kString : RegistryValue::kExpandString;
            return FromHex(data, value.text);
        default:
            return false;
    }
}

CStdStr NameOf(const CStdStr& item) {
    return CStdStr(RegistryRestore::kPrefix) + item;
}

}  // namespace

CStdStr RegistryRestore::Capture(const CStdStr& root, const CStdStr& key,
                                 const CStdStr& valueName) {
    Registry registry;
    RegistryValue value;
    if (registry.ReadValue(root, key, valueName, value)) {
        switch (value.type) {
            case RegistryValue::kDword:
                // Numbers stay decimal, 12 giving "1:12"; the digits before the colon must match
                // the cases in Decode.
                return "1:" + std::to_string(value.number);
            case RegistryValue::kString:
                return "2:" + ToHex(value.text);
            case RegistryValue::kExpandString:
                return "3:" + ToHex(value.text);
            default:
                // A type without an encoding, such as binary, joins the values that exist but
                // cannot be read: both are logged and give empty text.
                break;
        }
    } else if (!registry.HasValue(root, key, valueName)) {
        return kAbsent;
    }
    GetDebugLog() << "RegistryRestore::Capture: the value " << valueName << " of key " << key
                  << " cannot be kept; the uninstall will delete it." << std::endl;
    return CStdStr();
}

void RegistryRestore::Record(const std::vector<CStdStr>& components, const CStdStr& item,
                             const CStdStr& state, bool ahead) {
    if (state.empty()) {
        return;
    }
    if (item.find('=') != std::string::npos) {
        // The log file splits its lines at the first "="; such a name cannot be looked up again.
        if (!ahead) {
            GetDebugLog() << "RegistryRestore::Record: cannot keep the value of " << item
                          << "; the uninstall will delete it." << std::endl;
        }
        return;
    }
    UninstallLog& log = GetUninstallLog();
    for (const CStdStr& component : components) {
        // The first state recorded wins. A later run would capture what the installation itself
        // wrote, and that must not replace the original.
        if (!log.GetSpecialValue(component, NameOf(item)).empty()) {
            continue;
        }
        if (ahead) {
            log.RecordSpecialValue(component, NameOf(item), state);
        } else {
            log.SetSpecialValue(component, NameOf(item), state);
        }
    }
}

bool RegistryRestore::Restore(const CStdStr& component, const CStdStr& item) {
    const CStdStr state = GetUninstallLog().GetSpecialValue(component, NameOf(item));
    if (state.empty()) {
        return false;
    }
    CStdStr root;
    CStdStr key;
    CStdStr valueName;
    RegistryAction::SplitItem(item, root, key, valueName);
    Registry registry;
    if (state == kAbsent) {
        // The value did not exist before, so going back means removing it, and then its key and
        // parents if that leaves them empty.
        registry.DeleteValue(root, key, valueName);
        registry.DeleteEmptyKey(root, key, true);
        return true;
    }
    RegistryValue value;
    if (!Decode(state, value)) {
        GetDebugLog() << "RegistryRestore::Restore: unreadable previous value of " << item << ": "
                      << state << std::endl;
        return false;
    }
    // The key may have gone in the meantime, so it is created before the value is written.
    if (!registry.CreateKey(root, key, true) || !registry.WriteValue(root, key, valueName, value)) {
        GetDebugLog() << "RegistryRestore::Restore: could not write back " << item << std::endl;
    }
    // True means that a readable state was found, even if writing it back failed; that failure
    // shows only in the log.
    return true;
}
