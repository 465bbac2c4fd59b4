#include "platform/WinHelp.h"

#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

class WinHelpTest : public MachineTest {};

TEST_F(WinHelpTest, EveryCallIsRecordedAndAMissingFileFails) {
    ASSERT_TRUE(WriteFile("C:\\Help\\printer.hlp", "help"));
    EXPECT_TRUE(WinHelp(0, "C:\\Help\\printer.hlp", kHelpContext, 42));
    // WinHelp fails with ERROR_FILE_NOT_FOUND for a help file that is not there.
    SetLastError(kSentinel);
    EXPECT_FALSE(WinHelp(0x10010, "C:\\Help\\missing.hlp", kHelpIndex, 0));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    // HELP_QUIT closes the help program and names no file to open.
    EXPECT_TRUE(WinHelp(0, "", kHelpQuit, 0));
    EXPECT_EQ(WinHelpCalls(),
              (std::vector<WinHelpCall>{{0, "C:\\Help\\printer.hlp", kHelpContext, 42},
                                        {0x10010, "C:\\Help\\missing.hlp", kHelpIndex, 0},
                                        {0, "", kHelpQuit, 0}}));
    ResetWinHelpForTests();
    EXPECT_TRUE(WinHelpCalls().empty());
}

}  // namespace
}  // namespace platform
