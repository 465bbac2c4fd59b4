// reg query and reg set: the registry as the install library reads and writes it.
//
// Keys are written as a root name and a path, "HKLM\Software\Quill"; the roots are those of the
// core Registry (HKLM, HKU, HKCR, HKCU, HKCC). Values print as "name (REG_SZ) = data", the
// default value as "(Default)", a DWORD in hexadecimal and the items of a multi-string joined by
// "\0", as reg.exe shows them.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "core/CStdStr.h"
#include "core/Registry.h"
#include "core/RegistryEnumerator.h"
#include "core/RegistryValue.h"
#include "platform/Registry.h"

namespace machinetool {

namespace {

constexpr std::string_view kDefaultValueName = "(Default)";

struct TypeName {
    std::string_view name;
    int coreType;           // RegistryValue type code
    uint32_t platformType;  // the stored type number
};

constexpr TypeName kTypeNames[] = {
    {"REG_SZ", RegistryValue::kString, platform::kRegSz},
    {"REG_EXPAND_SZ", RegistryValue::kExpandString, platform::kRegExpandSz},
    {"REG_DWORD", RegistryValue::kDword, platform::kRegDword},
    {"REG_BINARY", RegistryValue::kBinary, platform::kRegBinary},
    {"REG_MULTI_SZ", RegistryValue::kMultiString, platform::kRegMultiSz},
    {"REG_QWORD", RegistryValue::kNone, platform::kRegQword},
    {"REG_NONE", RegistryValue::kNone, platform::kRegNone},
};

std::string_view CoreTypeName(int type) {
    for (const auto& t : kTypeNames) {
        if (t.coreType == type && type != RegistryValue::kNone) {
            return t.name;
        }
    }
    return "REG_NONE";
}

std::string PlatformTypeName(uint32_t type) {
    for (const auto& t : kTypeNames) {
        if (t.platformType == type) {
            return std::string(t.name);
        }
    }
    return "type " + std::to_string(type);
}

// "HKLM\Software\Quill" as root "HKLM" and key "Software\Quill"; false without a root name.
bool SplitKeyPath(const char* path, CStdStr& root, CStdStr& key) {
    const std::string_view text(path);
    const std::size_t separator = text.find('\\');
    root = CStdStr(text.substr(0, separator));
    key = separator == std::string_view::npos ? CStdStr() : CStdStr(text.substr(separator + 1));
    return !root.empty();
}

CStdStr ValueName(const char* name) {
    return name == kDefaultValueName ? CStdStr() : CStdStr(name);
}

void PrintValue(const CStdStr& name, std::string_view typeName, const std::string& data) {
    std::printf("    %s (%.*s) = %s\n",
                name.empty() ? std::string(kDefaultValueName).c_str() : name.c_str(),
                static_cast<int>(typeName.size()), typeName.data(), data.c_str());
}

std::string ValueText(const RegistryValue& value) {
    switch (value.type) {
        case RegistryValue::kDword: {
            char text[16];
            std::snprintf(text, sizeof text, "0x%x", value.number);
            return text;
        }
        case RegistryValue::kMultiString: {
            std::string joined;
            for (const auto& item : value.list) {
                joined += (joined.empty() ? "" : "\\0") + std::string(item.c_str());
            }
            return joined;
        }
        default:
            return value.text.c_str();
    }
}

// The predefined handle of a root name, for enumerating value names (the core Registry reads
// values by name only).
platform::RegKey RootHandle(const CStdStr& root) {
    struct Root {
        const char* name;
        platform::RegKey key;
    };
    static constexpr Root kRoots[] = {
        {"HKLM", platform::kHKeyLocalMachine},  {"HKU", platform::kHKeyUsers},
        {"HKCR", platform::kHKeyClassesRoot},   {"HKCU", platform::kHKeyCurrentUser},
        {"HKCC", platform::kHKeyCurrentConfig},
    };
    for (const auto& r : kRoots) {
        if (CompareIgnoreCase(root.c_str(), r.name) == 0) {
            return r.key;
        }
    }
    return platform::kNullRegKey;
}

// The value names of a key in stored order, with their stored types.
struct NamedType {
    CStdStr name;
    uint32_t type;
};
std::vector<NamedType> ValueNames(const CStdStr& root, const CStdStr& key) {
    std::vector<NamedType> names;
    platform::RegKey handle = platform::kNullRegKey;
    if (platform::OpenRegKey(RootHandle(root), key.c_str(), platform::kKeyQueryValue, &handle) !=
        0) {
        return names;
    }
    std::vector<char> buffer(platform::kMaxValueNameLength + 1);
    for (uint32_t index = 0;; ++index) {
        uint32_t size = static_cast<uint32_t>(buffer.size());
        uint32_t type = 0;
        if (platform::EnumRegValue(handle, index, buffer.data(), &size, &type, nullptr, nullptr) !=
            0) {
            break;
        }
        names.push_back({CStdStr(buffer.data(), size), type});
    }
    platform::CloseRegKey(handle);
    return names;
}

class SubKeyCollector : public RegistryEnumerator {
  public:
    bool OnKey(const CStdStr& subKeyName) override {
        names.insert(names.begin(), subKeyName);  // handed over last first
        return true;
    }
    std::vector<CStdStr> names;
};

// reg query <key path> [value]: one value, or the key's values and sub-keys.
int Query(Args args) {
    CStdStr root;
    CStdStr key;
    if (!SplitKeyPath(args[0], root, key)) {
        return kExitUsage;
    }
    Registry registry;
    if (!registry.KeyExists(root, key)) {
        std::fprintf(stderr, "reg: no key %s\n", args[0]);
        return kExitFailed;
    }
    if (args.size() == 2) {
        const CStdStr name = ValueName(args[1]);
        RegistryValue value;
        if (!registry.ReadValue(root, key, name, value)) {
            std::fprintf(stderr, "reg: no readable value %s in %s\n", args[1], args[0]);
            return kExitFailed;
        }
        std::printf("%s\n", args[0]);
        PrintValue(name, CoreTypeName(value.type), ValueText(value));
        return kExitOk;
    }
    std::printf("%s\n", args[0]);
    for (const auto& [name, type] : ValueNames(root, key)) {
        RegistryValue value;
        if (registry.ReadValue(root, key, name, value)) {
            PrintValue(name, CoreTypeName(value.type), ValueText(value));
        } else {
            PrintValue(name, PlatformTypeName(type), "(not read by Registry)");
        }
    }
    SubKeyCollector subKeys;
    registry.Enumerate(root, key, subKeys);
    for (const auto& name : subKeys.names) {
        std::printf("    %s\\\n", name.c_str());
    }
    return kExitOk;
}

// reg set <key path> <name> <type> <data>: creates the key when missing, then writes the value.
int Set(Args args) {
    CStdStr root;
    CStdStr key;
    if (args.size() != 4 || !SplitKeyPath(args[0], root, key)) {
        return kExitUsage;
    }
    RegistryValue value;
    for (const auto& t : kTypeNames) {
        if (CompareIgnoreCase(args[2], std::string(t.name).c_str()) == 0) {
            value.type = t.coreType;
        }
    }
    if (value.type == RegistryValue::kDword) {
        char* end = nullptr;
        errno = 0;
        const unsigned long number = std::strtoul(args[3], &end, 0);
        if (*args[3] == '\0' || *args[3] == '-' || *end != '\0' || errno != 0 ||
            number > 0xFFFFFFFFul) {
            std::fprintf(stderr, "reg: %s is not a DWORD\n", args[3]);
            return kExitFailed;
        }
        value.number = static_cast<uint32_t>(number);
    } else if (value.type == RegistryValue::kString || value.type == RegistryValue::kExpandString ||
               value.type == RegistryValue::kBinary) {
        value.text = args[3];
    } else {
        std::fprintf(stderr,
                     "reg: type %s cannot be written (REG_SZ, REG_EXPAND_SZ, REG_DWORD, "
                     "REG_BINARY)\n",
                     args[2]);
        return kExitFailed;
    }
    Registry registry;
    if (!registry.CreateKey(root, key, true) ||
        !registry.WriteValue(root, key, ValueName(args[1]), value)) {
        std::fprintf(stderr, "reg: could not write %s to %s\n", args[1], args[0]);
        return kExitFailed;
    }
    std::printf("%s\n", args[0]);
    PrintValue(ValueName(args[1]), CoreTypeName(value.type),
               value.type == RegistryValue::kDword ? ValueText(value) : args[3]);
    return kExitOk;
}

}  // namespace

int Reg(Args args) {
    const std::string_view verb(args[0]);
    if (verb == "query" && args.size() <= 3) {
        return Query(args.subspan(1));
    }
    if (verb == "set") {
        return Set(args.subspan(1));
    }
    return kExitUsage;
}

}  // namespace machinetool
