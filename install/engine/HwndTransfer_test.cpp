/*
 * Checks the messages an HwndTransfer sends by giving it a message window whose handler lives in
 * the test process. SetUp makes the window, a test drives a sink on that handle, and the handler
 * turns what arrives into Received values that the expectations compare afterwards. Text copies
 * become the window's property and are freed in TearDown. Two tests leave this path: one uses a
 * handle without a window and reads the platform's record of sent messages, the other makes a
 * window that frees the copy at once.
 */
#include "engine/HwndTransfer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/LastError.h"
#include "platform/MessageQueue.h"
#include "platform/testsupport/MachineTest.h"

namespace {

struct Received {
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    std::wstring text;  // 1526: the text of the copy
    bool operator==(const Received&) const = default;
};

class HwndTransferTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        window_ = platform::CreateMessageWindow([this](const platform::Message& message) {
            Received received{message.message, message.wParam, message.lParam, {}};
            if (message.message == HwndTransfer::kStatusMessage && message.wParam != 0) {
                // The copy travels as a number in wParam, so the handler must cast it back before
                // reading the text or freeing it.
                auto* copy = reinterpret_cast<wchar_t*>(message.wParam);
                received.text = copy;
                // The receiver owns the copy; kept until the test has compared addresses.
                copies_.push_back(copy);
            }
            received_.push_back(received);
            return int64_t{1};
        });
    }
    void TearDown() override {
        // The copies come from malloc in the sink, so they go back through free and not delete.
        for (wchar_t* copy : copies_) {
            std::free(copy);
        }
        MachineTest::TearDown();
    }

    platform::WindowHandle window_ = 0;
    std::vector<Received> received_;
    std::vector<wchar_t*> copies_;
};

TEST_F(HwndTransferTest, NumbersAreSentWidenedWithTheirSign) {
    HwndTransfer sink(window_);
    EXPECT_EQ(sink.GetHwnd(), window_);
    sink.SetProgressRange(7);
    sink.AdvanceProgress(-1);
    sink.StartSubProgress(3);
    // The number is sign-extended to 64 bits before it becomes unsigned: -1 arrives with all 64
    // bits set. Widening it without the sign would give 4294967295.
    const std::vector<Received> expected = {
        {1524, 7, 0, {}},
        {1525, ~uint64_t{0}, 0, {}},
        {1527, 3, 0, {}},
    };
    EXPECT_EQ(received_, expected);
}

TEST_F(HwndTransferTest, StatusTextIsANewWideCopyPerMessage) {
    HwndTransfer sink(window_);
    sink.SetStatusText("Ready", 0);
    sink.SetStatusText("Ready", -4);
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[0].message, 1526u);
    EXPECT_EQ(received_[0].text, L"Ready");
    EXPECT_EQ(received_[0].lParam, 0);
    EXPECT_EQ(received_[1].text, L"Ready");
    EXPECT_EQ(received_[1].lParam, -4);
    // Both copies are still allocated here, so different addresses prove two allocations. Had the
    // first been freed, malloc could have handed out its address again.
    EXPECT_NE(received_[0].wParam, received_[1].wParam);
}

TEST_F(HwndTransferTest, MessageBoxesAndRawRecordsAreNotSent) {
    HwndTransfer sink(window_);
    sink.ShowMessage("Title", "Text");
    sink.SendPacket(5, "C:\\setup.exe /q", -1);
    EXPECT_TRUE(received_.empty());
    EXPECT_TRUE(platform::GetSentMessages().empty());
}

// A handle that names no window: the messages are recorded, and the copy that nobody took is
// freed by the sink (LeakSanitizer checks).
TEST_F(HwndTransferTest, MessagesToAnUnknownHandleAreRecordedAndLeakNothing) {
    constexpr platform::WindowHandle kUnknown = 0x7770;
    HwndTransfer sink(kUnknown);
    sink.SetProgressRange(7);
    sink.SetStatusText("Ready", 0);
    const std::vector<platform::SentMessage> sent = platform::GetSentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].window, kUnknown);
    EXPECT_EQ(sent[0].message, 1524u);
    EXPECT_EQ(sent[0].wParam, 7u);
    EXPECT_EQ(sent[1].message, 1526u);
    EXPECT_EQ(sent[1].text, "Ready");
    EXPECT_TRUE(sent[1].hasText);
    EXPECT_TRUE(received_.empty());
}

// The receiver's own failures (its last error) do not make the sink free a copy the receiver
// already took (AddressSanitizer checks).
TEST_F(HwndTransferTest, AReceiverThatFailsInsideStillOwnsTheCopy) {
    int freed = 0;
    const platform::WindowHandle window =
        platform::CreateMessageWindow([&](const platform::Message& message) {
            std::free(reinterpret_cast<wchar_t*>(message.wParam));
            ++freed;
            // The error is set after the free. SetStatusText decides by an IsWindow call made
            // before sending, so this late error cannot lead it to a second free.
            platform::SetLastError(platform::kErrorInvalidWindowHandle);
            return int64_t{0};
        });
    HwndTransfer sink(window);
    sink.SetStatusText("Ready", 0);
    EXPECT_EQ(freed, 1);
}

}  // namespace
