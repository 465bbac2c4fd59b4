// IpcGui: the uninstaller's end of the progress channel (the creator, IpcHandler.h), made once at
// the program's first engine run and kept to its end: Engine keeps its own end open between
// runs.
//
// The listener thread hands each record over without waiting for anything, so Engine's send is
// answered at once, also while a message box is up:
// - kinds 0 to 4 go to the ProgressView on the GUI thread (CallAfter), in order, while the run
//   shows its records (a run with windows); a GUI run without windows, whose Engine call holds
//   the GUI thread, keeps Engine's boxes (kind 4) for the end of the run (TakeBoxes) and drops the
//   rest, which no window would show; a run without the GUI drops them all;
// - kind 5, a command line to start when the program closes, is kept here until the run ends
//   (TakeCommands);
// - other kinds are answered and ignored.
// A record's text is read up to its first NUL, and never beyond its 512 bytes.
//
// Threads: construction, SetRecords, TakeCommands, TakeBoxes, the view's names and destruction on
// the GUI thread; OnMessage on the listener. The destructor stops the listener before anything
// else, so no record is handled by a half-destroyed end.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "Uninstall/ProgressView.h"
#include "channel/IpcHandler.h"
#include "core/CStdStr.h"

class IpcGui : public IpcHandler {
  public:
    // What becomes of the records of kinds 0 to 4 (see above).
    enum class Records { kShown, kBoxesKept, kDropped };

    IpcGui() = default;
    ~IpcGui() override;

    void SetRecords(Records records) { records_.store(records); }
    // The commands of kind 5 received since the last call, in the order sent.
    std::vector<CStdStr> TakeCommands();
    // The texts of the boxes (kind 4) kept since the last call, in the order sent.
    std::vector<CStdStr> TakeBoxes();
    // What the records change; the run sets its window names here.
    ProgressView& GetView() { return view_; }

  protected:
    // The program never sends: nothing is written.
    bool WritePacket(int kind, const CStdStr& text, int value) override;
    // Hands the record in the block over (see above). Always true.
    bool OnMessage() override;

  private:
    ProgressView view_;
    std::atomic<Records> records_{Records::kDropped};
    std::mutex keptMutex_;
    std::vector<CStdStr> commands_;
    std::vector<CStdStr> boxes_;
};
