// Fuzz target of the progress channel's record reader: any bytes as the shared block another
// process wrote. A record that reads, written again, must read back the same, its text cut to
// the longest start a record carries that ends between two UTF-8 characters (a text filling its
// whole field has no NUL and reads whole).
#include <cstddef>
#include <cstdint>

#include "FuzzMachine.h"
#include "channel/IpcPacket.h"
#include "core/CStdStr.h"
#include "platform/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int kind = 0;
    int value = 0;
    CStdStr text;
    if (!IpcPacket::Read(data, size, &kind, &text, &value)) {
        return 0;
    }
    fuzz::Require(text.size() <= sizeof(IpcPacket::text), "IpcPacket::Read text too long", text);
    IpcPacket block;
    IpcPacket::Write(&block, kind, text, value, platform::kCodePageUtf8);
    int kindAgain = 0;
    int valueAgain = 0;
    CStdStr textAgain;
    // A text longer than a record loses at most the three bytes of a UTF-8 letter cut short.
    fuzz::Require(
        IpcPacket::Read(&block, sizeof(block), &kindAgain, &textAgain, &valueAgain) &&
            kindAgain == kind && text.starts_with(textAgain) &&
            (text.size() <= IpcPacket::kMaxText ? textAgain.size() == text.size()
                                                : textAgain.size() + 3 >= IpcPacket::kMaxText) &&
            valueAgain == value,
        "IpcPacket: the record did not read back", textAgain);
    return 0;
}
