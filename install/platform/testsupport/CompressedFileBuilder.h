// Builds small compressed files for tests: "SZDD" files as the Windows expand tools write them,
// and cabinets ("MSCF") whose files are stored or MSZIP-compressed (deflate blocks made with
// zlib), so that the expansion is tested on real data without fixtures on disk.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::testsupport {

// An SZDD file of the data. The LZSS stream holds literals only, and runs of at least three
// blanks at the very start as matches into the window's initial blanks, so that the expander's
// match path is exercised too. `missing` is the name's last character ('\0': none stored).
std::string BuildSzdd(std::string_view data, char missing);

enum class CabCompression { kStored, kMsZip };

// A cabinet of one folder holding the files (name, data) in order, stored or compressed with
// MSZIP in blocks of at most 32 KB. `corruptData` flips a byte of the first data block's payload
// (the checksum fields are left 0, so only the decompression can notice).
std::string BuildCabinet(const std::vector<std::pair<std::string, std::string>>& files,
                         CabCompression compression, bool corruptData = false);

}  // namespace platform::testsupport
