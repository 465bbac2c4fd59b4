// ProgressView: what the records of an engine run change in the program's windows, on the GUI
// thread.
//
// The windows are found by name in the window registry when a record arrives: a main gauge (the
// whole run), a second gauge (the current step) and a status text, a TextWindow (the text is its
// page) or a text box (the text is its contents). A name that is empty, finds nothing or finds a
// window of another kind makes that change do nothing.
//
//   kind 0  main gauge: range = value
//   kind 1  second gauge: position 0, then range = value
//   kind 2  main gauge, then second gauge: position += value
//   kind 3  status text = the text with its %Section.Key% references resolved (NlsFile)
//   kind 4  a message box (information icon, no parent): the title is the text before its first
//           line feed, the message the rest from that line feed on; without a line feed the title
//           is empty and the message is the whole text
// Other kinds change nothing. A gauge's position stays within 0 and its range, as a Windows
// progress bar keeps it; a negative range counts as 0.
//
// Message boxes are shown one after another: a box asked for while one is up waits in a queue
// and is shown when the boxes before it are closed. While a box is up the other changes still
// happen (the box's modal loop runs them). AfterBoxes runs an action once no box is up, so that a
// modal window is never ended from inside a box's loop.
//
// The channel's listener hands records over with CallAfter (this is an event handler for that
// reason), so they are applied in the order received and the listener never waits. GUI thread
// only, but for CallAfter.
#pragma once

#include <wx/event.h>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "core/CStdStr.h"

class ProgressView : public wxEvtHandler {
  public:
    static constexpr int kRange = 0;
    static constexpr int kStep = 1;
    static constexpr int kAdvance = 2;
    static constexpr int kStatus = 3;
    static constexpr int kMessage = 4;
    static constexpr int kRunLater = 5;

    ProgressView() = default;
    ProgressView(const ProgressView&) = delete;
    ProgressView& operator=(const ProgressView&) = delete;

    // The names of the windows that the next records change.
    void SetNames(const CStdStr& mainGauge, const CStdStr& statusText, const CStdStr& secondGauge);

    // Applies one record (see above).
    void Apply(int kind, const CStdStr& text, int value);

    // Runs the action now when no message box is up, else once the last box queued is closed.
    void AfterBoxes(std::function<void()> action);
    bool IsShowingBoxes() const { return showingBoxes_; }

  private:
    void advance(const CStdStr& gauge, int value);
    void queueBox(const CStdStr& text);

    CStdStr mainGauge_;
    CStdStr statusText_;
    CStdStr secondGauge_;
    // Title and message of the boxes waiting to be shown.
    std::deque<std::pair<CStdStr, CStdStr>> boxes_;
    bool showingBoxes_ = false;
    std::vector<std::function<void()>> afterBoxes_;
};
