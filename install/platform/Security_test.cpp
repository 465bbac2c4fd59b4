/*
 * Checks the security layer from plain values up to the calling thread's token: SIDs and their
 * text, Windows sizes, lists and their text form, list editing, the access check, inheritance, and
 * last the groups of a profile. SIDs are written as strings and parsed by StringToSid, and many
 * results are compared as the text of SidToString or AclToSddl, so a break in those conversions
 * fails tests far from the conversion tests. Tests of refused calls start from an output that
 * already holds a recognisable value, so that a partial write shows. The token tests change the
 * machine profile first, because the token is made from it.
 */
#include "platform/Security.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

// EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. Text that does not parse marks the test failed and yields the default
// SID, without sub-authorities.
Sid S(std::string_view text) {
    Sid sid;
    EXPECT_TRUE(StringToSid(text, &sid)) << text;
    return sid;
}

// The mask comes before the flags here but after them in Ace, whose members are filled by
// position; swapping the two in the braces would put access rights into the flags.
Ace Allow(std::string_view sid, uint32_t mask, uint8_t flags = 0) {
    return Ace{kAccessAllowedAceType, flags, mask, S(sid)};
}

Ace Deny(std::string_view sid, uint32_t mask, uint8_t flags = 0) {
    return Ace{kAccessDeniedAceType, flags, mask, S(sid)};
}

// The entries must be set before the capacity, which is computed from them. Equality of lists
// compares the capacity too, so an exact figure is needed to match a parsed list. One entry for
// S-1-1-0 gives 8 + 8 + 12 = 28 bytes.
Acl MakeAcl(std::initializer_list<Ace> entries) {
    Acl acl;
    acl.entries = entries;
    acl.capacity = AclUsedBytes(acl);
    return acl;
}

TEST(SidTest, WellKnownSidsHaveTheirWindowsStrings) {
    struct Case {
        WellKnownSid which;
        const char* text;
    } cases[] = {
        {WellKnownSid::kEveryone, "S-1-1-0"},
        {WellKnownSid::kLocalSystem, "S-1-5-18"},
        {WellKnownSid::kAuthenticatedUsers, "S-1-5-11"},
        {WellKnownSid::kInteractive, "S-1-5-4"},
        {WellKnownSid::kBuiltinAdministrators, "S-1-5-32-544"},
        {WellKnownSid::kBuiltinUsers, "S-1-5-32-545"},
        {WellKnownSid::kBuiltinGuests, "S-1-5-32-546"},
        {WellKnownSid::kBuiltinPowerUsers, "S-1-5-32-547"},
    };
    for (const Case& c : cases) {
        Sid sid = MakeWellKnownSid(c.which);
        EXPECT_EQ(SidToString(sid), c.text);
        // The way back from text must give the same value in all members, not just the same
        // string.
        EXPECT_EQ(S(c.text), sid) << c.text;
    }
}

TEST(SidTest, MalformedStringsAreRefusedAndLeaveTheSidAlone) {
    // The numeric cases sit just past the limits: 4294967296 is 2^32, one more than a
    // sub-authority can hold, 281474976710656 is 2^48, one more than the 48-bit authority can
    // hold, and the last string has nine sub-authorities. "S-1-5" has an authority but no
    // sub-authority.
    const char* bad[] = {"",
                         "S-1",
                         "S-1-5",
                         "S-2-5-18",
                         "X-1-5-18",
                         "S-1-5-",
                         "S-1--5-18",
                         "S-1-5-18x",
                         "S-1-5-4294967296",
                         "S-1-281474976710656-1",
                         "S-1-5-1-2-3-4-5-6-7-8-9"};
    for (const char* text : bad) {
        // A new SID for each string keeps one failed case from spoiling the next.
        Sid sid = MakeWellKnownSid(WellKnownSid::kEveryone);
        EXPECT_FALSE(StringToSid(text, &sid)) << text;
        EXPECT_EQ(SidToString(sid), "S-1-1-0") << text;
    }
}

