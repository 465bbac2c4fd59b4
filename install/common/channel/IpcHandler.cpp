/*
 * Sets up one end of a request-and-reply channel between processes and runs it. Initialize maps
 * the shared record and gets the two events; then a creator starts a listener thread, while an
 * opener, which also got the mutex, is ready to send. Send has the derived class fill the record,
 * signals exec_ and waits on done_; ListenerThread takes the exec_ signal, runs OnMessage and
 * signals done_. Handles gathered before a failed step stay in the members until the destructor
 * closes them.
 */
#include "channel/IpcHandler.h"

#include "core/DebugLog.h"
#include "core/PrivateAccess.h"
#include "platform/LastError.h"

namespace {

constexpr char kSharedMemName[] = "ApplicationSpecificSharedMem";
constexpr char kFreeName[] = "ApplicationSpecificFree";
constexpr char kExecName[] = "ApplicationSpecificExec";
constexpr char kDoneName[] = "ApplicationSpecificDone";

// Nulling the handle makes a second call do nothing, so Stop and the destructor can both pass
// listener_.
void CloseIfOpen(platform::KernelHandle* handle) {
    if (*handle != platform::kNullKernelHandle) {
        platform::CloseHandle(*handle);
        *handle = platform::kNullKernelHandle;
    }
}

}  // namespace

IpcHandler::~IpcHandler() {
    // The listener uses exec_, done_ and the mapped record, so it has to end before any of them is
    // released.
    Stop();
    CloseIfOpen(&exec_);
    CloseIfOpen(&done_);
    CloseIfOpen(&mutex_);
    if (packet_ != nullptr) {
        platform::UnmapViewOfFile(packet_);
        packet_ = nullptr;
    }
    CloseIfOpen(&mapping_);
    CloseIfOpen(&listener_);
}

void IpcHandler::Stop() {
    if (listener_ != platform::kNullKernelHandle) {
        running_.store(false);
        // The wait lasts up to one poll interval, plus the rest of an OnMessage call already
        // running.
        platform::WaitForSingleObject(listener_, platform::kInfinite);
        CloseIfOpen(&listener_);
    }
}

bool IpcHandler::Initialize(int mode) {
    mode_ = mode;
    // The channel's objects are for the current user and Administrators only.
    const PrivateAccess security;
    if (mode_ == kCreator) {
        mapping_ = platform::CreateFileMapping(&security.attributes, platform::kPageReadWrite, 0,
                                               sizeof(IpcPacket), kSharedMemName);
        if (mapping_ == platform::kNullKernelHandle) {
            GetDebugLog() << "IpcHandler::Initialize: could not create the shared memory (error "
                          << platform::GetLastError() << ")." << std::endl;
            return false;
        }
        // Creating a mapping under a name in use still returns a valid handle, to the existing
        // block; only the last error tells the two cases apart, so it is read before any other
        // call can change it.
        if (platform::GetLastError() == platform::kErrorAlreadyExists) {
            GetDebugLog() << "IpcHandler::Initialize: the shared memory already exists."
                          << std::endl;
            // Logging may have changed the last error, so it is set again for the caller.
            platform::SetLastError(platform::kErrorAlreadyExists);
            return false;
        }
    } else {
        mapping_ = platform::OpenFileMapping(platform::kFileMapWrite, false, kSharedMemName);
        if (mapping_ == platform::kNullKernelHandle) {
            GetDebugLog() << "IpcHandler::Initialize: no front end has created the shared memory "
                             "(error "
                          << platform::GetLastError() << ")." << std::endl;
            return false;
        }
        // Only an opener gets a mutex, which is why Send fails at once on a creator. The false
        // means that the mutex starts unowned.
        mutex_ = platform::CreateMutex(&security.attributes, false, kFreeName);
        if (mutex_ == platform::kNullKernelHandle) {
            GetDebugLog() << "IpcHandler::Initialize: could not open the mutex (error "
                          << platform::GetLastError() << ")." << std::endl;
            return false;
        }
    }
    packet_ = static_cast<IpcPacket*>(
        platform::MapViewOfFile(mapping_, platform::kFileMapWrite, 0, 0, sizeof(IpcPacket)));
    exec_ = platform::CreateEvent(&security.attributes, false, false, kExecName);
    done_ = platform::CreateEvent(&security.attributes, false, false, kDoneName);
    if (packet_ == nullptr || exec_ == platform::kNullKernelHandle ||
        done_ == platform::kNullKernelHandle) {
        GetDebugLog() << "IpcHandler::Initialize: could not map the record or open the events "
                         "(error "
                      << platform::GetLastError() << ")." << std::endl;
        return false;
    }
    if (mode_ == kOpener) {
        return true;
    }
    // Set before the thread exists: the loop tests the flag first and would end at once if it were
    // still false.
    running_.store(true);
    listener_ = platform::CreateThread(
        nullptr, 0, [this] { return ListenerThread(this); }, 0, nullptr);
    if (listener_ == platform::kNullKernelHandle) {
        running_.store(false);
        GetDebugLog() << "IpcHandler::Initialize: could not start the listener." << std::endl;
        return false;
    }
    return true;
}

bool IpcHandler::Send(int kind, const CStdStr& text, int value) {
    if (mutex_ == platform::kNullKernelHandle || packet_ == nullptr) {
        return false;
    }
    const uint32_t taken = platform::WaitForSingleObject(mutex_, kMutexTimeoutMs);
    if (taken != platform::kWaitObject0 && taken != platform::kWaitAbandoned) {
        return false;
    }
    // With a listener that has stopped answering, the first send gives up after 250 ms, the second
    // spends up to 250 ms here, and the third and later ones wait 0 ms.
    if (awaitingLateReply_) {
        // The record still in the block has not been answered: its reply must not count for
        // this one, and this one must not overwrite it.
        const uint32_t wait = lateWaitSpent_ ? 0 : kReplyTimeoutMs;
        lateWaitSpent_ = true;
        if (platform::WaitForSingleObject(done_, wait) != platform::kWaitObject0) {
            platform::ReleaseMutex(mutex_);
            return false;
        }
        awaitingLateReply_ = false;
    }
    // Drops a leftover reply signal, which would otherwise end the wait below before this record
    // was handled.
    platform::ResetEvent(done_);
    const bool written = WritePacket(kind, text, value);
    platform::SetEvent(exec_);
    const bool replied =
        platform::WaitForSingleObject(done_, kReplyTimeoutMs) == platform::kWaitObject0;
    if (!replied) {
        awaitingLateReply_ = true;
        lateWaitSpent_ = false;
    }
    platform::ReleaseMutex(mutex_);
    return written && replied;
}

uint32_t IpcHandler::ListenerThread(IpcHandler* handler) {
    while (handler->running_.load()) {
        if (platform::WaitForSingleObject(handler->exec_, kListenerPollMs) ==
            platform::kWaitObject0) {
            // The reply comes after the handler because it tells the sender that the record may be
            // overwritten.
            handler->OnMessage();
            platform::SetEvent(handler->done_);
        }
    }
    return 0;
}
