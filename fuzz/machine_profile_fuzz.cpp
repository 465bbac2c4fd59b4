// Fuzz target of the machine profile: any bytes as profile.ini of a machine folder (a file that
// tests, tools and users write by hand), loaded over the defaults. The profile saved from what
// was loaded must load again to the same profile.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzMachine.h"
#include "platform/MachineProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    const std::filesystem::path file = fuzz::FuzzMachine::Root() / "fuzz-profile.ini";
    {
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!stream) {
            return 0;
        }
    }
    platform::MachineProfile profile;
    if (!profile.Load(file)) {
        return 0;
    }
    const std::filesystem::path saved = fuzz::FuzzMachine::Root() / "fuzz-saved.ini";
    fuzz::Require(profile.Save(saved), "the profile cannot be saved", profile.ToText());
    platform::MachineProfile again;
    fuzz::Require(again.Load(saved), "the saved profile cannot be loaded", profile.ToText());
    fuzz::Require(again == profile, "the saved profile loads differently", profile.ToText());
    return 0;
}
