// Builds small cabinet files for tests: one folder of stored (uncompressed) data holding the
// given files, as cabinet makers lay it out (header, folder, file entries, data blocks of at most
// 32 KB without checksums).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::testsupport {

// The cabinet's bytes; each pair is a name inside the cabinet and the file's content.
std::vector<uint8_t> BuildCabinet(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace platform::testsupport
