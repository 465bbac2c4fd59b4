/*
 * Runs a list's Fill in a joinable thread and brings the result back to the GUI thread as an
 * event. Start numbers each fill, Entry posts that number once Fill has returned, and Complete
 * accepts only the number of the latest fill. Complete, Finish and the destructor all end the
 * thread through join.
 */
#include "framework/controldata/BoxDataWaitThread.h"

#include <wx/cursor.h>
#include <wx/window.h>

#include "core/DebugLog.h"
#include "framework/base/CustomEvents.h"
#include "framework/controldata/BoxData.h"

BoxDataWaitThread::BoxDataWaitThread(BoxData* data, wxWindow* control, int fill)
    : wxThread(wxTHREAD_JOINABLE), data_(data), control_(control), fill_(fill) {}

wxThread::ExitCode BoxDataWaitThread::Entry() {
    if (data_ != nullptr) {
        data_->Fill();
    }
    if (control_ != nullptr) {
        // NOTE: posted to the control itself, not to its handler stack, which the GUI thread
        // may be changing meanwhile; queuing is the toolkit's thread-safe way to it.
        auto* event = new wxCommandEvent(kEvtDataFinished, 0);
        event->SetInt(fill_);
        wxQueueEvent(control_, event);
    }
    return 0;
}

BackgroundFill::~BackgroundFill() {
    join();
}

bool BackgroundFill::Start(BoxData& data) {
    if (thread_ != nullptr) {
        return false;
    }
    control_.SetCursor(wxCursor(wxCURSOR_WAIT));
    auto thread = std::make_unique<BoxDataWaitThread>(&data, &control_, ++fill_);
    const wxThreadError error = thread->Run();
    if (error != wxTHREAD_NO_ERROR) {
        GetDebugLog() << "BackgroundFill::Start: the fill thread cannot start (error "
                      << static_cast<int>(error) << ")" << std::endl;
        // thread_ is still null here, so IsActive stays false and a later Start can try again.
        control_.SetCursor(wxNullCursor);
        return false;
    }
    thread_ = std::move(thread);
    return true;
}

bool BackgroundFill::Complete(const wxCommandEvent& event) {
    // If Finish ended fill 1 and Start began fill 2, the late event carrying 1 stops here and fill
    // 2 runs on.
    return event.GetInt() == fill_ && Finish();
}

bool BackgroundFill::Finish() {
    if (thread_ == nullptr) {
        return false;
    }
    join();
    control_.SetCursor(wxNullCursor);
    return true;
}

void BackgroundFill::join() {
    if (thread_ != nullptr) {
        // A joinable wxThread must be waited for before it is deleted; this blocks the caller
        // until Entry returns.
        thread_->Wait();
        thread_.reset();
    }
}
