#include "engine/IpcEngine.h"

bool IpcEngine::WritePacket(int kind, const CStdStr& text, int value) {
    if (Packet() == nullptr) {
        return false;
    }
    IpcPacket::Write(Packet(), kind, text, value);
    return true;
}