TEST(SidTest, AllocationNeedsOneToEightSubAuthorities) {
    Sid sid = MakeWellKnownSid(WellKnownSid::kEveryone);
    // AllocateAndInitializeSid fails with ERROR_INVALID_PARAMETER for a count above eight.
    SetLastError(0xdeadbeef);
    // Nine values, one above the limit. The SID must still be Everyone afterwards, and the valid
    // call that follows then replaces it as a whole.
    EXPECT_FALSE(AllocateSid(kSecurityNtAuthority, {1, 2, 3, 4, 5, 6, 7, 8, 9}, &sid));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_EQ(SidToString(sid), "S-1-1-0");
    EXPECT_TRUE(AllocateSid(kSecurityNtAuthority, {32, 544}, &sid));
    EXPECT_EQ(SidToString(sid), "S-1-5-32-544");
}

TEST(SecuritySizeTest, SizesAreThoseOfTheWindowsStructures) {
    // GetLengthSid: 8 bytes of header and authority, 4 per sub-authority.
    EXPECT_EQ(SidLength(S("S-1-1-0")), 12u);
    EXPECT_EQ(SidLength(S("S-1-5-32-544")), 16u);
    // An ACL header is 8 bytes; an ACCESS_ALLOWED_ACE is 8 bytes plus its SID.
    Acl acl = MakeAcl({Allow("S-1-1-0", kReadControl), Allow("S-1-5-32-544", kWriteDac)});
    // The SIDs have one and two sub-authorities, so the entries take 8 + 12 = 20 and 8 + 16 = 24
    // bytes; with the header the list is 52 bytes.
    EXPECT_EQ(AclUsedBytes(acl), 8u + 20u + 24u);
    // A self-relative SECURITY_DESCRIPTOR header is 20 bytes.
    SecurityDescriptor descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, kSecurityDescriptorRevision));
    EXPECT_EQ(SecurityDescriptorLength(descriptor), 20u);
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, true, &acl, false));
    EXPECT_EQ(SecurityDescriptorLength(descriptor), 20u + 52u);
}

TEST(AclTest, AnEntryThatDoesNotFitIsRefused) {
    Acl acl;
    // Header, entry and a SID of one sub-authority make 28 bytes, exactly one entry. A second one
    // would need 48, so the next call must fail on space alone.
    ASSERT_TRUE(InitializeAcl(&acl, 8 + 8 + 12, kAclRevision));
    EXPECT_TRUE(AddAccessAllowedAce(&acl, kAclRevision, 0x20019, S("S-1-1-0")));
    // AddAccessAllowedAce fails with ERROR_ALLOTTED_SPACE_EXCEEDED when the ACL is full.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(AddAccessAllowedAce(&acl, kAclRevision, 0x20019, S("S-1-5-18")));
    EXPECT_EQ(GetLastError(), kErrorAllottedSpaceExceeded);
    ASSERT_EQ(acl.entries.size(), 1u);
    // A revision other than the list's is an invalid parameter.
    Acl big;
    // With 1024 bytes there is ample room, which leaves the differing revision as the reason for
    // the refusal.
    ASSERT_TRUE(InitializeAcl(&big, 1024, kAclRevision));
    EXPECT_FALSE(AddAccessDeniedAce(&big, kAclRevisionDs, 1, S("S-1-1-0")));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_TRUE(big.entries.empty());
}

TEST(AclTest, InitializeAclNeedsRoomForItsHeader) {
    Acl acl = MakeAcl({Allow("S-1-1-0", 1)});
    // InitializeAcl: nAclLength must hold the ACL header.
    SetLastError(0xdeadbeef);
    // Seven bytes is one short of the header. The existing entry must survive, so the size has to
    // be checked before the list is emptied.
    EXPECT_FALSE(InitializeAcl(&acl, 7, kAclRevision));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_EQ(acl.entries.size(), 1u);
}

