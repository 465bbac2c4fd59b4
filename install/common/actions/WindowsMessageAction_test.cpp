/*
 * Checks the broadcast through the platform layer's record of sent messages instead of real
 * windows. Each test builds actions with Line and performs or compares them; the record must hold
 * one message for the known name and stay empty otherwise.
 */
#include "actions/WindowsMessageAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "platform/WindowMessages.h"

namespace {

std::unique_ptr<WindowsMessageAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<WindowsMessageAction>(fields);
}

using WindowsMessageActionTest = actiontest::ActionTest;

TEST_F(WindowsMessageActionTest, ShutdownAppsIsBroadcast) {
    // The name is given in lower case, so this also covers the case-blind match.
    EXPECT_TRUE(Line({"Broadcast", "shutdownapps"})->Perform());
    const std::vector<platform::SentMessage> sent = platform::GetSentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].window, platform::kHwndBroadcast);
    // The message number is assigned at registration, so the test maps it back to its name instead
    // of expecting a fixed value.
    EXPECT_EQ(platform::GetRegisteredMessageName(sent[0].message),
              "UWM_SHUTDOWN_APP-{DA1BECB7-4D99-4c99-9445-224AD08104ED}");
    EXPECT_EQ(sent[0].wParam, 0u);
    EXPECT_EQ(sent[0].lParam, 0);
    EXPECT_EQ(sent[0].flags, platform::kSmtoAbortIfHung);
    EXPECT_EQ(sent[0].timeoutMs, 100u);
}

TEST_F(WindowsMessageActionTest, OtherNamesSendNothingAndUnknownOperationsFail) {
    // Success with nothing sent tells an unknown name apart from an unknown operation, which fails
    // below.
    EXPECT_TRUE(Line({"BROADCAST", "RefreshAll"})->Perform());
    EXPECT_TRUE(platform::GetSentMessages().empty());
    auto action = Line({"Post", "ShutdownApps"});
    EXPECT_TRUE(Logged("WindowsMessageAction::ctor: Invalid operation: Post"));
    EXPECT_FALSE(action->Perform());
    EXPECT_TRUE(platform::GetSentMessages().empty());
}

TEST_F(WindowsMessageActionTest, EqualityIgnoresTheCaseOfTheName) {
    EXPECT_TRUE(Line({"Broadcast", "ShutdownApps"})->IsEqual(*Line({"broadcast", "SHUTDOWNAPPS"})));
    // The operations match here, so the name alone has to make the two unequal.
    EXPECT_FALSE(Line({"Broadcast", "ShutdownApps"})->IsEqual(*Line({"Broadcast", "Other"})));
}

}  // namespace
