// EngineThread: the worker that runs an EngineCall while the GUI thread goes on.
//
// The thread is one of the platform layer's (its waits on the progress channel follow the layer's
// clock, as Engine's do). When the call has returned, the thread runs the action given (on the
// worker thread: it may only hand work to the GUI thread) and ends. Wait joins it and gives the
// call's result; the destructor waits as well, so a worker never outlives its owner.
//
// The owner uses the object on one thread (the GUI thread).
#pragma once

#include <functional>
#include <memory>

#include "Uninstall/EngineCall.h"
#include "platform/KernelObjects.h"

class EngineThread {
  public:
    EngineThread(std::unique_ptr<EngineCall> call, std::function<void()> whenDone);
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // Starts the thread; false, logged, when it cannot be started.
    bool Start();
    // Waits for the thread's end (at once when it never started) and gives the call's result.
    EngineCall::Result Wait();

  private:
    uint32_t entry();

    std::unique_ptr<EngineCall> call_;
    std::function<void()> whenDone_;
    platform::KernelHandle thread_ = platform::kNullKernelHandle;
    // Written by the worker before its end; read after Wait.
    EngineCall::Result result_;
};
