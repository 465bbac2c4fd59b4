// Fuzz target of the machine snapshot's text (a file that tests and the demo keep and compare):
// any bytes as a snapshot. What reads must write a text that reads again to the same text, and a
// snapshot must not differ from itself read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzMachine.h"
#include "platform/MachineSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::MachineSnapshot snapshot;
    std::string error;
    if (!platform::MachineSnapshot::Parse(text, &snapshot, &error)) {
        fuzz::Require(!error.empty(), "a refused snapshot without a message");
        return 0;
    }
    const std::string written = snapshot.Text();
    platform::MachineSnapshot again;
    fuzz::Require(platform::MachineSnapshot::Parse(written, &again, &error),
                  "the written snapshot does not read again", error + "\n" + written);
    fuzz::Require(again.Text() == written, "the snapshot read again writes differently", written);
    fuzz::Require(platform::MachineSnapshot::Difference(snapshot, again).empty(),
                  "the snapshot differs from itself read back", written);
    return 0;
}