TEST(SddlTest, ListsRoundTripThroughText) {
    Acl acl = MakeAcl({Deny("S-1-1-0", 0x2), Allow("S-1-5-32-544", 0xF003F, kContainerInheritAce),
                       Allow("S-1-5-18", 0x20019,
                             kObjectInheritAce | kContainerInheritAce | kNoPropagateInheritAce |
                                 kInheritOnlyAce | kInheritedAce)});
    const std::string text = AclToSddl(acl);
    // Flags are written without separators in the order OI, CI, NP, IO, ID, and no flags leave the
    // field empty. Masks are lower-case hexadecimal without leading zeros, so 0xF003F becomes
    // 0xf003f.
    EXPECT_EQ(text,
              "D:(D;;0x2;;;S-1-1-0)(A;CI;0xf003f;;;S-1-5-32-544)"
              "(A;OICINPIOID;0x20019;;;S-1-5-18)");
    Acl back;
    ASSERT_TRUE(SddlToAcl(text, &back));
    // This compares revision and capacity as well as the entries, so the parser must size the list
    // to exactly what it read.
    EXPECT_EQ(back, acl);
    Acl empty;
    // A bare prefix is a valid list without entries, unlike the empty string, which is refused
    // below.
    ASSERT_TRUE(SddlToAcl("D:", &empty));
    EXPECT_TRUE(empty.entries.empty());
}

TEST(SddlTest, MalformedTextIsRefused) {
    // Each text departs from the written form in one way, among them a mask without 0x, a mask
    // wider than 32 bits, a filled fourth field, the alias BA in place of a SID string, and five
    // fields instead of six.
    const char* bad[] = {"",
                         "(A;;0x1;;;S-1-1-0)",
                         "D:(A;;0x1;;;S-1-1-0",
                         "D:(X;;0x1;;;S-1-1-0)",
                         "D:(A;XX;0x1;;;S-1-1-0)",
                         "D:(A;;1;;;S-1-1-0)",
                         "D:(A;;0x1ffffffff;;;S-1-1-0)",
                         "D:(A;;0x1;g;;S-1-1-0)",
                         "D:(A;;0x1;;;BA)",
                         "D:(A;;0x1;;S-1-1-0)",
                         "D:x"};
    for (const char* text : bad) {
        Acl acl = MakeAcl({Allow("S-1-1-0", 1)});
        EXPECT_FALSE(SddlToAcl(text, &acl)) << text;
        EXPECT_EQ(acl.entries.size(), 1u) << text;
    }
}

TEST(SetEntriesInAclTest, ModesChangeTheTrusteesEntries) {
    // All cases start from this same list. Granting 0x8 turns 0x1 into 0x9 in place, while setting
    // drops the Everyone entry and appends the new one, which moves it behind S-1-5-18. Denying
    // keeps the old allow entry and relies on list order to take effect.
    const Acl old = MakeAcl({Allow("S-1-1-0", 0x1), Allow("S-1-5-18", 0xF003F)});
    struct Case {
        uint32_t mode;
        uint32_t permissions;
        const char* expected;
    } cases[] = {
        // GRANT_ACCESS merges the rights into the trustee's existing allow entry.
        {kGrantAccess, 0x8, "D:(A;;0x9;;;S-1-1-0)(A;;0xf003f;;;S-1-5-18)"},
        // SET_ACCESS replaces whatever the trustee had.
        {kSetAccess, 0x2001F, "D:(A;;0xf003f;;;S-1-5-18)(A;;0x2001f;;;S-1-1-0)"},
        // DENY_ACCESS puts a deny entry ahead of the allow entries.
        {kDenyAccess, 0x2, "D:(D;;0x2;;;S-1-1-0)(A;;0x1;;;S-1-1-0)(A;;0xf003f;;;S-1-5-18)"},
        // REVOKE_ACCESS removes the trustee's entries.
        {kRevokeAccess, 0, "D:(A;;0xf003f;;;S-1-5-18)"},
    };
    for (const Case& c : cases) {
        ExplicitAccess access;
        access.permissions = c.permissions;
        access.mode = c.mode;
        access.trustee.form = kTrusteeIsSid;
        access.trustee.type = kTrusteeIsWellKnownGroup;
        access.trustee.sid = S("S-1-1-0");
        Acl result;
        ASSERT_EQ(SetEntriesInAcl(1, &access, &old, &result), kErrorSuccess) << c.mode;
        EXPECT_EQ(AclToSddl(result), c.expected) << c.mode;
        // The result has no spare room, so a further entry could not be added to it directly.
        EXPECT_EQ(result.capacity, AclUsedBytes(result));
    }
}

