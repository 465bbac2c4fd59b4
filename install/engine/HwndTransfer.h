// HwndTransfer: the progress sink that sends each operation as a window message to the front
// end's window, waiting until the window has handled it.
//
// Messages (WM_USER + 500 to 503): 1524 range and 1525 advance with the number, widened with its
// sign, as wParam and lParam 0; 1527 sub-progress likewise; 1526 status text with wParam a new
// wide copy of the text (wchar_t, allocated with malloc, one per message; the receiver frees it
// with free) and the value as lParam. A copy that no window took (the handle names no window) is
// freed here. Message boxes and raw records are not sent. The window is not checked when the
// sink is made.
#pragma once

#include "core/GuiEngineTransfer.h"
#include "platform/WindowMessages.h"

class HwndTransfer : public GuiEngineTransfer {
  public:
    static constexpr uint32_t kRangeMessage = 1524;
    static constexpr uint32_t kAdvanceMessage = 1525;
    static constexpr uint32_t kStatusMessage = 1526;
    static constexpr uint32_t kSubProgressMessage = 1527;

    explicit HwndTransfer(platform::WindowHandle window) : window_(window) {}

    void SetProgressRange(int total) override;
    void StartSubProgress(int size) override;
    void AdvanceProgress(int step) override;
    void SetStatusText(const CStdStr& text, int value) override;

    // The front end's window.
    virtual platform::WindowHandle GetHwnd() const { return window_; }

  private:
    void SendNumber(uint32_t message, int number);

    platform::WindowHandle window_;
};
