// SpoolerControl: the print spooler service of the local machine, with its print queues.
//
// Before printer drivers, print processors or port monitors are replaced, StopPrinting pauses
// every local queue (waiting a little for each queue's current job to pause) and stops the
// spooler with its dependents; StartPrinting starts it again (its dependents come back with it),
// waits until it answers and resumes every queue. The process-wide printing-stopped flag tells
// the engine that printing is stopped and must be resumed after an install.
//
// Every wait and pause runs on the layer's clock. Failures are logged as
// "SpoolerControl::<method>: ...". Runs on the caller's thread; the flag is unguarded.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CStdStr.h"
#include "core/ServiceControl.h"
#include "platform/Spooler.h"

class SpoolerControl final : public ServiceControl {
  public:
    // The service "spooler" on the local machine, with manager access 0x34.
    SpoolerControl();

    // Pauses every local queue, then stops the spooler with its dependents. When a queue cannot
    // be paused (other than a Vista fax queue refusing with 87), the queues paused so far are
    // resumed and the result is false. Sets the printing-stopped flag on success.
    bool StopPrinting();
    // Starts the spooler, waits up to 10 seconds for it to answer, then resumes every local
    // queue and clears the printing-stopped flag. False when the spooler does not start or
    // answer (the queues then stay paused).
    bool StartPrinting();
    // Sends a command to every local queue: 1 pauses, 2 resumes. False when a queue refused
    // (the walk then ends); queues that cannot be opened are skipped; no printers, or no list of
    // them, is success.
    bool controlPrinters(uint32_t command);
    // Waits about 5 seconds at most for the current job of a paused queue to show the paused or
    // error bit; the wait ends early when the queue has no job any more.
    void waitOnCurrentJob(platform::PrinterHandle printer);

    // The printing-stopped flag.
    static bool IsPrintingStopped();
    // Clears the flag and the stopped-dependents table (tests).
    static void ResetForTests();

  private:
    // controlPrinters, noting in *changed (when given) the queues whose state the command
    // changed.
    bool controlPrinters(uint32_t command, std::vector<CStdStr>* changed);
};
