// IpcHandler: one end of the shared-memory progress channel.
//
// The channel is four named kernel objects: the block "ApplicationSpecificSharedMem" holding one
// IpcPacket, the mutex "ApplicationSpecificFree" that lets one sender at a time use it, and the
// auto-reset events "ApplicationSpecificExec" (request: a record is ready) and
// "ApplicationSpecificDone" (reply: it has been handled). Each is created, by whichever end
// comes first, with an access list for the current user and Administrators only.
//
// The front end is the creator (mode 0): it creates the block and listens on a thread of its
// own, calling OnMessage for each request and then answering. Engine is the opener (mode 1): it
// opens the block and sends; it never listens. One record is in the block at a time.
//
// A send holds the mutex from before the record is written until the reply or its time-out
// (250 ms each), and resets the reply event before it sets the request, so a reply always
// answers the record just written. An end whose record timed out remembers it: its next send
// first waits up to 250 ms for that late reply before it writes; until the reply comes, later
// sends only look for it and drop their record. So a late reply never acknowledges a later
// record, and a vanished front end costs 250 ms once, not per record.
//
// Threads: Initialize, Send and destruction on one thread; OnMessage runs on the listener
// thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "channel/IpcPacket.h"
#include "core/CStdStr.h"
#include "platform/KernelObjects.h"

class IpcHandler {
  public:
    static constexpr int kCreator = 0;
    static constexpr int kOpener = 1;
    // The time limits of a send, and the listener's look at its run flag.
    static constexpr uint32_t kMutexTimeoutMs = 250;
    static constexpr uint32_t kReplyTimeoutMs = 250;
    static constexpr uint32_t kListenerPollMs = 10;

    IpcHandler() = default;
    // Stops the listener (creator; see Stop) and closes every handle that was made.
    virtual ~IpcHandler();
    IpcHandler(const IpcHandler&) = delete;
    IpcHandler& operator=(const IpcHandler&) = delete;

    // Makes this end the creator (0) or the opener (1). True when the end is ready. A creator
    // fails when the block already exists (the last error is then 183); an opener fails when
    // there is no block.
    bool Initialize(int mode);
    // One request: true only when the record was written and the reply came in time. False at
    // once on an end that holds no mutex (a creator, or an opener without a front end).
    bool Send(int kind, const CStdStr& text, int value);

    // The creator's listener: while its end's run flag is set, waits for requests, calls
    // OnMessage and answers each. Returns 0.
    static uint32_t ListenerThread(IpcHandler* handler);

  protected:
    // Fills the shared record for a send.
    virtual bool WritePacket(int kind, const CStdStr& text, int value) = 0;
    // Handles the record now in the block (on the listener thread); the result is not used.
    virtual bool OnMessage() = 0;

    // Stops the listener and waits for its end (nothing when there is none). A derived end calls
    // it first in its destructor, so that OnMessage never runs on a half-destroyed end.
    void Stop();

    // The mapped record; null until Initialize has mapped it.
    IpcPacket* Packet() const { return packet_; }

  private:
    IpcPacket* packet_ = nullptr;
    int mode_ = kOpener;
    platform::KernelHandle exec_ = platform::kNullKernelHandle;
    platform::KernelHandle done_ = platform::kNullKernelHandle;
    platform::KernelHandle mutex_ = platform::kNullKernelHandle;
    platform::KernelHandle mapping_ = platform::kNullKernelHandle;
    platform::KernelHandle listener_ = platform::kNullKernelHandle;
    // Keeps this end's listener going.
    std::atomic<bool> running_{false};
    // A record of this end timed out and its reply has not come yet.
    bool awaitingLateReply_ = false;
    // The one wait for that late reply has been spent.
    bool lateWaitSpent_ = false;
};
