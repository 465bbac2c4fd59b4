// BoxDataWaitThread: the thread that fills a list control's data in the background, and
// BackgroundFill, the control's side of it.
//
// A list control whose data asks for it (BoxData::NeedsThread) shows its wait text and starts a
// fill thread instead of filling at once. The thread runs the data's Fill and then posts a
// DataFinished command event (type 7000) with id 0 to the control; nothing else: it touches no
// window, sets no cursor. The control handles the event on the GUI thread: it joins the thread,
// restores its cursor and shows the items.
//
// BackgroundFill holds the running thread of one control (at most one at a time) and the rules
// around it:
// - Start sets the wait cursor on the control, then starts the thread.
// - Complete, from the control's 7000 handler, joins the thread that posted the event and
//   restores the cursor.
// - Finish joins the thread at once, wherever it is (a script that changes the data must not
//   race the fill; Fill may still be running and is waited for), and restores the cursor. The
//   event that thread posted arrives later all the same: Complete then drops it, so the control
//   shows the items once. Each fill's event carries the fill's number (its integer), so an event
//   of an ended fill is never taken for that of a later one.
// - The destructor joins a thread that still runs, so no thread outlives its control and no
//   event of it reaches a destroyed one (a window's pending events go with it).
//
// GUI thread only, but for the thread's own Entry.
#pragma once

#include <wx/thread.h>

#include <memory>

class BoxData;
class wxCommandEvent;
class wxWindow;

class BoxDataWaitThread : public wxThread {
  public:
    // A joinable thread, not yet running; data and control may be null (then nothing is filled,
    // respectively nothing is posted). fill: the integer of the event it posts.
    BoxDataWaitThread(BoxData* data, wxWindow* control, int fill = 0);

  protected:
    // Fills the data, then posts the 7000 event with id 0 to the control. Returns 0.
    ExitCode Entry() override;

  private:
    BoxData* data_;
    wxWindow* control_;
    int fill_;
};

class BackgroundFill {
  public:
    explicit BackgroundFill(wxWindow& control) : control_(control) {}
    // Joins a thread that still runs.
    ~BackgroundFill();
    BackgroundFill(const BackgroundFill&) = delete;
    BackgroundFill& operator=(const BackgroundFill&) = delete;

    // Shows the wait cursor on the control and starts a thread that fills the data. False, with
    // one debug-log line and the cursor restored, when the thread cannot start: the control
    // then fills at once. Nothing, false, while a fill is in progress.
    bool Start(BoxData& data);
    // Whether a fill is in progress: started and neither completed nor finished.
    bool IsActive() const { return thread_ != nullptr; }
    // For the control's handler of a 7000 event with id 0: true when the event completes the fill
    // in progress (the thread is joined and gone, the cursor restored); false for the event of a
    // fill that Finish ended before, which the control drops.
    bool Complete(const wxCommandEvent& event);
    // Ends the fill in progress at once: joins the thread and restores the cursor. False when
    // there is none.
    bool Finish();

  private:
    // Joins and deletes the thread.
    void join();

    wxWindow& control_;
    std::unique_ptr<BoxDataWaitThread> thread_;
    // The number of the last fill started.
    int fill_ = 0;
};
