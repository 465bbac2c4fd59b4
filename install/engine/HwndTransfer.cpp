#include "engine/HwndTransfer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/CodePage.h"
#include "platform/MessageQueue.h"

void HwndTransfer::SendNumber(uint32_t message, int number) {
    platform::SendMessage(window_, message, static_cast<uint64_t>(static_cast<int64_t>(number)), 0);
}

void HwndTransfer::SetProgressRange(int total) {
    SendNumber(kRangeMessage, total);
}

void HwndTransfer::StartSubProgress(int size) {
    SendNumber(kSubProgressMessage, size);
}

void HwndTransfer::AdvanceProgress(int step) {
    SendNumber(kAdvanceMessage, step);
}

void HwndTransfer::SetStatusText(const CStdStr& text, int value) {
    const std::wstring wide = platform::AnsiToWide(std::string_view(text.c_str()));
    auto* copy = static_cast<wchar_t*>(std::malloc((wide.size() + 1) * sizeof(wchar_t)));
    if (copy != nullptr) {
        std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    }
    // A window of this process takes the copy and frees it; for any other handle the message
    // reaches nobody, or another program's window gets a copy of its own, so this copy is freed
    // here.
    const bool taken = platform::IsWindow(window_);
    platform::SendMessage(window_, kStatusMessage, reinterpret_cast<uint64_t>(copy),
                          static_cast<int64_t>(value));
    if (!taken) {
        std::free(copy);
    }
}
