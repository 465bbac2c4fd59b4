/*
 * Checks the administrator test, the restart request and the help call against an emulated
 * machine. Where a test needs it, it first shapes that machine through its group lists, an
 * impersonated user, its Windows version or a removed privilege. It then calls the function and
 * compares what the platform layer recorded with what is expected. The debug log is checked as
 * well, because RestartWindows and OpenHelpFile return nothing and can report a failure only
 * there.
 */
#include "core/WindowsUtilities.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testsupport/LogTestSupport.h"
#include "platform/Clock.h"
#include "platform/Reboot.h"
#include "platform/Security.h"
#include "platform/Token.h"
#include "platform/WinHelp.h"

namespace {

using ::testing::ElementsAre;

class WindowsUtilitiesTest : public logtest::LogTest {
  protected:
    // Replaces both lists of the machine's profile. A deny-only group has to stand in both, as in
    // the last row below: groups makes the user a member, denyOnly marks that membership as one
    // that grants nothing.
    static void UseGroups(std::vector<std::string> groups, std::vector<std::string> denyOnly) {
        ChangeProfile([&](platform::MachineProfile& profile) {
            profile.groups = groups;
            profile.denyOnlyGroups = denyOnly;
        });
    }
};

TEST_F(WindowsUtilitiesTest, AnAdministratorIsAnEnabledMemberOfTheAdministrators) {
    const struct {
        const char* name;
        std::vector<std::string> groups;
        std::vector<std::string> denyOnly;
        bool expected;
    } cases[] = {
        {"member", {"Users", "Administrators"}, {}, true},
        {"by SID", {"S-1-5-32-544"}, {}, true},
        {"user", {"Users", "Power Users"}, {}, false},
        {"deny-only member", {"Administrators", "Users"}, {"Administrators"}, false},
    };
    for (const auto& c : cases) {
        UseGroups(c.groups, c.denyOnly);
        EXPECT_EQ(IsAdministrator(), c.expected) << c.name;
    }
    // A result of false must come from the groups and not from a failed step, which would have
    // written a line.
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(WindowsUtilitiesTest, AnImpersonatingThreadIsJudgedByItsOwnToken) {
    UseGroups({"Users"}, {});
    platform::ImpersonateUser("Admin2", {"Administrators"});
    EXPECT_TRUE(IsAdministrator());
    platform::RevertToSelf();
    EXPECT_FALSE(IsAdministrator());
    // The roles are swapped now: a guest's thread in an administrator's process must give false,
    // so the process token may not be used as a second chance.
    UseGroups({"Administrators"}, {});
    platform::ImpersonateUser("Guest", {"Guests"});
    EXPECT_FALSE(IsAdministrator());
    platform::RevertToSelf();
    // The calls above went through the thread's token and the process's token; a handle left open
    // on either path would be counted here.
    EXPECT_EQ(platform::OpenTokenCount(), 0u);
}

TEST_F(WindowsUtilitiesTest, Windows9xKnowsNoRights) {
    UseWindows(machinetest::kWin98);
    // The user is no administrator, so the true result can come only from the Windows version.
    UseGroups({"Users"}, {});
    EXPECT_TRUE(IsAdministrator());
}

TEST_F(WindowsUtilitiesTest, RestartWindowsNeverForcesOtherProgramsToClose) {
    RestartWindows();
    // A planned restart of an installation, with the privilege enabled first.
    const std::vector<platform::ShutdownRequest> expected = {{platform::kEwxReboot, 0x80040002}};
    EXPECT_EQ(platform::GetShutdownRequests(), expected);
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(platform::OpenTokenCount(), 0u);
}

TEST_F(WindowsUtilitiesTest, Windows9xRestartsAfterTwoSeconds) {
    UseWindows(machinetest::kWin98);
    // Read before the call, so that the difference is the wait alone.
    const uint64_t before = platform::Clock::TickCount();
    RestartWindows();
    EXPECT_EQ(platform::Clock::TickCount() - before, 2000u);
    EXPECT_EQ(platform::GetShutdownRequests().size(), 1u);
}

TEST_F(WindowsUtilitiesTest, ARestartThatWindowsRefusesIsLogged) {
    // The token has lost the shutdown privilege for good.
    platform::TokenHandle token = platform::kNullTokenHandle;
    ASSERT_TRUE(platform::OpenProcessToken(platform::kTokenAdjustPrivileges, &token));
    // A removed privilege, unlike a disabled one, cannot be enabled again on the same token, so
    // RestartWindows must fail at its first step.
    ASSERT_TRUE(
        platform::AdjustTokenPrivileges(token, false, {{19, platform::kSePrivilegeRemoved}}));
    ASSERT_TRUE(platform::CloseTokenHandle(token));
    RestartWindows();
    EXPECT_TRUE(platform::GetShutdownRequests().empty());
    // Two lines in this order show that a failure to enable the privilege does not end the call:
    // the restart is still requested, and its refusal is logged too.
    EXPECT_THAT(
        LogLines(),
        ElementsAre("RestartWindows: could not enable the shutdown privilege (error code: 1300)",
                    "RestartWindows: ExitWindowsEx failed (error code: 1314)"));
}

TEST_F(WindowsUtilitiesTest, AHelpFileOpensWithItsCommandAndData) {
    OpenHelpFile(0, "C:\\Help\\printer.hlp", platform::kHelpContext, 42);
    OpenHelpFile(0x10010, "C:\\Help\\printer.hlp", platform::kHelpIndex, -1);
    // A path that the help call would cut opens nothing.
    const CStdStr longPath = "C:\\" + std::string(257, 'h');
    // The 3 characters of the drive and root plus 257 make 260, the shortest length that is
    // refused.
    OpenHelpFile(0, longPath, platform::kHelpContext, 1);
    // Two calls are expected, not three. The data -1 arrives as 64 one bits, because the signed
    // 32-bit value is sign-extended when it is widened.
    EXPECT_EQ(platform::WinHelpCalls(),
              (std::vector<platform::WinHelpCall>{
                  {0, "C:\\Help\\printer.hlp", platform::kHelpContext, 42},
                  {0x10010, "C:\\Help\\printer.hlp", platform::kHelpIndex, ~uint64_t{0}}}));
    EXPECT_THAT(TakeLog(), ElementsAre("OpenHelpFile: help file path too long: " + longPath));
}

}  // namespace
