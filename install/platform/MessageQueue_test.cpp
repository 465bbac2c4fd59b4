#include "platform/MessageQueue.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using MessageQueueTest = MachineTest;

TEST_F(MessageQueueTest, PostedMessagesWaitInTheOwnersQueueUntilDispatched) {
    std::vector<uint32_t> received;
    const WindowHandle window = CreateMessageWindow([&](const Message& message) {
        received.push_back(message.message);
        return 0;
    });
    ASSERT_TRUE(PostMessage(window, kWmUser + 1, 7, 8));
    ASSERT_TRUE(PostMessage(window, kWmPaint, 0, 0));
    EXPECT_TRUE(received.empty());
    Message message;
    message.message = 0xdeadbeef;
    // Windows: a filter range takes only the messages in it, the others stay queued.
    ASSERT_TRUE(PeekMessage(&message, kNullWindow, kWmPaint, kWmPaint, kPmRemove));
    EXPECT_EQ(message.message, kWmPaint);
    ASSERT_TRUE(PeekMessage(&message, kNullWindow, 0, 0, kPmNoRemove));
    ASSERT_TRUE(PeekMessage(&message, kNullWindow, 0, 0, kPmRemove));
    EXPECT_EQ(message.wParam, 7u);
    DispatchMessage(message);
    EXPECT_EQ(received, std::vector<uint32_t>{kWmUser + 1});
    EXPECT_FALSE(PeekMessage(&message, kNullWindow, 0, 0, kPmRemove));
    EXPECT_TRUE(GetPostedMessages().empty());
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
}

TEST_F(MessageQueueTest, MessagesPostedToOtherProgramsAreRecorded) {
    const uint32_t registered = RegisterWindowMessage("Example-Message");
    ASSERT_TRUE(PostMessage(kHwndBroadcast, registered, 1, 2));
    ASSERT_TRUE(PostMessage(0x4242, kWmUser, 3, 4));
    // Windows: the null window is no window.
    EXPECT_FALSE(PostMessage(kNullWindow, kWmUser, 0, 0));
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    const std::vector<PostedMessage> expected = {
        {kHwndBroadcast, registered, "Example-Message", 1, 2},
        {0x4242, kWmUser, "", 3, 4},
    };
    EXPECT_EQ(GetPostedMessages(), expected);
    Message message;
    EXPECT_FALSE(PeekMessage(&message, kNullWindow, 0, 0, kPmRemove));
}

TEST_F(MessageQueueTest, ThreadMessagesReachOnlyThatThread) {
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kWmUser, 5, 6));
    EXPECT_FALSE(PostThreadMessage(0, kWmUser, 0, 0));
    EXPECT_EQ(GetLastError(), kErrorInvalidThreadId);
    Message message;
    ASSERT_TRUE(PeekMessage(&message, kNullWindow, 0, 0, kPmRemove));
    EXPECT_EQ(message.window, kNullWindow);
    EXPECT_EQ(message.lParam, 6);
}

}  // namespace
}  // namespace platform
