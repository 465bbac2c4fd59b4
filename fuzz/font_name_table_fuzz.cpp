// Fuzz target of the TrueType naming-table reader: any bytes as a font file a package brings,
// looked up for the family, subfamily and full names, on a machine whose ANSI code page is UTF-8
// (the default) and on one with code page 1252. A lookup that finds a name must give text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "core/FontNameTable.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    platform::Machine& machine = platform::Machine::Local();
    for (uint32_t machineCodePage : {platform::kCodePageUtf8, 1252u}) {
        machine.ChangeProfile(
            [&](platform::MachineProfile& profile) { profile.codePage = machineCodePage; });
        for (uint16_t nameId : {1, 2, 4}) {
            CStdStr text;
            const FontNameTable::Result result = FontNameTable::Find(file, nameId, text);
            fuzz::Require(result != FontNameTable::Result::kFound || !text.empty(),
                          "FontNameTable::Find found an empty name");
        }
    }
    machine.ChangeProfile(
        [](platform::MachineProfile& profile) { profile.codePage = platform::kCodePageUtf8; });
    return 0;
}
