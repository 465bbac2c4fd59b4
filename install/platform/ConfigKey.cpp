/*
 * Wraps one owned registry handle, with open and create calls that fill it and typed reads, writes
 * and enumeration that use it. Each open or create closes the handle held before, so an object can
 * be used again, but after a failed call it no longer holds its old key. The typed reads go
 * through ReadRaw, which fetches the bytes without looking at the stored type; the writes build
 * the exact byte layout that those reads take apart.
 */
#include "platform/ConfigKey.h"

#include "platform/LastError.h"

namespace platform {

// Resetting the handle makes a second call harmless, which the destructor relies on after an
// explicit close.
void ConfigKey::Close() {
    if (key_ != kNullRegKey) {
        CloseRegKey(key_);
        key_ = kNullRegKey;
    }
}

uint32_t ConfigKey::OpenMachinePath(const std::string& computer, std::string_view path,
                                    uint32_t access) {
    Close();
    // The root handle is a temporary object, so it is closed on every return, while the key opened
    // below it stays in this object.
    ConfigKey hklm;
    const uint32_t error = ConnectRegistry(computer, kHKeyLocalMachine, &hklm.key_);
    if (error != kErrorSuccess) {
        return error;
    }
    return Open(hklm, path, access);
}

uint32_t ConfigKey::CreateMachinePath(const std::string& computer, std::string_view path,
                                      uint32_t access) {
    Close();
    ConfigKey hklm;
    const uint32_t error = ConnectRegistry(computer, kHKeyLocalMachine, &hklm.key_);
    if (error != kErrorSuccess) {
        return error;
    }
    return Create(hklm, path, access);
}

uint32_t ConfigKey::OpenPath(RegKey root, std::string_view path, uint32_t access) {
    Close();
    return OpenRegKey(root, path, access, &key_);
}

uint32_t ConfigKey::CreatePath(RegKey root, std::string_view path, uint32_t access) {
    Close();
    return CreateRegKey(root, path, kRegOptionNonVolatile, access, nullptr, &key_, nullptr);
}

uint32_t ConfigKey::Open(const ConfigKey& parent, std::string_view subKey, uint32_t access) {
    // This object's key is closed before the parent's handle is read, so the parent must be a
    // different object.
    Close();
    return OpenRegKey(parent.key_, subKey, access, &key_);
}

uint32_t ConfigKey::Create(const ConfigKey& parent, std::string_view subKey, uint32_t access) {
    Close();
    return CreateRegKey(parent.key_, subKey, kRegOptionNonVolatile, access, nullptr, &key_,
                        nullptr);
}

bool ConfigKey::ReadRaw(std::string_view name, std::string* data) const {
    uint32_t size = 0;
    // The first query passes no buffer and learns the size; the second fetches the bytes. An empty
    // value succeeds without a second query.
    if (QueryRegValue(key_, name, nullptr, nullptr, &size) != kErrorSuccess) {
        return false;
    }
    data->assign(size, '\0');
    if (size != 0 && QueryRegValue(key_, name, nullptr, reinterpret_cast<uint8_t*>(data->data()),
                                   &size) != kErrorSuccess) {
        return false;
    }
    // The second query may report a smaller size than the first, so the text is cut to what was
    // really delivered.
    data->resize(size);
    return true;
}

bool ConfigKey::ReadDword(std::string_view name, uint32_t* value) const {
    std::string data;
    // Data of any size but four is refused, and the caller's value then stays as it was.
    if (!ReadRaw(name, &data) || data.size() != 4) {
        return false;
    }
    *value = 0;
    // Goes from the highest byte down: 34 12 00 00 gives 0x1234. The cast to unsigned keeps bytes
    // above 0x7F from being sign-extended.
    for (int i = 3; i >= 0; --i) {
        *value = *value << 8 | static_cast<uint8_t>(data[static_cast<size_t>(i)]);
    }
    return true;
}

std::string ConfigKey::ReadText(std::string_view name) const {
    std::string data;
    if (!ReadRaw(name, &data)) {
        return {};
    }
    if (const size_t nul = data.find('\0'); nul != std::string::npos) {
        data.resize(nul);
    }
    return data;
}

std::vector<std::string> ConfigKey::ReadMultiText(std::string_view name) const {
    std::vector<std::string> texts;
    std::string data;
    if (!ReadRaw(name, &data)) {
        return texts;
    }
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\0', start);
        // Data without a closing NUL still yields its last text.
        if (end == std::string::npos) {
            end = data.size();
        }
        // An empty text marks the end of the list: "a\0b\0\0" gives "a" and "b", then stops at
        // offset 4.
        if (end == start) {
            break;
        }
        texts.emplace_back(data, start, end - start);
        start = end + 1;
    }
    return texts;
}

uint32_t ConfigKey::WriteDword(std::string_view name, uint32_t value) const {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return SetRegValue(key_, name, kRegDword, bytes, 4);
}

uint32_t ConfigKey::WriteText(std::string_view name, const std::string& text, uint32_t type) const {
    // The size counts the NUL that c_str() supplies, so "AB" is stored as three bytes.
    return SetRegValue(key_, name, type, reinterpret_cast<const uint8_t*>(text.c_str()),
                       static_cast<uint32_t>(text.size() + 1));
}

uint32_t ConfigKey::WriteMultiText(std::string_view name,
                                   const std::vector<std::string>& texts) const {
    std::string data;
    for (const std::string& text : texts) {
        data += text;
        data += '\0';
    }
    // The extra NUL ends the list; an empty list is stored as this one byte. An empty text among
    // the others would make ReadMultiText stop there.
    data += '\0';
    return SetRegValue(key_, name, kRegMultiSz, reinterpret_cast<const uint8_t*>(data.data()),
                       static_cast<uint32_t>(data.size()));
}

std::vector<std::string> ConfigKey::SubKeyNames() const {
    std::vector<std::string> names;
    for (uint32_t index = 0;; ++index) {
        char name[kMaxKeyNameLength + 1];
        // The call overwrites the size with the name's length, so it is set back to the full
        // buffer on each round.
        uint32_t size = sizeof(name);
        if (EnumRegKey(key_, index, name, &size) != kErrorSuccess) {
            break;
        }
        names.emplace_back(name, size);
    }
    return names;
}

std::vector<std::string> ConfigKey::ValueNames() const {
    std::vector<std::string> names;
    for (uint32_t index = 0;; ++index) {
        std::string name(kMaxValueNameLength + 1, '\0');
        uint32_t size = static_cast<uint32_t>(name.size());
        if (EnumRegValue(key_, index, name.data(), &size, nullptr, nullptr, nullptr) !=
            kErrorSuccess) {
            break;
        }
        name.resize(size);
        names.push_back(std::move(name));
    }
    return names;
}

uint32_t ConfigKey::DeleteTree(std::string_view subKey) const {
    ConfigKey key;
    uint32_t error = key.Open(*this, subKey, kKeyAllAccess);
    if (error != kErrorSuccess) {
        return error;
    }
    // The child names are collected before the first deletion, so deleting cannot shift the
    // indexes of the enumeration. The first error ends the work and leaves what was already
    // deleted gone.
    for (const std::string& child : key.SubKeyNames()) {
        error = key.DeleteTree(child);
        if (error != kErrorSuccess) {
            return error;
        }
    }
    // The handle is given up before the key itself is deleted through its parent.
    key.Close();
    return DeleteRegKey(key_, subKey);
}

}  // namespace platform
