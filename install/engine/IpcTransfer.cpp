/*
 * Passes each progress operation to the owned IpcEngine end, which the constructor opens. The
 * results of Initialize and Send are dropped, so a caller gets no sign of a record that did not
 * arrive.
 */
#include "engine/IpcTransfer.h"

#include <cstring>

#include "core/DebugLog.h"

IpcTransfer::IpcTransfer() : end_(std::make_unique<IpcEngine>()) {
    // Without a front end the sink stays usable and sends nothing.
    end_->Initialize(IpcHandler::kOpener);
}

IpcTransfer::~IpcTransfer() = default;

void IpcTransfer::SetProgressRange(int total) {
    end_->Send(kPacketSetProgressRange, CStdStr(), total);
}

void IpcTransfer::StartSubProgress(int size) {
    end_->Send(kPacketStartSubProgress, CStdStr(), size);
}

void IpcTransfer::AdvanceProgress(int step) {
    end_->Send(kPacketAdvanceProgress, CStdStr(), step);
}

void IpcTransfer::SetStatusText(const CStdStr& text, int value) {
    end_->Send(kPacketSetStatusText, text, value);
}

void IpcTransfer::ShowMessage(const CStdStr& title, const CStdStr& text) {
    end_->Send(kPacketShowMessage, title + "\n" + text, -1);
}

void IpcTransfer::SendPacket(int kind, const CStdStr& text, int value) {
    const size_t length = std::strlen(text.c_str());
    // The limit applies to command lines alone: 511 bytes are sent, 512 are logged and dropped.
    // Other kinds go on to Send, where a long text is cut.
    if (kind == kPacketRunLater && length > IpcPacket::kMaxText) {
        GetDebugLog() << "IpcTransfer::SendPacket: command line too long for the progress channel ("
                      << length << " characters); not sent." << std::endl;
        return;
    }
    end_->Send(kind, text, value);
}
