// An open key of the registry (Registry.h) with the typed reads and writes that the service and
// spooler databases keep their configuration with. The key is closed with the object.
//
// Texts are written with their NUL, as Windows stores REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ
// data; reads stop at the first NUL. DWORDs are four bytes, little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace platform {

class ConfigKey {
  public:
    ConfigKey() = default;
    ~ConfigKey() { Close(); }
    ConfigKey(const ConfigKey&) = delete;
    ConfigKey& operator=(const ConfigKey&) = delete;

    // HKLM of the computer (empty name: the local machine), then the path below it; 0 or the
    // registry's error.
    uint32_t OpenMachinePath(const std::string& computer, std::string_view path, uint32_t access);
    // The same, creating missing keys.
    uint32_t CreateMachinePath(const std::string& computer, std::string_view path, uint32_t access);
    // A path below a predefined root of the local machine (HKEY_CURRENT_USER and the like).
    uint32_t OpenPath(RegKey root, std::string_view path, uint32_t access);
    uint32_t CreatePath(RegKey root, std::string_view path, uint32_t access);
    // A sub-key of an open key.
    uint32_t Open(const ConfigKey& parent, std::string_view subKey, uint32_t access);
    uint32_t Create(const ConfigKey& parent, std::string_view subKey, uint32_t access);

    RegKey Get() const { return key_; }

    bool ReadDword(std::string_view name, uint32_t* value) const;
    // Empty when the value is missing.
    std::string ReadText(std::string_view name) const;
    std::vector<std::string> ReadMultiText(std::string_view name) const;

    uint32_t WriteDword(std::string_view name, uint32_t value) const;
    uint32_t WriteText(std::string_view name, const std::string& text,
                       uint32_t type = kRegSz) const;
    uint32_t WriteMultiText(std::string_view name, const std::vector<std::string>& texts) const;

    // The names of the sub-keys, in registry order.
    std::vector<std::string> SubKeyNames() const;
    // The names of the values, in registry order.
    std::vector<std::string> ValueNames() const;
    // Deletes a sub-key with everything below it.
    uint32_t DeleteTree(std::string_view subKey) const;

  private:
    void Close();
    bool ReadRaw(std::string_view name, std::string* data) const;

    RegKey key_ = kNullRegKey;
};

}  // namespace platform
