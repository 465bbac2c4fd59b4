/*
 * Checks the numbering of registered names and the answers and records of sent messages. Results
 * and the last error are preset to a marker value, so that a written value can be told from an
 * untouched one. The tests that look at the record compare all of it or its exact size, so they
 * need it empty when they start.
 */
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class WindowMessagesTest : public MachineTest {};

TEST_F(WindowMessagesTest, ANameIsRegisteredOnceIgnoringCase) {
    const uint32_t first = RegisterWindowMessage("UWM_Example");
    // With a second name in the list, the lookup in other case below must find the earlier entry,
    // not just the latest.
    const uint32_t second = RegisterWindowMessage("Other");
    // Registered messages lie in 0xC000..0xFFFF; the same name gives the same number.
    EXPECT_GE(first, kFirstRegisteredMessage);
    EXPECT_NE(first, second);
    EXPECT_EQ(RegisterWindowMessage("uwm_EXAMPLE"), first);
    EXPECT_EQ(GetRegisteredMessageName(first), "UWM_Example");
    // 0x1A lies below the registered range, so it has no name.
    EXPECT_EQ(GetRegisteredMessageName(0x1A), "");

    SetLastError(0xdeadbeef);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

TEST_F(WindowMessagesTest, ABroadcastIsAnsweredAndRecordedWithItsText) {
    uint64_t result = 0xdeadbeef;
    EXPECT_NE(SendTextMessageTimeout(kHwndBroadcast, kWmSettingChange, 0, "Environment",
                                     kSmtoAbortIfHung, 100, &result),
              0u);
    EXPECT_EQ(result, 0u);
    // A null result pointer is allowed; the answer 0 is then simply not stored.
    EXPECT_NE(SendMessageTimeout(kHwndBroadcast, kWmWinIniChange, 0, 0, kSmtoNormal, 500, nullptr),
              0u);

    SentMessage environment;
    environment.window = kHwndBroadcast;
    environment.message = kWmSettingChange;
    environment.text = "Environment";
    environment.hasText = true;
    environment.flags = kSmtoAbortIfHung;
    environment.timeoutMs = 100;
    // wParam, lParam, text and flags keep their defaults, which match the call above because
    // kSmtoNormal is 0.
    SentMessage winIni;
    winIni.window = kHwndBroadcast;
    winIni.message = kWmWinIniChange;
    winIni.timeoutMs = 500;
    EXPECT_EQ(GetSentMessages(), (std::vector<SentMessage>{environment, winIni}));
}

TEST_F(WindowMessagesTest, AMessageToAHandleThatIsNoWindowFailsButIsRecorded) {
    uint64_t result = 0xdeadbeef;
    SetLastError(0xdeadbeef);
    EXPECT_EQ(SendMessageTimeout(0x1234, 0x10, 1, 2, kSmtoNormal, 100, &result), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    // The answer is left untouched on failure.
    EXPECT_EQ(result, 0xdeadbeefu);
    // An assertion that ends the test, because the next lines index the first element.
    ASSERT_EQ(GetSentMessages().size(), 1u);
    EXPECT_EQ(GetSentMessages()[0].window, 0x1234u);
    EXPECT_EQ(GetSentMessages()[0].lParam, 2);
}

}  // namespace
}  // namespace platform
