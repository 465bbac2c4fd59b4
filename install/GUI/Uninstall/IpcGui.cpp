/*
 * Sorts the records that arrive on the listener thread: they are posted to the view, kept under a
 * mutex until the GUI thread takes them, or dropped, as the current run's setting says.
 */
#include "Uninstall/IpcGui.h"

#include <utility>

namespace {

std::vector<CStdStr> Take(std::mutex& mutex, std::vector<CStdStr>& kept) {
    std::lock_guard lock(mutex);
    // The lock is held until the list has been swapped for an empty one, so a record arriving
    // meanwhile lands in the next take and is not lost.
    return std::exchange(kept, {});
}

}  // namespace

IpcGui::~IpcGui() {
    Stop();
}

std::vector<CStdStr> IpcGui::TakeCommands() {
    return Take(keptMutex_, commands_);
}

std::vector<CStdStr> IpcGui::TakeBoxes() {
    return Take(keptMutex_, boxes_);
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
    const Records records = records_.load();
    if (kind == ProgressView::kRunLater) {
        std::lock_guard lock(keptMutex_);
        commands_.push_back(text);
    } else if (kind >= ProgressView::kRange && kind <= ProgressView::kMessage &&
               records == Records::kShown) {
        // The text is captured by value: this call has returned by the time the GUI thread applies
        // the record.
        view_.CallAfter([this, kind, text, value] { view_.Apply(kind, text, value); });
    } else if (kind == ProgressView::kMessage && records == Records::kBoxesKept) {
        std::lock_guard lock(keptMutex_);
        boxes_.push_back(text);
    }
    return true;
}
