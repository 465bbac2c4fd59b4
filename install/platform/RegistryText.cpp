/*
 * Reads a string value by asking for its type and size first, then its bytes, and cuts the bytes
 * at the first NUL.
 */
#include "platform/RegistryText.h"

namespace platform {

std::string RegDataText(const std::vector<uint8_t>& data, uint32_t size) {
    // size must not exceed data.size(); bytes past it are ignored.
    std::string text(data.begin(), data.begin() + size);
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        text.resize(nul);
    }
    return text;
}

std::optional<std::string> ReadRegText(RegKey root, std::string_view key, std::string_view name) {
    RegKey opened = kNullRegKey;
    if (OpenRegKey(root, key, kKeyQueryValue, &opened) != 0) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    uint32_t type = 0;
    uint32_t size = 0;
    // The first call passes no buffer and only learns type and size, so other types are refused
    // before anything is allocated.
    if (QueryRegValue(opened, name, &type, nullptr, &size) == 0 &&
        (type == kRegSz || type == kRegExpandSz)) {
        std::vector<uint8_t> data(size);
        if (QueryRegValue(opened, name, &type, data.data(), &size) == 0) {
            text = RegDataText(data, size);
        }
    }
    CloseRegKey(opened);
    return text;
}

}  // namespace platform
