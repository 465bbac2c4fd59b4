/*
 * Writes one progress record into the shared packet, or returns false without a packet.
 */
#include "engine/IpcEngine.h"

#include "platform/CodePage.h"

bool IpcEngine::WritePacket(int kind, const CStdStr& text, int value) {
    if (Packet() == nullptr) {
        return false;
    }
    IpcPacket::Write(Packet(), kind, text, value, platform::AnsiCodePage());
    return true;
}
