// String values of the registry (Registry.h) as text, for the layer's own readers of the machine
// image (internal to the layer).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace platform {

// The first size bytes of value data as text, up to the first NUL.
std::string RegDataText(const std::vector<uint8_t>& data, uint32_t size);

// The text of a REG_SZ or REG_EXPAND_SZ value of a key below root, unexpanded; nullopt when the
// key or value is missing, cannot be read, or is of another type.
std::optional<std::string> ReadRegText(RegKey root, std::string_view key, std::string_view name);

}  // namespace platform
