/*
 * Turns progress records into changes of gauges, a status text and message boxes. Apply looks the
 * windows up anew for each record, so a window may appear or go between two records. Boxes pass
 * through a queue, because a box's modal loop can deliver further records to Apply while an
 * earlier call is still showing boxes; showingBoxes_ marks that state for queueBox and AfterBoxes.
 */
#include "Uninstall/ProgressView.h"

#include <wx/gauge.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "core/NlsFile.h"
#include "framework/base/MessageDialog.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"

namespace {

// The style of Engine's message boxes: OK with the information icon.
constexpr long kMessageStyle = wxICON_INFORMATION;

// An unknown name and a window of another class both give null, so callers have a single case to
// test.
template <typename Window>
Window* Find(const CStdStr& name) {
    return name.empty() ? nullptr : dynamic_cast<Window*>(WindowRegistry::FindWindow(name));
}

// A negative range counts as 0; the position stays within the range.
void SetRange(wxGauge* gauge, int range) {
    const int kept = std::max(range, 0);
    // The position is lowered before the range shrinks, so it never lies beyond the range: with
    // position 98 and a new range of 50 it goes to 50 first.
    if (gauge->GetValue() > kept) {
        gauge->SetValue(kept);
    }
    gauge->SetRange(kept);
}

}  // namespace

void ProgressView::SetNames(const CStdStr& mainGauge, const CStdStr& statusText,
                            const CStdStr& secondGauge) {
    mainGauge_ = mainGauge;
    statusText_ = statusText;
    secondGauge_ = secondGauge;
}

void ProgressView::Apply(int kind, const CStdStr& text, int value) {
    switch (kind) {
        case kRange:
            if (auto* gauge = Find<wxGauge>(mainGauge_)) {
                SetRange(gauge, value);
            }
            break;
        case kStep:
            if (auto* gauge = Find<wxGauge>(secondGauge_)) {
                gauge->SetValue(0);
                SetRange(gauge, value);
            }
            break;
        case kAdvance:
            advance(mainGauge_, value);
            advance(secondGauge_, value);
            break;
        case kStatus: {
            // Looked up as a plain window because two classes are accepted; the casts below choose
            // between them.
            wxWindow* window = Find<wxWindow>(statusText_);
            if (auto* page = dynamic_cast<TextWindow*>(window)) {
                page->SetText(NlsFile::Resolve(text), "");
            } else if (auto* box = dynamic_cast<wxTextCtrl*>(window)) {
                // ChangeValue, unlike SetValue, sends no text event, so no handler takes the
                // status for the user's typing.
                box->ChangeValue(ToWxString(NlsFile::Resolve(text)));
            }
            break;
        }
        case kMessage:
            queueBox(text);
            break;
        default:
            break;
    }
}

void ProgressView::advance(const CStdStr& name, int value) {
    if (auto* gauge = Find<wxGauge>(name)) {
        // Added in 64 bits, so that a large value cannot overflow before the clamp. In a range of
        // 100, 98 + 10 gives 108 and is set as 100; 2 - 5 gives -3 and is set as 0.
        const long long position = static_cast<long long>(gauge->GetValue()) + value;
        gauge->SetValue(static_cast<int>(std::clamp<long long>(position, 0, gauge->GetRange())));
    }
}

void ProgressView::queueBox(const CStdStr& text) {
    const int lineFeed = text.Find('\n');
    if (lineFeed < 0) {
        boxes_.emplace_back(CStdStr(), text);
    } else {
        boxes_.emplace_back(text.Left(lineFeed), text.Mid(lineFeed));
    }
    // This call came from inside the modal loop of a box further up the stack. The outer call's
    // loop finds the new entry when its box closes, so boxes do not stack.
    if (showingBoxes_) {
        return;
    }
    showingBoxes_ = true;
    while (!boxes_.empty()) {
        const std::pair<CStdStr, CStdStr> box = std::move(boxes_.front());
        boxes_.pop_front();
        MessageDialog(nullptr, box.second, box.first, kMessageStyle).ShowModal();
    }
    showingBoxes_ = false;
    // The actions are moved to a local list first, since one of them may show another box and so
    // reach afterBoxes_ again during the loop. The flag is already down, so AfterBoxes called from
    // an action runs its argument at once.
    std::vector<std::function<void()>> actions;
    actions.swap(afterBoxes_);
    for (const std::function<void()>& action : actions) {
        action();
    }
}

void ProgressView::AfterBoxes(std::function<void()> action) {
    if (showingBoxes_) {
        afterBoxes_.push_back(std::move(action));
    } else {
        action();
    }
}
