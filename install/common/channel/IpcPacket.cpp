/*
 * Moves one record between a caller's values and a raw memory block, going through a local
 * IpcPacket both ways, so the block needs no particular alignment.
 */
#include "channel/IpcPacket.h"

#include <cstring>
#include <string_view>

#include "platform/CodePage.h"

void IpcPacket::Write(void* block, int kind, const CStdStr& text, int value, uint32_t codePage) {
    // The member initialisers zero the text field, so no bytes of an earlier, longer text remain
    // in the block behind a shorter one.
    IpcPacket packet;
    packet.kind = kind;
    const size_t length = platform::CharacterBoundary(
        codePage, std::string_view(text.c_str(), std::strlen(text.c_str())), kMaxText);
    std::memcpy(packet.text, text.c_str(), length);
    packet.text[length] = '\0';
    packet.value = value;
    std::memcpy(block, &packet, sizeof(packet));
}

bool IpcPacket::Read(const void* block, size_t size, int* kind, CStdStr* text, int* value) {
    if (block == nullptr || size < sizeof(IpcPacket)) {
        return false;
    }
    // One copy first: the block is shared, and another process may write it meanwhile.
    IpcPacket packet;
    std::memcpy(&packet, block, sizeof(packet));
    *kind = packet.kind;
    *text = CStdStr(packet.text, strnlen(packet.text, sizeof(packet.text)));
    *value = packet.value;
    return true;
}
