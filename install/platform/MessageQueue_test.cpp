#include "platform/MessageQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/LastError.h"
#include "platform/testsupport/ChildProcess.h"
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

TEST_F(MessageQueueTest, WindowHandlesAreUniqueInTheMachineFolder) {
    const WindowHandle first = CreateMessageWindow([](const Message&) { return 0; });
    testsupport::ChildProcess child([](char) {
        const WindowHandle window = CreateMessageWindow([](const Message&) { return 0; });
        return static_cast<char>(window & 0x7F);
    });
    const char childLow = child.Ask('w');
    EXPECT_TRUE(child.Finish());
    const WindowHandle third = CreateMessageWindow([](const Message&) { return 0; });
    EXPECT_EQ(static_cast<char>((first + 2) & 0x7F), childLow);
    EXPECT_EQ(third, first + 4);
}

// Windows: SendMessage returns the window procedure's answer once it has handled the message;
// from another thread it waits until the window's thread looks at its queue.
TEST_F(MessageQueueTest, SendMessageReturnsTheReceiversAnswer) {
    std::vector<uint32_t> received;
    const WindowHandle window = CreateMessageWindow([&](const Message& message) {
        received.push_back(message.message);
        return static_cast<int64_t>(message.wParam * 2);
    });
    EXPECT_EQ(SendMessage(window, kWmUser + 1, 21, 0), 42);
    int64_t answer = 0;
    std::thread sender([&] { answer = SendMessage(window, kWmUser + 2, 5, 0); });
    Message message;
    while (received.size() < 2) {
        PeekMessage(&message, kNullWindow, 0, 0, kPmRemove);
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(answer, 10);
    EXPECT_EQ(received, (std::vector<uint32_t>{kWmUser + 1, kWmUser + 2}));
}

// Windows: a message sent to a handle that names no window answers 0 with 1400. Here it is
// recorded, with the text of a status message.
TEST_F(MessageQueueTest, SendMessageToAnotherHandleIsRecorded) {
    const wchar_t text[] = L"Ready";
    SetLastError(0xdeadbeef);
    EXPECT_EQ(SendMessage(0x4242, kWmProgressText, reinterpret_cast<uint64_t>(text), 3), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    const std::vector<SentMessage> sent = GetSentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].window, 0x4242u);
    EXPECT_EQ(sent[0].message, kWmProgressText);
    EXPECT_EQ(sent[0].lParam, 3);
    EXPECT_EQ(sent[0].text, "Ready");
}

// Windows hands a message sent to another process's window to that window's thread, copying a
// status text. Here the window's mailbox keeps the messages of other programs until the window's
// program receives them.
TEST_F(MessageQueueTest, MessagesOfOtherProgramsReachAWindowWithAMailbox) {
    std::vector<Message> received;
    std::vector<std::wstring> texts;
    const WindowHandle window = CreateMessageWindow([&](const Message& message) {
        received.push_back(message);
        if (message.message == kWmProgressText && message.wParam != 0) {
            auto* text = reinterpret_cast<wchar_t*>(message.wParam);
            texts.emplace_back(text);
            std::free(text);
        }
        return int64_t{0};
    });
    // Without a mailbox the other program's message is lost, as for a handle of no window.
    const auto sendFromOtherProgram = [window](char) {
        ResetMessageQueuesForTests();
        const wchar_t text[] = L"Copying files\u00e9";
        SetLastError(0);
        const bool ok =
            SendMessage(window, kWmUser + 500, 28, 0) == 0 &&
            SendMessage(window, kWmProgressText, reinterpret_cast<uint64_t>(text), 3) == 0 &&
            SendMessage(window, kWmProgressText, 0, -1) == 0;
        return ok ? (GetLastError() == 0 ? 't' : 'e') : 'n';
    };
    testsupport::ChildProcess without(sendFromOtherProgram);
    EXPECT_EQ(without.Ask('s'), 'e');
    EXPECT_TRUE(without.Finish());
    EXPECT_EQ(ReceiveMessagesOfOtherPrograms(window), 0);

    ASSERT_TRUE(OpenWindowMailbox(window));
    testsupport::ChildProcess other(sendFromOtherProgram);
    EXPECT_EQ(other.Ask('s'), 't');
    EXPECT_TRUE(other.Finish());
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(ReceiveMessagesOfOtherPrograms(window), 3);
    EXPECT_EQ(ReceiveMessagesOfOtherPrograms(window), 0);
    Message message;
    while (PeekMessage(&message, window, 0, 0, kPmRemove)) {
        DispatchMessage(message);
    }
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].message, kWmUser + 500);
    EXPECT_EQ(received[0].wParam, 28u);
    EXPECT_EQ(received[1].lParam, 3);
    EXPECT_EQ(received[2].wParam, 0u);
    EXPECT_EQ(received[2].lParam, -1);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Copying files\u00e9"}));

    // A handle of no window of this process has no mailbox to open or read.
    EXPECT_FALSE(OpenWindowMailbox(0x4242));
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    EXPECT_EQ(ReceiveMessagesOfOtherPrograms(0x4242), -1);
    // Destroying the window closes its mailbox: the next program's message is lost again.
    ASSERT_TRUE(DestroyWindow(window));
    testsupport::ChildProcess after(sendFromOtherProgram);
    EXPECT_EQ(after.Ask('s'), 'e');
    EXPECT_TRUE(after.Finish());
}

}  // namespace
}  // namespace platform
