/*
 * The tests open tokens on the fixture's simulated machine and check groups, privileges and last
 * errors against what Windows gives. Profile changes and impersonation choose the groups, from
 * which the privileges follow. The helpers read a token through the public calls and need a handle
 * opened with query access. Output variables often start at 0xdeadbeef, to show whether a call
 * wrote to them.
 */
#include "platform/Token.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Safer.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

constexpr uint32_t kCounts = kSeGroupMandatory | kSeGroupEnabledByDefault | kSeGroupEnabled;
// These ids are written out here so that the tests check the implementation's table instead of
// reading from it.
constexpr Luid kShutdown = 19;
constexpr Luid kDebug = 20;
constexpr Luid kChangeNotify = 23;

class AccessTokenTest : public MachineTest {
  protected:
    // The token's groups through the two calls of the size query and the read.
    static std::vector<SidAndAttributes> Groups(TokenHandle token) {
        uint32_t size = 0;
        // With no list and size 0 the call must fail, yet still report the size.
        EXPECT_FALSE(GetTokenGroups(token, nullptr, 0, &size));
        EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
        std::vector<SidAndAttributes> groups;
        // Passing exactly the reported size checks that it is enough, not merely close.
        EXPECT_TRUE(GetTokenGroups(token, &groups, size, &size)) << GetLastError();
        return groups;
    }

    // The token's privileges with their attributes.
    static std::vector<LuidAndAttributes> Privileges(TokenHandle token) {
        std::vector<LuidAndAttributes> privileges;
        uint32_t size = 0;
        // 4096 bytes is ample: all eleven known privileges take 4 + 12 * 11 = 136.
        EXPECT_TRUE(GetTokenPrivileges(token, &privileges, 4096, &size)) << GetLastError();
        return privileges;
    }

    // A held but disabled privilege may have attributes 0, so absence needs a value that no
    // attributes can form.
    static uint32_t AttributesOf(const std::vector<LuidAndAttributes>& privileges, Luid luid) {
        for (const LuidAndAttributes& privilege : privileges) {
            if (privilege.luid == luid) {
                return privilege.attributes;
            }
        }
        return 0xdeadbeef;  // not held
    }

    static SidAndAttributes Group(WellKnownSid sid, uint32_t attributes) {
        return {MakeWellKnownSid(sid), attributes};
    }
};

TEST_F(AccessTokenTest, TheProcessTokenListsItsGroupsWithTheirAttributes) {
    ChangeProfile([](MachineProfile& profile) {
        profile.groups = {"Administrators", "Users"};
        profile.denyOnlyGroups = {"Administrators"};
    });
    TokenHandle token = kNullTokenHandle;
    ASSERT_TRUE(OpenProcessToken(kTokenQuery, &token));
    // Windows lays TOKEN_GROUPS out as 8 bytes, 16 per group, then the SIDs (12 bytes each with
    // one sub-authority, 16 with two).
    uint32_t size = 0xdeadbeef;
    std::vector<SidAndAttributes> groups;
    // 8 bytes hold the fixed part alone, so the call has to refuse and report the full size.
    EXPECT_FALSE(GetTokenGroups(token, &groups, 8, &size));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // Three SIDs have one sub-authority (Everyone, Authenticated Users, Interactive) and two have
    // two (Administrators, Users): 8 + 80 + 36 + 32 = 156.
    EXPECT_EQ(size, 8u + 5 * 16 + 3 * 12 + 2 * 16);
    EXPECT_TRUE(groups.empty());
    // The first three groups are not named in the profile; the token adds them ahead of the
    // profile's own. Order matters in the comparison.
    const std::vector<SidAndAttributes> expected = {
        Group(WellKnownSid::kEveryone, kCounts), Group(WellKnownSid::kAuthenticatedUsers, kCounts),
        Group(WellKnownSid::kInteractive, kCounts),
        Group(WellKnownSid::kBuiltinAdministrators, kSeGroupUseForDenyOnly),
        Group(WellKnownSid::kBuiltinUsers, kCounts)};
    EXPECT_EQ(Groups(token), expected);
    EXPECT_TRUE(CloseTokenHandle(token));
    // The count covers the whole process, so it also shows that the helper left nothing open.
    EXPECT_EQ(OpenTokenCount(), 0u);
}

