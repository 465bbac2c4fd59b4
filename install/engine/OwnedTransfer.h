// OwnedTransfer: the progress sink that Engine's exports own, and the do-nothing sink.
//
// The exports make, replace and free one sink (a window sink, a channel sink, or the do-nothing
// sink made on the first run without either). Replacing or freeing it destroys it with what it
// owns; when GuiTransfer pointed at it, GuiTransfer is turned to the process-wide do-nothing
// sink, so that nothing reaches a freed sink.
//
// Threads: one engine call at a time, as the exports are called.
#pragma once

#include <memory>

#include "core/GuiEngineTransfer.h"

class OwnedTransfer {
  public:
    // The owned sink; null when none.
    static GuiEngineTransfer* Get();
    // Destroys the owned sink (see above), then owns `sink` (may be null).
    static void Replace(std::unique_ptr<GuiEngineTransfer> sink);
    // The owned sink, made a do-nothing sink first when there is none.
    static GuiEngineTransfer* GetOrCreateDefault();
    // Destroys the owned sink (the library unloads; tests).
    static void Free() { Replace(nullptr); }
    // A do-nothing sink that lives as long as the process.
    static GuiEngineTransfer* NullSink();

    // Back to the state at load: no owned sink, GuiTransfer null (part of the one test reset).
    static void ResetForTests();
};
