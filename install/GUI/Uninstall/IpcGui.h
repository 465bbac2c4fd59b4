// IpcGui: the uninstaller's end of the progress channel (the creator, IpcHandler.h), made once at
// the program's first engine run and kept to its end: Engine keeps its own end open between
// runs.
//
// The listener thread hands each record over without waiting for anything, so Engine's send is
// answered at once, also while a message box is up:
// - kinds 0 to 4 go to the ProgressView on the GUI thread (CallAfter), in order, while the run
//   shows its records; a run without windows drops them, as no window would show them;
// - kind 5, a command line to start when the program closes, is kept here until the run ends
//   (TakeCommands);
// - other kinds are answered and ignored.
// A record's text is read up to its first NUL, and never beyond its 512 bytes.
//
// Threads: construction, ShowRecords, TakeCommands, the view's names and destruction on the GUI
// thread; OnMessage on the listener. The destructor stops the listener before anything else, so
// no record is handled by a half-destroyed end.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "Uninstall/ProgressView.h"
#include "channel/IpcHandler.h"
#include "core/CStdStr.h"

class IpcGui : public IpcHandler {
  public:
    IpcGui() = default;
    ~IpcGui() override;

    // Whether records of kinds 0 to 4 reach the view (a run with windows) or are dropped.
    void ShowRecords(bool show) { showRecords_.store(show); }
    // The commands of kind 5 received since the last call, in the order sent.
    std::vector<CStdStr> TakeCommands();
    // What the records change; the run sets its window names here.
    ProgressView& GetView() { return view_; }

  protected:
    // The program never sends: nothing is written.
    bool WritePacket(int kind, const CStdStr& text, int value) override;
    // Hands the record in the block over (see above). Always true.
    bool OnMessage() override;

  private:
    ProgressView view_;
    std::atomic<bool> showRecords_{false};
    std::mutex commandsMutex_;
    std::vector<CStdStr> commands_;
};
