/*
 * Checks where the answer of a message box comes from and what is recorded of boxes and beeps.
 * Answers and presenter are set up first, then boxes are asked for, and the recorded calls are
 * compared at the end.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class MessageBoxTest : public MachineTest {};

TEST_F(MessageBoxTest, QueuedAnswersComeFirstInOrderThenThePresenterThenZero) {
    std::vector<MessageBoxCall> presented;
    // The presenter holds a reference to a local of this test, so it must not be called after the
    // test has ended.
    SetMessageBoxPresenter([&](const MessageBoxCall& call) {
        presented.push_back(call);
        return kIdRetry;
    });
    QueueMessageBoxAnswer(kIdYes);
    QueueMessageBoxAnswer(kIdCancel);

    EXPECT_EQ(MessageBoxA(0, "first", "Title", kMbYesNo), kIdYes);
    EXPECT_EQ(MessageBoxA(0, "second", "Title", kMbOkCancel), kIdCancel);
    // A queued answer is used without asking the presenter at all.
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(MessageBoxA(0x10010, "third", "Title", kMbRetryCancel | kMbIconHand), kIdRetry);
    const MessageBoxCall third{0x10010, "third", "Title", kMbRetryCancel | kMbIconHand};
    EXPECT_EQ(presented, std::vector<MessageBoxCall>{third});

    // A box that cannot be shown answers 0.
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(MessageBoxA(0, "fourth", "", kMbOk), 0);

    const std::vector<MessageBoxCall> expected{{0, "first", "Title", kMbYesNo},
                                               {0, "second", "Title", kMbOkCancel},
                                               third,
                                               {0, "fourth", "", kMbOk}};
    EXPECT_EQ(GetMessageBoxCalls(), expected);
}

TEST_F(MessageBoxTest, APresenterMayAskForAnotherBox) {
    int depth = 0;
    SetMessageBoxPresenter([&](const MessageBoxCall& call) {
        // Only the outer box asks for another. The inner one answers 1 and the outer adds 10, so
        // 11 shows that both answers came through.
        return ++depth == 1 ? MessageBoxA(0, "inner", call.caption, kMbOk) + 10 : kIdOk;
    });
    EXPECT_EQ(MessageBoxA(0, "outer", "T", kMbOk), kIdOk + 10);
    // The outer box is recorded before it is answered, so the inner one is second.
    ASSERT_EQ(GetMessageBoxCalls().size(), 2u);
    EXPECT_EQ(GetMessageBoxCalls()[1].text, "inner");
}

TEST_F(MessageBoxTest, BeepsAreRecordedInOrder) {
    EXPECT_TRUE(MessageBeep(kSimpleBeep));
    EXPECT_TRUE(MessageBeep(kMbIconExclamation));
    EXPECT_EQ(GetMessageBeeps(), (std::vector<uint32_t>{kSimpleBeep, kMbIconExclamation}));
    ResetMessageBoxesForTests();
    EXPECT_TRUE(GetMessageBeeps().empty());
}

}  // namespace
}  // namespace platform
