/*
 * Runs the progress channel from end to end: an IpcTransfer or a bare IpcEngine sends, and a
 * RecordingGui in the front end's place stores what its listener reads. SinkCases pairs sink calls
 * with the records they must produce, and serves the tests within one process, across two
 * processes and without a creator. Holding the RecordingGui's gate delays its replies, which is
 * how the time-out tests get a late one. Most waits are measured on the manual clock, so tick
 * differences are exact; the test with a child process uses real time.
 */
#include "engine/IpcTransfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "engine/IpcEngine.h"
#include "platform/Clock.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Security.h"
#include "platform/testsupport/ChildProcess.h"
#include "platform/testsupport/MachineTest.h"

namespace {

using platform::Clock;

struct Record {
    int kind = 0;
    std::string text;
    int value = 0;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& record) {
    return out << "{" << record.kind << ", \"" << record.text << "\", " << record.value << "}";
}

// A front end's end: records each request; while held, its listener waits in OnMessage until
// released.
class RecordingGui : public IpcHandler {
  public:
    // The gate is a manual-reset event that starts signalled: records pass freely until Hold, and
    // one Release lets all later ones through as well.
    RecordingGui() : gate_(platform::CreateEvent(nullptr, true, true, "")) {}
    // The order matters. A listener waiting at the gate has to be released before it can end, and
    // it must have ended before the gate is closed and the mutex and records are destroyed.
    ~RecordingGui() override {
        Release();
        StopListening();
        platform::CloseHandle(gate_);
    }

    void Hold() { platform::ResetEvent(gate_); }
    void Release() { platform::SetEvent(gate_); }
    // Returns a copy made under the lock, since the listener thread may be adding a record at the
    // same time.
    std::vector<Record> Records() {
        std::lock_guard lock(mutex_);
        return records_;
    }
    // The listener ends before the gate is closed.
    void StopListening() { Stop(); }

  protected:
    bool WritePacket(int, const CStdStr&, int) override { return false; }
    bool OnMessage() override {
        // Waiting before the read leaves the record in shared memory, unanswered, so the sender
        // runs into its time-out.
        platform::WaitForSingleObject(gate_, platform::kInfinite);
        Record record;
        CStdStr text;
        if (IpcPacket::Read(Packet(), sizeof(IpcPacket), &record.kind, &text, &record.value)) {
            record.text = text;
            std::lock_guard lock(mutex_);
            records_.push_back(record);
        }
        return true;
    }

