#include "Uninstall/IpcGui.h"

IpcGui::~IpcGui() {
    Stop();
}

std::vector<CStdStr> IpcGui::TakeCommands() {
    std::lock_guard lock(commandsMutex_);
    std::vector<CStdStr> commands;
    commands.swap(commands_);
    return commands;
}

bool IpcGui::WritePacket(int kind, const CStdStr& text, int value) {
    return false;
}

bool IpcGui::OnMessage() {
    int kind = 0;
    int value = 0;
    CStdStr text;
    if (Packet() == nullptr ||
        !IpcPacket::Read(Packet(), sizeof(IpcPacket), &kind, &text, &value)) {
        return true;
    }
    if (kind == ProgressView::kRunLater) {
        std::lock_guard lock(commandsMutex_);
        commands_.push_back(text);
    } else if (kind >= ProgressView::kRange && kind <= ProgressView::kMessage &&
               showRecords_.load()) {
        view_.CallAfter([this, kind, text, value] { view_.Apply(kind, text, value); });
    }
    return true;
}
