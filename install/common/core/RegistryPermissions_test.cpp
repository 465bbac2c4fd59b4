/*
 * Checks the access list that RegistryPermissions builds and what Apply changes in a registry
 * tree. Most tests create keys through Registry, replace their lists with restrictive ones, call
 * Apply and compare the list of each key as SDDL text. They cover both the keys that must change
 * and the ones that must keep their old list, since Apply reports only what happened to the top
 * key.
 */
#include "core/RegistryPermissions.h"

#include <gtest/gtest.h>

#include <string>

#include "core/DebugLog.h"
#include "core/Registry.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace {

using platform::RegKey;
using registrytest::AccessOf;
using registrytest::SetAccess;

// The expected list in the order in which the constructor adds its entries: 0x20019 is KEY_READ
// for Everyone, Power Users and Users, 0xf003f is KEY_ALL_ACCESS for Administrators and Local
// System. The flags field of each entry is empty, so nothing is inherited and a key below needs
// the list set on itself.
constexpr char kListText[] =
    "D:(A;;0x20019;;;S-1-1-0)(A;;0x20019;;;S-1-5-32-547)(A;;0x20019;;;S-1-5-32-545)"
    "(A;;0xf003f;;;S-1-5-32-544)(A;;0xf003f;;;S-1-5-18)";

class RegistryPermissionsTest : public MachineTest {
  protected:
    // A tree under Software\Vantrel whose keys let administrators change the list and nothing
    // else.
    static void MakeLockedTree() {
        Registry registry;
        // CreateKey makes the missing keys on the way, so these two calls give all four keys that
        // are locked below.
        ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\Vantrel\\A\\B", true));
        ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\Vantrel\\C", true));
        for (const char* key : {"Software\\Vantrel\\A\\B", "Software\\Vantrel\\A",
                                "Software\\Vantrel\\C", "Software\\Vantrel"}) {
            SetAccess(key, "D:(A;;0x60000;;;S-1-5-32-544)");
        }
    }
};

TEST_F(RegistryPermissionsTest, TheListGivesFullAccessToAdministratorsAndSystemOnly) {
    RegistryPermissions permissions;
    const platform::SecurityDescriptor& descriptor = permissions.GetDescriptor();
    EXPECT_EQ(descriptor.revision, 1);
    EXPECT_TRUE(descriptor.daclPresent);
    EXPECT_FALSE(descriptor.daclDefaulted);
    EXPECT_EQ(descriptor.dacl.revision, 2);
    EXPECT_EQ(descriptor.dacl.capacity, 1024u);
    EXPECT_EQ(platform::AclToSddl(descriptor.dacl), kListText);

    struct Case {
        platform::WellKnownSid group;
        bool mayWrite;
    } cases[] = {
        {platform::WellKnownSid::kEveryone, false},
        {platform::WellKnownSid::kBuiltinUsers, false},
        {platform::WellKnownSid::kBuiltinPowerUsers, false},
        {platform::WellKnownSid::kBuiltinAdministrators, true},
        {platform::WellKnownSid::kLocalSystem, true},
    };
    // Each token holds a single SID, so the answer comes from that group's own entry and is not
    // mixed with what Everyone gets.
    for (const Case& c : cases) {
        const std::vector<platform::Sid> token = {platform::MakeWellKnownSid(c.group)};
        uint32_t granted = 0;
        EXPECT_TRUE(platform::AccessCheck(descriptor.dacl, token, platform::kKeyRead, &granted));
        EXPECT_EQ(platform::AccessCheck(descriptor.dacl, token, platform::kKeyWrite, &granted),
                  c.mayWrite);
    }
}

TEST_F(RegistryPermissionsTest, ARecursiveApplyOpensTheTreeForRemoval) {
    MakeLockedTree();
    Registry registry;
    registry.DeleteKey("HKLM", "Software\\Vantrel");
    // Locked, the tree cannot be removed.
    ASSERT_EQ(AccessOf("Software\\Vantrel\\A\\B"), "D:(A;;0x60000;;;S-1-5-32-544)");

    RegistryPermissions permissions;
    // Null computer and null sub-key select the local machine and the default path, which is the
    // tree just locked.
    EXPECT_EQ(permissions.Apply(nullptr, platform::kHKeyLocalMachine, nullptr, true),
              RegistryPermissions::kDone);
    for (const char* key : {"Software\\Vantrel", "Software\\Vantrel\\A", "Software\\Vantrel\\A\\B",
                            "Software\\Vantrel\\C"}) {
        EXPECT_EQ(AccessOf(key), kListText) << key;
    }
    DebugLog::ResetForTests();
    registry.DeleteKey("HKLM", "Software\\Vantrel");
    EXPECT_FALSE(registry.KeyExists("HKLM", "Software\\Vantrel"));
}