  private:
    platform::KernelHandle gate_;
    std::mutex mutex_;
    std::vector<Record> records_;
};

struct SinkCase {
    const char* name;
    std::function<void(GuiEngineTransfer&)> call;
    Record expected;
};

// Kinds 0 to 5 appear here as plain numbers, so a changed constant in the sink would show up as a
// failure. The last case sends 600 bytes and expects the first 511.
const std::vector<SinkCase>& SinkCases() {
    static const std::vector<SinkCase> cases = {
        {"range", [](GuiEngineTransfer& sink) { sink.SetProgressRange(7); }, {0, "", 7}},
        {"sub", [](GuiEngineTransfer& sink) { sink.StartSubProgress(3); }, {1, "", 3}},
        {"advance", [](GuiEngineTransfer& sink) { sink.AdvanceProgress(-1); }, {2, "", -1}},
        {"status",
         [](GuiEngineTransfer& sink) { sink.SetStatusText("INSTALL_DONE", 0); },
         {3, "INSTALL_DONE", 0}},
        {"message",
         [](GuiEngineTransfer& sink) { sink.ShowMessage("Title", "Text"); },
         {4, "Title\nText", -1}},
        {"packet",
         [](GuiEngineTransfer& sink) { sink.SendPacket(5, "C:\\setup.exe /q", -1); },
         {5, "C:\\setup.exe /q", -1}},
        {"long status",
         [](GuiEngineTransfer& sink) { sink.SetStatusText(CStdStr(600, 's'), 9); },
         {3, std::string(511, 's'), 9}},
    };
    return cases;
}

std::vector<Record> ExpectedRecords() {
    std::vector<Record> expected;
    for (const SinkCase& c : SinkCases()) {
        expected.push_back(c.expected);
    }
    return expected;
}

class IpcTransferTest : public MachineTest {
  protected:
    // The debug log outlives a single test, so the file name that the command line test sets is
    // taken back here.
    void TearDown() override {
        GetDebugLog().SetFileName("");
        MachineTest::TearDown();
    }
};

TEST_F(IpcTransferTest, EachOperationArrivesAsItsRecord) {
    RecordingGui gui;
    ASSERT_TRUE(gui.Initialize(IpcHandler::kCreator));
    {
        IpcTransfer sink;
        for (const SinkCase& c : SinkCases()) {
            c.call(sink);
        }
    }
    EXPECT_EQ(gui.Records(), ExpectedRecords());
}

// Engine cuts a long text in the machine's ANSI code page: 600 two-byte letters arrive as the
// 255 that fit whole.
TEST_F(IpcTransferTest, ALongTextArrivesUpToItsLastWholeLetter) {
    // A record holds 511 bytes. 255 letters fill 510 of them, and the 256th would need bytes 511
    // and 512, so it is left out whole and one byte stays unused. The cases are UTF-8 and two
    // double-byte code pages.
    const struct {
        uint32_t codePage;
        const char* letter;
    } cases[] = {{65001, "\xC3\xA9"}, {932, "\x82\xA0"}, {936, "\xC4\xE3"}};
    for (const auto& c : cases) {
        // The code page is changed before sending because WritePacket asks for it with each
        // record.
        ChangeProfile([&](platform::MachineProfile& profile) { profile.codePage = c.codePage; });
        std::string text;
        std::string expected;
        for (int i = 0; i < 600; ++i) {
            text += c.letter;
            expected += i < 255 ? c.letter : "";
        }
        RecordingGui gui;
        ASSERT_TRUE(gui.Initialize(IpcHandler::kCreator));
        {
            IpcTransfer sink;
            sink.SetStatusText(text, 0);
        }
        EXPECT_EQ(gui.Records(), (std::vector<Record>{{3, expected, 0}})) << c.codePage;
    }
}

TEST_F(IpcTransferTest, ACreatorInAChildProcessReceivesEachOperation) {
    // Two processes cannot share the manual clock: the live reply comes in real time.
    Clock::SetManual(false);
    // The child answers one-letter requests: 'c' makes a creator, 'v' compares its records with
    // the expected ones, and any other letter destroys it. The creator is static so that it lives
    // from one request to the next.
    platform::testsupport::ChildProcess child([](char request) {
        static std::unique_ptr<RecordingGui> gui;
        switch (request) {
            case 'c':
                gui = std::make_unique<RecordingGui>();
                return gui->Initialize(IpcHandler::kCreator) ? 'y' : 'n';
            case 'v':
                return gui->Records() == ExpectedRecords() ? 'y' : 'n';
            default:
                gui.reset();
                return 'y';
        }
    });
    ASSERT_EQ(child.Ask('c'), 'y');
    {
        // A bare end comes first because its Send returns whether the record was handled, which
        // IpcTransfer does not pass on.
        IpcEngine end;
        ASSERT_TRUE(end.Initialize(IpcHandler::kOpener));
        EXPECT_TRUE(end.Send(3, "INSTALL_DONE", 0));
    }
    // The first creator must be gone before the next 'c', since a second one fails while the first
    // exists. The new creator also starts with no records, so 'v' sees those of the sink alone.
    ASSERT_EQ(child.Ask('d'), 'y');
    ASSERT_EQ(child.Ask('c'), 'y');
    {
        IpcTransfer sink;
        for (const SinkCase& c : SinkCases()) {
            c.call(sink);
        }
    }
    EXPECT_EQ(child.Ask('v'), 'y');
    EXPECT_EQ(child.Ask('d'), 'y');
    EXPECT_TRUE(child.Finish());
}

TEST_F(IpcTransferTest, WithoutACreatorNothingIsSentAndNoTimePasses) {
    IpcEngine end;
    EXPECT_FALSE(end.Initialize(IpcHandler::kOpener));
    // The clock is manual here, so an unchanged tick count means that no send waited for a
    // time-out.
    const uint64_t start = Clock::TickCount();
    EXPECT_FALSE(end.Send(3, "INSTALL_DONE", 0));
    {
        IpcTransfer sink;
        for (const SinkCase& c : SinkCases()) {
            c.call(sink);
        }
    }
    EXPECT_EQ(Clock::TickCount(), start);
}

TEST_F(IpcTransferTest, ASecondCreatorFailsAndLeavesTheFirstAnswering) {
    RecordingGui first;
    ASSERT_TRUE(first.Initialize(IpcHandler::kCreator));
    {
        RecordingGui second;
        // A marker value goes in first, so the code expected below must have been set by the
        // failing Initialize.
        platform::SetLastError(0xdeadbeef);
        EXPECT_FALSE(second.Initialize(IpcHandler::kCreator));
        EXPECT_EQ(platform::GetLastError(), platform::kErrorAlreadyExists);
    }
    // The second creator has been destroyed by now, so this also shows that its cleanup left the
    // first one's channel working.
    IpcEngine end;
    ASSERT_TRUE(end.Initialize(IpcHandler::kOpener));
    EXPECT_TRUE(end.Send(3, "INSTALL_DONE", 0));
    EXPECT_EQ(first.Records(), (std::vector<Record>{{3, "INSTALL_DONE", 0}}));
    // A creator is no sender.
    EXPECT_FALSE(first.Send(3, "x", 0));
}

// A late reply answers the record it was for: the next send takes it before it writes its own,
// so every record is handled once and no send is true for a record not handled.
TEST_F(IpcTransferTest, ALateReplyNeverAcknowledgesALaterRecord) {
    RecordingGui gui;
    ASSERT_TRUE(gui.Initialize(IpcHandler::kCreator));
    IpcEngine end;
    ASSERT_TRUE(end.Initialize(IpcHandler::kOpener));
    gui.Hold();
    uint64_t start = Clock::TickCount();
    // The listener has picked up record 1 but waits at the gate, so the send gives up after 250 ms
    // and its reply is still owed.
    EXPECT_FALSE(end.Send(2, "", 1));
    EXPECT_EQ(Clock::TickCount() - start, 250u);

    gui.Release();
    // This send first takes the reply owed for record 1 and then writes record 2. Taking that
    // reply for its own would report record 2 as handled too early.
    EXPECT_TRUE(end.Send(2, "", 2));
    EXPECT_TRUE(end.Send(2, "", 3));
    EXPECT_EQ(gui.Records(), (std::vector<Record>{{2, "", 1}, {2, "", 2}, {2, "", 3}}));
}

// A front end that stopped answering costs one time-out and one wait for the late reply; later
// sends drop their records at once.
TEST_F(IpcTransferTest, OnlyTheFirstSendAfterATimeOutWaitsForTheLateReply) {
    RecordingGui gui;
    ASSERT_TRUE(gui.Initialize(IpcHandler::kCreator));
    IpcEngine end;
    ASSERT_TRUE(end.Initialize(IpcHandler::kOpener));
    gui.Hold();
    // The first 250 ms is the time-out of the send's own record, the second is the wait for its
    // late reply. After that a send just looks for the reply and returns.
    const uint64_t expectedWaits[] = {250, 250, 0, 0};
    for (uint64_t expected : expectedWaits) {
        const uint64_t start = Clock::TickCount();
        EXPECT_FALSE(end.Send(2, "", 1));
        EXPECT_EQ(Clock::TickCount() - start, expected);
    }
    // Released: the late reply comes while sends only look for it; the first send that finds it
    // delivers its own record. Sends before that drop theirs and move no time.
    gui.Release();
    const uint64_t start = Clock::TickCount();
    bool delivered = false;
    // The listener needs real time to answer while the manual clock stands still, so the loop
    // tries again. The bound makes a reply that never comes fail the test instead of hanging it.
    for (int i = 0; i < 100000 && !delivered; ++i) {
        delivered = end.Send(2, "", 5);
    }
    EXPECT_TRUE(delivered);
    EXPECT_EQ(Clock::TickCount(), start);
    // Value 1 appears once although four sends used it: the first was written before its time-out,
    // the other three were dropped.
    EXPECT_EQ(gui.Records(), (std::vector<Record>{{2, "", 1}, {2, "", 5}}));
}

TEST_F(IpcTransferTest, ACommandLineLongerThanARecordIsNotSent) {
    const std::string log = (Root() / "debug.log").string();
    GetDebugLog().SetFileName(log);
    RecordingGui gui;
    ASSERT_TRUE(gui.Initialize(IpcHandler::kCreator));
    {
        IpcTransfer sink;
        sink.SendPacket(5, CStdStr(511, 'a'), -1);
        sink.SendPacket(5, CStdStr(512, 'b'), -1);
    }
    EXPECT_EQ(gui.Records(), (std::vector<Record>{{5, std::string(511, 'a'), -1}}));
    // Binary mode keeps the carriage return, which the expected text includes.
    std::ifstream in(log, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("IpcTransfer::SendPacket: command line too long for the progress "
                           "channel (512 characters); not sent.\r\n"),
              std::string::npos)
        << written;
}

// The channel's objects are for their user and Administrators: another user opens none.
TEST_F(IpcTransferTest, AnotherUserCannotOpenTheChannel) {
    RecordingGui gui;
    ASSERT_TRUE(gui.Initialize(IpcHandler::kCreator));
    // An end of the channel's own user opens first, so the refusals below come from the other user
    // and not from a missing channel.
    IpcEngine end;
    ASSERT_TRUE(end.Initialize(IpcHandler::kOpener));
    std::vector<uint32_t> errors;
    bool opened = true;
    // Impersonation applies to a thread, so a separate one takes the other user's identity and the
    // test's own thread keeps its own.
    const platform::KernelHandle thread = platform::CreateThread(
        nullptr, 0,
        [&] {
            platform::ImpersonateUser("visitor", {"Users"});
            const auto error = [](platform::KernelHandle handle) {
                // The last error is read before CloseHandle, which could change it. Zero stands
                // for an object that did open.
                const uint32_t code = handle == 0 ? platform::GetLastError() : 0;
                platform::CloseHandle(handle);
                return code;
            };
            errors.push_back(error(platform::OpenFileMapping(platform::kFileMapWrite, false,
                                                             "ApplicationSpecificSharedMem")));
            errors.push_back(error(
                platform::OpenMutex(platform::kSynchronize, false, "ApplicationSpecificFree")));
            errors.push_back(error(
                platform::OpenEvent(platform::kEventAllAccess, false, "ApplicationSpecificExec")));
            errors.push_back(error(
                platform::OpenEvent(platform::kEventAllAccess, false, "ApplicationSpecificDone")));
            IpcEngine intruder;
            opened = intruder.Initialize(IpcHandler::kOpener);
            platform::RevertToSelf();
            return 0u;
        },
        0, nullptr);
    // errors and opened are shared by reference, so they may be read only after the thread has
    // ended.
    ASSERT_EQ(platform::WaitForSingleObject(thread, platform::kInfinite), platform::kWaitObject0);
    platform::CloseHandle(thread);
    // One code for each of the four objects: the mapping, the mutex and the two events. opened
    // starts as true, so it turns false only through a failed Initialize.
    EXPECT_EQ(errors, std::vector<uint32_t>(4, platform::kErrorAccessDenied));
    EXPECT_FALSE(opened);
}

}  // namespace
