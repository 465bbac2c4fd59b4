// The message box (MessageBoxA).
//
// Windows shows a modal box with the text, the caption as its title, and the buttons, icon,
// default button and options that the flags choose, and returns the id of the button the user
// chose (IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7), or 0 when the
// box cannot be shown. The flags are fields: the buttons (MB_OK 0, MB_OKCANCEL 1, ...), the icon
// (MB_ICONHAND 0x10, MB_ICONQUESTION 0x20, MB_ICONEXCLAMATION 0x30, MB_ICONASTERISK 0x40), the
// default button (MB_DEFBUTTON2 0x100, MB_DEFBUTTON3 0x200), the modality (MB_APPLMODAL 0, the
// owner's application; MB_SYSTEMMODAL 0x1000; MB_TASKMODAL 0x2000, every window of the calling
// thread when there is no owner) and options (MB_TOPMOST 0x40000, MB_RIGHT 0x80000 right-aligned
// text, MB_RTLREADING 0x100000 right-to-left reading order). Closing the box (Esc or the close
// button) answers IDCANCEL when it has a Cancel button and IDOK for a box with OK alone; a box
// without either cannot be closed that way.
//
// Here every call is recorded, per machine folder, so that tests see what would have been shown.
// The answer is the next answer that a test queued for the machine folder, else that of the
// presenter that the GUI installed (it shows a real box on the screen), else 0, as for a box
// that cannot be shown. The presenter runs on the calling thread, without any lock held, so that
// it may run a modal loop in which further boxes are asked for.
//
// MessageBeep plays the sound of a kind of box (MB_ICONHAND, MB_ICONQUESTION, ..., MB_OK) or,
// for 0xFFFFFFFF, the simple beep of the computer's speaker. Here each beep is recorded per
// machine folder, as the boxes are; nothing is heard.
//
// All functions may be called from any thread; the presenter decides from which threads it can
// show a box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowMessages.h"

namespace platform {

// Buttons (the low four bits).
inline constexpr uint32_t kMbOk = 0x0;
inline constexpr uint32_t kMbOkCancel = 0x1;
inline constexpr uint32_t kMbAbortRetryIgnore = 0x2;
inline constexpr uint32_t kMbYesNoCancel = 0x3;
inline constexpr uint32_t kMbYesNo = 0x4;
inline constexpr uint32_t kMbRetryCancel = 0x5;
inline constexpr uint32_t kMbTypeMask = 0xF;
// Icons.
inline constexpr uint32_t kMbIconHand = 0x10;
inline constexpr uint32_t kMbIconQuestion = 0x20;
inline constexpr uint32_t kMbIconExclamation = 0x30;
inline constexpr uint32_t kMbIconAsterisk = 0x40;
inline constexpr uint32_t kMbIconMask = 0xF0;
// The default button, counted from the first.
inline constexpr uint32_t kMbDefButton1 = 0x0;
inline constexpr uint32_t kMbDefButton2 = 0x100;
inline constexpr uint32_t kMbDefButton3 = 0x200;
inline constexpr uint32_t kMbDefMask = 0xF00;
// Modality.
inline constexpr uint32_t kMbApplModal = 0x0;
inline constexpr uint32_t kMbSystemModal = 0x1000;
inline constexpr uint32_t kMbTaskModal = 0x2000;
inline constexpr uint32_t kMbModeMask = 0x3000;
// Options.
inline constexpr uint32_t kMbSetForeground = 0x10000;
inline constexpr uint32_t kMbTopmost = 0x40000;
inline constexpr uint32_t kMbRight = 0x80000;
inline constexpr uint32_t kMbRtlReading = 0x100000;

// Answers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// One box as it was asked for.
struct MessageBoxCall {
    WindowHandle owner = 0;
    std::string text;
    std::string caption;
    uint32_t flags = 0;
    bool operator==(const MessageBoxCall&) const = default;
};

// Shows the box and returns the answer (an id above, or 0 when it cannot show it).
using MessageBoxPresenter = std::function<int(const MessageBoxCall& call)>;

// Records the box and answers it (see above).
int MessageBoxA(WindowHandle owner, std::string_view text, std::string_view caption,
                uint32_t flags);

// Installs the presenter of the boxes that no queued answer answers; an empty one removes it.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Queues the answer of a later box of this machine folder, after those already queued.
void QueueMessageBoxAnswer(int answer);

// Every box asked for on this machine folder since the last reset, in order.
std::vector<MessageBoxCall> GetMessageBoxCalls();

// The simple beep of MessageBeep.
inline constexpr uint32_t kSimpleBeep = 0xFFFFFFFF;

// Records the beep of the sound type (see above); true.
bool MessageBeep(uint32_t type);
// Every beep of this machine folder since the last reset, in order.
std::vector<uint32_t> GetMessageBeeps();

// Forgets the boxes, the beeps, the queued answers and the presenter (part of the layer's reset
// for tests).
void ResetMessageBoxesForTests();

}  // namespace platform
