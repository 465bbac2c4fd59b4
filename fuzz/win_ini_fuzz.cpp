// Fuzz target of the profile file WIN.INI: any bytes as the file (which programs and users edit
// by hand). Values are read within the buffer, and a value written with WriteProfileString must
// read back as written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzMachine.h"
#include "platform/Profile.h"
#include "platform/SystemFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    const std::string path = platform::GetWindowsDirectory() + "\\WIN.INI";
    if (!fuzz::FuzzMachine::WriteInput(path, data, size)) {
        return 0;
    }
    char buffer[256];
    for (const char* key : {"device", "Spooler", "LPT1:", ""}) {
        const uint32_t copied =
            platform::GetProfileString("ports", key, "-", buffer, sizeof buffer);
        fuzz::Require(copied < sizeof buffer && buffer[copied] == '\0',
                      "the value is not within the buffer", key);
    }
    fuzz::Require(platform::WriteProfileString("ports", "LPT1:", "9600,n,8,1"),
                  "the value cannot be written");
    const uint32_t copied =
        platform::GetProfileString("Ports", "lpt1:", "-", buffer, sizeof buffer);
    fuzz::Require(std::string(buffer, copied) == "9600,n,8,1", "the value written reads back as",
                  std::string(buffer, copied));
    return 0;
}
