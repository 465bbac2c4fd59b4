#include "engine/OwnedTransfer.h"

#include "platform/TestReset.h"

namespace {

std::unique_ptr<GuiEngineTransfer>& Owned() {
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&OwnedTransfer::ResetForTests);
    static std::unique_ptr<GuiEngineTransfer> owned;
    return owned;
}

}  // namespace

GuiEngineTransfer* OwnedTransfer::Get() {
    return Owned().get();
}

void OwnedTransfer::Replace(std::unique_ptr<GuiEngineTransfer> sink) {
    std::unique_ptr<GuiEngineTransfer>& owned = Owned();
    if (owned != nullptr && GuiTransfer == owned.get()) {
        GuiTransfer = NullSink();
    }
    owned.reset();
    owned = std::move(sink);
}

GuiEngineTransfer* OwnedTransfer::GetOrCreateDefault() {
    std::unique_ptr<GuiEngineTransfer>& owned = Owned();
    if (owned == nullptr) {
        owned = std::make_unique<GuiEngineTransfer>();
    }
    return owned.get();
}

GuiEngineTransfer* OwnedTransfer::NullSink() {
    static GuiEngineTransfer sink;
    return &sink;
}

void OwnedTransfer::ResetForTests() {
    Free();
    GuiTransfer = nullptr;
}
