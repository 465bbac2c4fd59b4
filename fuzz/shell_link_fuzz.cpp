// Fuzz target of the shell link reader of the platform layer: any bytes as a ".lnk" file (a link
// a user or another program left in a start-menu folder). A link that reads, written again,
// must read back with the same target and icon index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ShellLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::ShellLinkData link;
    if (!platform::DecodeShellLink(bytes, &link)) {
        return 0;
    }
    platform::ShellLinkData again;
    if (!platform::DecodeShellLink(platform::EncodeShellLink(link, 0, 0, 0), &again) ||
        again.target != link.target || again.iconIndex != link.iconIndex) {
        std::abort();
    }
    return 0;
}
