/*
 * Runs the call on a worker and hands its result over through result_, which needs no lock because
 * Wait joins the thread before reading it.
 */
#include "Uninstall/EngineThread.h"

#include "core/DebugLog.h"
#include "platform/LastError.h"

EngineThread::EngineThread(std::unique_ptr<EngineCall> call, std::function<void()> whenDone)
    : call_(std::move(call)), whenDone_(std::move(whenDone)) {}

EngineThread::~EngineThread() {
    Wait();
}

bool EngineThread::Start() {
    thread_ = platform::CreateThread(
        nullptr, 0, [this] { return entry(); }, 0, nullptr);
    if (thread_ == platform::kNullKernelHandle) {
        GetDebugLog() << "EngineThread::Start: could not start the engine thread (error code: "
                      << platform::GetLastError() << ")" << std::endl;
        return false;
    }
    return true;
}

EngineCall::Result EngineThread::Wait() {
    if (thread_ != platform::kNullKernelHandle) {
        platform::WaitForSingleObject(thread_, platform::kInfinite);
        platform::CloseHandle(thread_);
        // The null handle makes a later Wait, such as the destructor's, skip the join and return
        // the stored result.
        thread_ = platform::kNullKernelHandle;
    }
    return result_;
}

uint32_t EngineThread::entry() {
    result_ = call_->Run();
    call_.reset();
    // The thread still runs during this action, so a Wait begun meanwhile blocks until it returns.
    if (whenDone_) {
        whenDone_();
    }
    return 0;
}
