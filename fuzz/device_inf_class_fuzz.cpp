// Fuzz target of the setup library's INF class reader: any bytes as a device INF (ANSI, UTF-8 or
// UTF-16 with its byte-order mark), whose [Version] section gives the class name and GUID that
// SetupDiGetINFClass reports, with the size query and a buffer that is too small.
#include <cstddef>
#include <cstdint>

#include "FuzzMachine.h"
#include "platform/DeviceSetup.h"

namespace {

constexpr char kInputPath[] = "C:\\Fuzz\\device.inf";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    uint8_t guid[16];
    uint32_t required = 0;
    (void)platform::SetupDiGetInfClass(kInputPath, guid, nullptr, 0, &required);
    char small[4];
    (void)platform::SetupDiGetInfClass(kInputPath, guid, small, sizeof small, &required);
    char className[64];
    (void)platform::SetupDiGetInfClass(kInputPath, nullptr, className, sizeof className, nullptr);
    return 0;
}
