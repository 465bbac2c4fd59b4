// Fuzz target of the progress channel's record reader: any bytes as the shared block another
// process wrote. A record that reads, written again, must read back the same, its text cut to
// the longest a record carries (a text filling its whole field has no NUL and reads whole).
#include <cstddef>
#include <cstdint>

#include "FuzzMachine.h"
#include "channel/IpcPacket.h"
#include "core/CStdStr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int kind = 0;
    int value = 0;
    CStdStr text;
    if (!IpcPacket::Read(data, size, &kind, &text, &value)) {
        return 0;
    }
    fuzz::Require(text.size() <= sizeof(IpcPacket::text), "IpcPacket::Read text too long", text);
    IpcPacket block;
    IpcPacket::Write(&block, kind, text, value);
    int kindAgain = 0;
    int valueAgain = 0;
    CStdStr textAgain;
    fuzz::Require(IpcPacket::Read(&block, sizeof(block), &kindAgain, &textAgain, &valueAgain) &&
                      kindAgain == kind &&
                      textAgain == text.Left(static_cast<int>(IpcPacket::kMaxText)) &&
                      valueAgain == value,
                  "IpcPacket: the record did not read back", textAgain);
    return 0;
}
