// GuiEngineTransfer: the progress sink through which Engine reports to a front end.
//
// Everything a run reports (the size of the whole job, the start of a component's share, each
// step done, a status text, a message box, a raw record for the front end) goes through these
// six operations. This class itself does nothing in each of them: an instance is the sink used
// when no front end asked for progress. Front-end sinks derive from it.
//
// GuiTransfer is the engine-wide pointer to the current sink. The engine sets it at the start of
// a run and keeps it afterwards; it may be null outside a run, so callers outside a component's
// own sink test it first. It only borrows the sink. Sink operations run on the thread that runs
// the engine call; nothing is locked.
#pragma once

#include "core/CStdStr.h"

class GuiEngineTransfer {
  public:
    GuiEngineTransfer() = default;
    virtual ~GuiEngineTransfer() = default;
    GuiEngineTransfer(const GuiEngineTransfer&) = delete;
    GuiEngineTransfer& operator=(const GuiEngineTransfer&) = delete;

    // The size of the whole job in progress steps.
    virtual void SetProgressRange(int total) {}
    // A component's share of the job begins; size is its number of steps.
    virtual void StartSubProgress(int size) {}
    // This many steps are done.
    virtual void AdvanceProgress(int step) {}
    // A status text for the user, as a rule the message of a language key; value is 0 as a rule.
    virtual void SetStatusText(const CStdStr& text, int value) {}
    // A message box for the user.
    virtual void ShowMessage(const CStdStr& title, const CStdStr& text) {}
    // A raw record for the front end (kPacketRunLater, value -1: a command line to run later).
    virtual void SendPacket(int kind, const CStdStr& text, int value) {}
};

// The current progress sink; null when none is set. Borrowed, never owned.
extern GuiEngineTransfer* GuiTransfer;
