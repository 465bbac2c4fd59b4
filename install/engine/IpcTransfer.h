// IpcTransfer: the progress sink that turns each operation into one record on the shared-memory
// channel (IpcHandler.h), through an IpcEngine end that it owns.
//
// The end is opened when the sink is made; a sink made while no front end has created the
// channel stays usable and every operation returns at once with nothing sent. Each operation
// sends the kind of its name (IpcPacketKind): range, sub-progress and advance with an empty text
// and the number as value; the status text; the title, a line feed and the message, value -1;
// SendPacket's kind as given. A command line (kPacketRunLater) longer than a record holds is not
// sent at all: cut, it would run another program.
#pragma once

#include <memory>

#include "core/GuiEngineTransfer.h"
#include "engine/IpcEngine.h"

class IpcTransfer : public GuiEngineTransfer {
  public:
    IpcTransfer();
    ~IpcTransfer() override;

    void SetProgressRange(int total) override;
    void StartSubProgress(int size) override;
    void AdvanceProgress(int step) override;
    void SetStatusText(const CStdStr& text, int value) override;
    void ShowMessage(const CStdStr& title, const CStdStr& text) override;
    void SendPacket(int kind, const CStdStr& text, int value) override;

  private:
    std::unique_ptr<IpcEngine> end_;
};
