#include "engine/OwnedTransfer.h"

#include "platform/TestReset.h"

namespace {

// The owned sink. A plain pointer, so that nothing frees the sink at exit: it is freed by the
// library's detach while what it uses (the platform's handle tables) still lives, and at process
// exit it is left to the end of the process.
GuiEngineTransfer*& Owned() {
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&OwnedTransfer::ResetForTests);
    static GuiEngineTransfer* owned = nullptr;
    return owned;
}

}  // namespace

GuiEngineTransfer* OwnedTransfer::Get() {
    return Owned();
}

void OwnedTransfer::Replace(std::unique_ptr<GuiEngineTransfer> sink) {
    GuiEngineTransfer*& owned = Owned();
    if (owned != nullptr && GuiTransfer == owned) {
        GuiTransfer = NullSink();
    }
    // Destroyed before the new sink is taken, as the one channel or window passes over.
    std::unique_ptr<GuiEngineTransfer> old(owned);
    owned = nullptr;
    old.reset();
    owned = sink.release();
}

GuiEngineTransfer* OwnedTransfer::GetOrCreateDefault() {
    GuiEngineTransfer*& owned = Owned();
    if (owned == nullptr) {
        owned = std::make_unique<GuiEngineTransfer>().release();
    }
    return owned;
}

GuiEngineTransfer* OwnedTransfer::NullSink() {
    static GuiEngineTransfer sink;
    return &sink;
}

void OwnedTransfer::ResetForTests() {
    Free();
    GuiTransfer = nullptr;
}