TEST_F(AccessTokenTest, TokenCallsCheckTheHandleAndItsAccess) {
    TokenHandle token = kNullTokenHandle;
    // Each of the two handles has just the right that the other call needs, so both refusals come
    // from the access check.
    ASSERT_TRUE(OpenProcessToken(kTokenAdjustPrivileges, &token));
    uint32_t size = 0;
    // TOKEN_QUERY reads, TOKEN_ADJUST_PRIVILEGES changes.
    EXPECT_FALSE(GetTokenGroups(token, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    TokenHandle query = kNullTokenHandle;
    ASSERT_TRUE(OpenProcessToken(kTokenQuery, &query));
    EXPECT_FALSE(AdjustTokenPrivileges(query, false, {{kShutdown, kSePrivilegeEnabled}}));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_TRUE(CloseTokenHandle(token));
    EXPECT_TRUE(CloseTokenHandle(query));
    // This handle lacked query access while it was open, so getting the invalid-handle error now
    // shows that the handle is checked before its access.
    EXPECT_FALSE(GetTokenGroups(token, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    EXPECT_FALSE(CloseTokenHandle(token));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST_F(AccessTokenTest, AThreadHasATokenOnlyWhileItImpersonates) {
    TokenHandle token = 0xdeadbeef;
    // ERROR_NO_TOKEN: the caller then opens the process's token.
    EXPECT_FALSE(OpenThreadToken(kTokenQuery, false, &token));
    EXPECT_EQ(GetLastError(), kErrorNoToken);
    // The failed open left the caller's variable as it was.
    EXPECT_EQ(token, 0xdeadbeefu);

    ImpersonateUser("Guest", {"Guests"});
    ASSERT_TRUE(OpenThreadToken(kTokenQuery, true, &token));
    // Reverting before the groups are read shows that they were taken at the open.
    RevertToSelf();
    // The token keeps the groups it was opened with.
    const std::vector<SidAndAttributes> expected = {
        Group(WellKnownSid::kEveryone, kCounts), Group(WellKnownSid::kAuthenticatedUsers, kCounts),
        Group(WellKnownSid::kInteractive, kCounts), Group(WellKnownSid::kBuiltinGuests, kCounts)};
    EXPECT_EQ(Groups(token), expected);
    EXPECT_TRUE(CloseTokenHandle(token));
}

TEST_F(AccessTokenTest, PrivilegesAreFoundByName) {
    Luid luid = 0xdeadbeef;
    EXPECT_TRUE(LookupPrivilegeValue("", "SeShutdownPrivilege", &luid));
    EXPECT_EQ(luid, kShutdown);
    // The lower-case spelling must find the same privilege.
    EXPECT_TRUE(LookupPrivilegeValue("", "sedebugprivilege", &luid));
    EXPECT_EQ(luid, kDebug);
    luid = 0xdeadbeef;
    EXPECT_FALSE(LookupPrivilegeValue("", "SeFlyPrivilege", &luid));
    EXPECT_EQ(GetLastError(), kErrorNoSuchPrivilege);
    EXPECT_EQ(luid, 0xdeadbeefu);
}

TEST_F(AccessTokenTest, AnEnabledPrivilegeHoldsForEveryHandleOfTheProcessToken) {
    TokenHandle token = kNullTokenHandle;
    // Both rights are needed: the helper queries through this handle and the test adjusts through
    // it.
    ASSERT_TRUE(OpenProcessToken(kTokenAdjustPrivileges | kTokenQuery, &token));
    // Held but not enabled at the start; change-notify is enabled by default.
    EXPECT_EQ(AttributesOf(Privileges(token), kShutdown), 0u);
    EXPECT_EQ(AttributesOf(Privileges(token), kChangeNotify),
              kSePrivilegeEnabled | kSePrivilegeEnabledByDefault);
    EXPECT_FALSE(IsProcessPrivilegeEnabled(kShutdown));

    // A leftover error here shows that a fully successful adjustment sets the last error to 0
    // itself.
    SetLastError(0xdeadbeef);
    ASSERT_TRUE(AdjustTokenPrivileges(token, false, {{kShutdown, kSePrivilegeEnabled}}));
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    // Closed before the next check, to show that the change belongs to the process's token and not
    // to the handle.
    EXPECT_TRUE(CloseTokenHandle(token));
    EXPECT_TRUE(IsProcessPrivilegeEnabled(kShutdown));
    TokenHandle again = kNullTokenHandle;
    ASSERT_TRUE(OpenProcessToken(kTokenAllAccess, &again));
    // Shutdown is not enabled by default, so the enabled attribute stands alone.
    EXPECT_EQ(AttributesOf(Privileges(again), kShutdown), kSePrivilegeEnabled);

    // Disabling all leaves them held; a removed one is gone for the life of the token.
    ASSERT_TRUE(AdjustTokenPrivileges(again, true, {}));
    EXPECT_FALSE(IsProcessPrivilegeEnabled(kShutdown));
    // The enabled attribute is gone, but enabled-by-default stays, as it does not depend on the
    // current state.
    EXPECT_EQ(AttributesOf(Privileges(again), kChangeNotify), kSePrivilegeEnabledByDefault);
    ASSERT_TRUE(AdjustTokenPrivileges(again, false, {{kShutdown, kSePrivilegeRemoved}}));
    // The call returns true although nothing was assigned; only the last error shows it.
    EXPECT_TRUE(AdjustTokenPrivileges(again, false, {{kShutdown, kSePrivilegeEnabled}}));
    EXPECT_EQ(GetLastError(), kErrorNotAllAssigned);
    // Absent from the list, where a merely disabled shutdown privilege would give 0.
    EXPECT_EQ(AttributesOf(Privileges(again), kShutdown), 0xdeadbeefu);
    EXPECT_TRUE(CloseTokenHandle(again));
}

// In the third case the user is in Administrators for deny only, and must come out like the plain
// user of the second.
TEST_F(AccessTokenTest, AdministratorsHoldMorePrivilegesThanUsers) {
    const struct {
        std::vector<std::string> groups;
        std::vector<std::string> denyOnly;
        bool debug;
    } cases[] = {
        {{"Administrators"}, {}, true},
        {{"Users"}, {}, false},
        {{"Administrators", "Users"}, {"Administrators"}, false},
    };
    for (const auto& c : cases) {
        ChangeProfile([&](MachineProfile& profile) {
            profile.groups = c.groups;
            profile.denyOnlyGroups = c.denyOnly;
        });
        TokenHandle token = kNullTokenHandle;
        ASSERT_TRUE(OpenProcessToken(kTokenAllAccess, &token));
        // Compares held with not held; whether the privilege is enabled plays no part.
        EXPECT_EQ(AttributesOf(Privileges(token), kDebug) != 0xdeadbeef, c.debug) << c.groups[0];
        // Shutdown is held in all three cases and starts disabled.
        EXPECT_EQ(AttributesOf(Privileges(token), kShutdown), 0u) << c.groups[0];
        // A privilege the token does not hold is not assigned, and the call still succeeds.
        EXPECT_TRUE(AdjustTokenPrivileges(token, false, {{kDebug, kSePrivilegeEnabled}}));
        EXPECT_EQ(GetLastError(), c.debug ? kErrorSuccess : kErrorNotAllAssigned);
        EXPECT_TRUE(CloseTokenHandle(token));
        // The first case enables debug in the process's token, which outlives the handle; the
        // reset lets each case begin from its groups alone.
        ResetTokensForTests();
    }
}

TEST_F(AccessTokenTest, ALimitedLevelHoldsTheAdministratorsForDenyOnly) {
    SaferLevelHandle level = 0;
    ASSERT_TRUE(SaferCreateLevel(kSaferScopeIdUser, kSaferLevelIdNormalUser, kSaferLevelOpen,
                                 &level, nullptr));
    TokenHandle token = kNullTokenHandle;
    ASSERT_TRUE(SaferComputeTokenFromLevel(level, kNullTokenHandle, &token, 0, nullptr));
    const std::vector<SidAndAttributes> groups = Groups(token);
    // Index 3 follows Everyone, Authenticated Users and Interactive, so this relies on the
    // fixture's profile putting Administrators first.
    EXPECT_EQ(groups[3], Group(WellKnownSid::kBuiltinAdministrators, kSeGroupUseForDenyOnly));
    // The debug privilege goes because the group no longer counts, not because it was removed by
    // an adjustment.
    EXPECT_EQ(AttributesOf(Privileges(token), kDebug), 0xdeadbeefu);
    uint32_t tokenLevel = 0;
    EXPECT_TRUE(GetTokenLevel(token, &tokenLevel));
    EXPECT_EQ(tokenLevel, kSaferLevelIdNormalUser);
    EXPECT_TRUE(CloseTokenHandle(token));
    EXPECT_TRUE(SaferCloseLevel(level));
}

TEST_F(AccessTokenTest, Windows9xHasNoTokens) {
    UseWindows(machinetest::kWin98);
    TokenHandle token = 0xdeadbeef;
    EXPECT_FALSE(OpenProcessToken(kTokenQuery, &token));
    EXPECT_EQ(GetLastError(), kErrorCallNotImplemented);
    EXPECT_FALSE(OpenThreadToken(kTokenQuery, false, &token));
    EXPECT_EQ(GetLastError(), kErrorCallNotImplemented);
    Luid luid = 0;
    EXPECT_FALSE(LookupPrivilegeValue("", kSeShutdownName, &luid));
    EXPECT_EQ(GetLastError(), kErrorCallNotImplemented);
    // Neither of the two refused opens wrote to the variable.
    EXPECT_EQ(token, 0xdeadbeefu);
}

}  // namespace
}  // namespace platform