TEST(SetEntriesInAclTest, WithoutAnOldListBuildsANewOne) {
    ExplicitAccess access;
    access.permissions = 0xF003F;
    access.mode = kSetAccess;
    access.inheritance = kNoInheritance;
    // The trustee's form stays at its default, which is by SID.
    access.trustee.sid = MakeWellKnownSid(WellKnownSid::kEveryone);
    Acl result;
    ASSERT_EQ(SetEntriesInAcl(1, &access, nullptr, &result), kErrorSuccess);
    EXPECT_EQ(AclToSddl(result), "D:(A;;0xf003f;;;S-1-1-0)");
}

TEST(SetEntriesInAclTest, ATrusteeByNameIsRefusedAndTheListUntouched) {
    ExplicitAccess access;
    access.mode = kSetAccess;
    access.trustee.form = kTrusteeIsName;
    // The output list holds an entry beforehand to show that the new list is stored only on
    // success.
    Acl result = MakeAcl({Allow("S-1-5-18", 1)});
    EXPECT_EQ(SetEntriesInAcl(1, &access, nullptr, &result), kErrorInvalidParameter);
    EXPECT_EQ(result.entries.size(), 1u);
}

TEST(AccessCheckTest, EntriesAreWalkedInOrder) {
    // The caller is in Everyone and Users but not in Administrators, so entries for S-1-5-32-544
    // must be passed over.
    const std::vector<Sid> token = {S("S-1-1-0"), S("S-1-5-32-545")};
    struct Case {
        Acl acl;
        uint32_t desired;
        bool granted;
        uint32_t mask;
    } cases[] = {
        // An empty DACL grants nothing.
        {MakeAcl({}), 0x1, false, 0},
        // Rights of several matching allow entries add up.
        {MakeAcl({Allow("S-1-1-0", 0x1), Allow("S-1-5-32-545", 0x2)}), 0x3, true, 0x3},
        // A deny entry before the allow entry wins.
        {MakeAcl({Deny("S-1-1-0", 0x2), Allow("S-1-5-32-545", 0x3)}), 0x2, false, 0},
        // An allow entry before the deny entry has already granted the right.
        {MakeAcl({Allow("S-1-5-32-545", 0x3), Deny("S-1-1-0", 0x2)}), 0x2, true, 0x2},
        // Entries of SIDs outside the token do not count.
        {MakeAcl({Allow("S-1-5-32-544", 0xF003F)}), 0x1, false, 0},
        // Inherit-only entries do not apply to the object itself.
        {MakeAcl({Allow("S-1-1-0", 0x1, kInheritOnlyAce | kContainerInheritAce)}), 0x1, false, 0},
        // MAXIMUM_ALLOWED grants everything the list allows.
        {MakeAcl({Allow("S-1-1-0", 0x20019), Deny("S-1-5-32-545", 0x2)}), kMaximumAllowed, true,
         0x20019},
        {MakeAcl({}), kMaximumAllowed, false, 0},
    };
    // On success the granted mask is the desired one, not all the entry allows: asking for 0x2
    // against an allow of 0x3 gives 0x2. The deny of 0x2 takes nothing from 0x20019, which lacks
    // that bit. Asking for the maximum of an empty list is a failure, not a success with mask 0.
    for (size_t i = 0; i < std::size(cases); ++i) {
        uint32_t granted = 0xdeadbeef;
        // Zero lets the check below also prove that a successful call leaves the last error alone.
        SetLastError(0);
        EXPECT_EQ(AccessCheck(cases[i].acl, token, cases[i].desired, &granted), cases[i].granted)
            << i;
        // A failed check reports ERROR_ACCESS_DENIED and grants nothing.
        EXPECT_EQ(granted, cases[i].granted ? cases[i].mask : 0xdeadbeef) << i;
        EXPECT_EQ(GetLastError(), cases[i].granted ? 0u : kErrorAccessDenied) << i;
    }
}