TEST_F(RegistryPermissionsTest, WithoutRecursionOnlyTheKeyChanges) {
    MakeLockedTree();
    RegistryPermissions permissions;
    // An empty computer name reaches the local machine just as null does.
    EXPECT_EQ(permissions.Apply("", platform::kHKeyLocalMachine, "Software\\Vantrel\\A", false),
              RegistryPermissions::kDone);
    EXPECT_EQ(AccessOf("Software\\Vantrel\\A"), kListText);
    EXPECT_EQ(AccessOf("Software\\Vantrel\\A\\B"), "D:(A;;0x60000;;;S-1-5-32-544)");
}

TEST_F(RegistryPermissionsTest, SubKeysWithTheLongestNamesAreReached) {
    // Key names are at most 255 characters; the walk reads each whole.
    const std::string longest(255, 'K');
    // With its NUL the name fills the 256-byte buffer of applyBelow exactly. The key Below shows
    // that the walk also went on through the long name.
    const std::string longKey = "Software\\Vantrel\\" + longest;
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", longKey + "\\Below", true));
    for (const std::string& key : {longKey + "\\Below", longKey}) {
        SetAccess(key, "D:(A;;0x60000;;;S-1-5-32-544)");
    }
    RegistryPermissions permissions;
    EXPECT_EQ(permissions.Apply(nullptr, platform::kHKeyLocalMachine, nullptr, true),
              RegistryPermissions::kDone);
    EXPECT_EQ(AccessOf(longKey), kListText);
    EXPECT_EQ(AccessOf(longKey + "\\Below"), kListText);
}

TEST_F(RegistryPermissionsTest, TheWalkGoesOnPastAKeyWhoseListCannotBeSet) {
    MakeLockedTree();
    // A is read-only even for administrators: its list stays, and so does the list of B below
    // it; C, after A in the walk, still gets the new list.
    SetAccess("Software\\Vantrel\\A", "D:(A;;0x20019;;;S-1-5-32-544)");
    RegistryPermissions permissions;
    // A refuses the open for changing its list, so applyBelow moves on to the next index without
    // descending. The result is still kDone because only the top key's failures are returned.
    EXPECT_EQ(permissions.Apply(nullptr, platform::kHKeyLocalMachine, nullptr, true),
              RegistryPermissions::kDone);
    EXPECT_EQ(AccessOf("Software\\Vantrel"), kListText);
    EXPECT_EQ(AccessOf("Software\\Vantrel\\A"), "D:(A;;0x20019;;;S-1-5-32-544)");
    EXPECT_EQ(AccessOf("Software\\Vantrel\\A\\B"), "D:(A;;0x60000;;;S-1-5-32-544)");
    EXPECT_EQ(AccessOf("Software\\Vantrel\\C"), kListText);
}

TEST_F(RegistryPermissionsTest, FailuresAreTold) {
    RegistryPermissions permissions;
    EXPECT_EQ(permissions.Apply(nullptr, platform::kHKeyLocalMachine, "Software\\Missing", true),
              RegistryPermissions::kNotOpened);
    // Unlike the missing key above, this one exists but grants administrators only KEY_READ. The
    // open for changing the list fails in both cases, so both give kNotOpened.
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\Sealed", true));
    SetAccess("Software\\Sealed", "D:(A;;0x20019;;;S-1-5-32-544)");
    EXPECT_EQ(permissions.Apply(nullptr, platform::kHKeyLocalMachine, "Software\\Sealed", true),
              RegistryPermissions::kNotOpened);
    // An unreachable computer fails at the connection, before the key is tried, hence kFailed and
    // not kNotOpened.
    EXPECT_EQ(permissions.Apply("NOWHERE", platform::kHKeyLocalMachine, nullptr, true),
              RegistryPermissions::kFailed);
}

TEST_F(RegistryPermissionsTest, AnotherComputersTreeIsReached) {
    // The image under network is what makes the name SRV reachable.
    ASSERT_TRUE(
        platform::Machine::CreateImage(Root() / "network" / "SRV", platform::MachineProfile()));
    Registry remote("SRV");
    ASSERT_TRUE(remote.CreateKey("HKLM", "Software\\Vantrel\\X", true));
    RegistryPermissions permissions;
    EXPECT_EQ(permissions.Apply("SRV", platform::kHKeyLocalMachine, nullptr, true),
              RegistryPermissions::kDone);
    RegKey root = platform::kNullRegKey, key = platform::kNullRegKey;
    ASSERT_EQ(platform::ConnectRegistry("SRV", platform::kHKeyLocalMachine, &root), 0u);
    // The list is read back through a connection to SRV, with the right that reading a key's
    // security needs. These handles are plain values, so they are closed by hand at the end.
    ASSERT_EQ(platform::OpenRegKey(root, "Software\\Vantrel\\X", platform::kReadControl, &key), 0u);
    platform::SecurityDescriptor descriptor;
    uint32_t size = 4096;
    ASSERT_EQ(
        platform::GetRegKeySecurity(key, platform::kDaclSecurityInformation, &descriptor, &size),
        0u);
    EXPECT_EQ(platform::AclToSddl(descriptor.dacl), kListText);
    platform::CloseRegKey(key);
    platform::CloseRegKey(root);
}

}  // namespace
