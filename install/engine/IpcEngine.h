// IpcEngine: Engine's end of the progress channel (the opener). It only sends.
#pragma once

#include "channel/IpcHandler.h"

class IpcEngine : public IpcHandler {
  protected:
    // Stores kind, the text (cut to 511 bytes, never inside a character of the machine's ANSI
    // code page) and value in the shared record.
    bool WritePacket(int kind, const CStdStr& text, int value) override;
    // Engine never listens.
    bool OnMessage() override { return false; }
};