TEST(InheritanceTest, ChildrenTakeTheContainerInheritEntries) {
    // Two of the five entries are not passed on: the first has no inheritance flag and the last is
    // for objects only. Dropping inherit-only makes the 0x4 entry apply to the child itself, and
    // the 0x8 entry keeps just the inherited mark, so a grandchild would not receive it.
    const Acl parent =
        MakeAcl({Allow("S-1-1-0", 0x1), Allow("S-1-5-18", 0x2, kContainerInheritAce),
                 Allow("S-1-5-32-544", 0x4, kContainerInheritAce | kInheritOnlyAce),
                 Allow("S-1-5-32-545", 0x8, kContainerInheritAce | kNoPropagateInheritAce),
                 Allow("S-1-5-32-547", 0x10, kObjectInheritAce)});
    // Containers inherit CONTAINER_INHERIT entries, marked INHERITED; INHERIT_ONLY is dropped on
    // the child, and NO_PROPAGATE stops the inheritance at the child.
    EXPECT_EQ(AclToSddl(InheritedAcl(parent)),
              "D:(A;CIID;0x2;;;S-1-5-18)(A;CIID;0x4;;;S-1-5-32-544)(A;ID;0x8;;;S-1-5-32-545)");
}

class TokenTest : public MachineTest {};

TEST_F(TokenTest, TheTokenHoldsTheProfilesGroups) {
    ChangeProfile([](MachineProfile& profile) {
        // Names match whatever their case, so "power users" gives S-1-5-32-547. A SID string is
        // taken as it stands, and "Nobody", which matches no group, is left out without an error.
        profile.groups = {"Users", "power users", "S-1-5-32-555", "Nobody"};
    });
    std::vector<std::string> sids;
    for (const Sid& sid : CurrentTokenSids()) {
        sids.push_back(SidToString(sid));
    }
    // The order is part of the check: Everyone, the user, the two other fixed groups, then the
    // named groups in profile order. The user's SID is computed because it depends on the
    // profile's user name.
    const std::vector<std::string> expected = {"S-1-1-0",      SidToString(CurrentUserSid()),
                                               "S-1-5-11",     "S-1-5-4",
                                               "S-1-5-32-545", "S-1-5-32-547",
                                               "S-1-5-32-555"};
    EXPECT_EQ(sids, expected);
}

TEST_F(TokenTest, ADenyOnlyGroupIsListedButGrantsNothing) {
    ChangeProfile([](MachineProfile& profile) {
        profile.groups = {"Administrators", "Users"};
        // The lower-case spelling must still match the group above, and Guests appears in this
        // list alone.
        profile.denyOnlyGroups = {"administrators", "Guests"};
    });
    const Sid admins = MakeWellKnownSid(WellKnownSid::kBuiltinAdministrators);
    const Sid users = MakeWellKnownSid(WellKnownSid::kBuiltinUsers);
    // A deny-only group of the profile that is no group of the user adds nothing.
    const std::vector<TokenGroup> expected = {
        {MakeWellKnownSid(WellKnownSid::kEveryone), false},
        {MakeWellKnownSid(WellKnownSid::kAuthenticatedUsers), false},
        {MakeWellKnownSid(WellKnownSid::kInteractive), false},
        {admins, true},
        {users, false}};
    EXPECT_EQ(CurrentTokenGroups(), expected);
    const std::vector<Sid> sids = CurrentTokenSids();
    EXPECT_EQ(std::count(sids.begin(), sids.end(), admins), 0);

    Acl acl;
    ASSERT_TRUE(SddlToAcl("D:(A;;0x3;;;S-1-5-32-544)(A;;0x1;;;S-1-5-32-545)", &acl));
    uint32_t granted = 0xdeadbeef;
    // Only the Users' read right is granted; the Administrators' write right is not.
    EXPECT_FALSE(AccessCheck(acl, CurrentToken(), 0x2, &granted));
    EXPECT_EQ(granted, 0xdeadbeefu);
    // CurrentToken returns a list kept per thread, so this also needs the profile change above to
    // have made an earlier one stale. The right 0x1 comes from the Users entry.
    EXPECT_TRUE(AccessCheck(acl, CurrentToken(), 0x1, &granted));
}

TEST_F(TokenTest, UserSidsDependOnTheNameOnly) {
    EXPECT_EQ(UserSid("Admin"), UserSid("ADMIN"));
    EXPECT_NE(UserSid("Admin"), UserSid("Guest"));
    // Nine characters cover the fixed part; the numbers after it are derived from the name and are
    // not pinned here.
    EXPECT_EQ(SidToString(UserSid("Admin")).substr(0, 9), "S-1-5-21-");
    // No user is impersonated here, so the thread's user is the one the profile names.
    EXPECT_EQ(CurrentUserSid(), UserSid(Machine::Local().Profile().userName));
}

}  // namespace
}  // namespace platform
