#include "engine/IpcTransfer.h"

#include <cstring>

#include "core/DebugLog.h"

namespace {

// The record kind of a command line to run later.
constexpr int kCommandLineKind = 5;

}  // namespace

IpcTransfer::IpcTransfer() : end_(std::make_unique<IpcEngine>()) {
    // Without a front end the sink stays usable and sends nothing.
    end_->Initialize(IpcHandler::kOpener);
}

IpcTransfer::~IpcTransfer() = default;

void IpcTransfer::SetProgressRange(int total) {
    end_->Send(0, CStdStr(), total);
}

void IpcTransfer::StartSubProgress(int size) {
    end_->Send(1, CStdStr(), size);
}

void IpcTransfer::AdvanceProgress(int step) {
    end_->Send(2, CStdStr(), step);
}

void IpcTransfer::SetStatusText(const CStdStr& text, int value) {
    end_->Send(3, text, value);
}

void IpcTransfer::ShowMessage(const CStdStr& title, const CStdStr& text) {
    end_->Send(4, title + "\n" + text, -1);
}

void IpcTransfer::SendPacket(int kind, const CStdStr& text, int value) {
    const size_t length = std::strlen(text.c_str());
    if (kind == kCommandLineKind && length > IpcPacket::kMaxText) {
        GetDebugLog() << "IpcTransfer::SendPacket: command line too long for the progress channel ("
                      << length << " characters); not sent." << std::endl;
        return;
    }
    end_->Send(kind, text, value);
}
