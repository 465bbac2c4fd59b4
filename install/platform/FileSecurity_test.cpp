/*
 * Checks that access lists are stored, read back, removed and enforced by the file functions. Each
 * test starts with Remote.inf under the fixture's list and runs once per value of the Boolean
 * parameter, which selects the store. Tests change the thread's token with ImpersonateUser and go
 * back with RevertToSelf to act as the initial user, whom the list admits.
 */
#include "platform/FileSecurity.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/AttributeStore.h"
#include "platform/FileInUse.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

using namespace platform;

namespace {

// A file readable by Administrators and Local System only, kept in extended attributes or in
// the store file.
class FileSecurityTest : public MachineTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The store has to be chosen before SetFileSecurity below writes the list, or the list
        // would not go through the store under test.
        AttributeStore::UseStoreFileForTests(GetParam());
        ASSERT_TRUE(WriteFile("C:\\secret\\Remote.inf", "data"));
        // The first mask equals kFileAllAccess. The second is generic all and has no file bits of
        // its own, so access for S-1-5-18 depends on the mapping of generic rights.
        ASSERT_TRUE(SddlToAcl("D:(A;;0x1f01ff;;;S-1-5-32-544)(A;;0x10000000;;;S-1-5-18)", &acl_));
        ASSERT_TRUE(SetFileSecurity("C:\\secret\\Remote.inf", &acl_));
    }
    void TearDown() override {
        // A test may end while still impersonating, so the token is reverted before the base class
        // cleans up.
        RevertToSelf();
        MachineTest::TearDown();
    }

    Acl acl_;
};

TEST_P(FileSecurityTest, ListIsKeptAndFollowsRenames) {
    Acl read;
    ASSERT_TRUE(GetFileSecurity("c:\\SECRET\\remote.inf", &read));
    EXPECT_EQ(AclToSddl(read), AclToSddl(acl_));
    ASSERT_TRUE(MoveFile("C:\\secret\\Remote.inf", "C:\\secret\\Moved.inf"));
    EXPECT_TRUE(GetFileSecurity("C:\\secret\\Moved.inf", &read));
    ASSERT_TRUE(RemoveFileSecurity("C:\\secret\\Moved.inf"));
    // Moved.inf still exists here, so the error is 1168 for the absent list, while none.inf below
    // gives 2 for the absent file.
    EXPECT_FALSE(GetFileSecurity("C:\\secret\\Moved.inf", &read));
    EXPECT_EQ(GetLastError(), kErrorNotFound);
    EXPECT_FALSE(GetFileSecurity("C:\\secret\\none.inf", &read));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(SetFileSecurity("C:\\secret\\Moved.inf", nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

// A list of many entries is kept and enforced whole.
TEST_P(FileSecurityTest, LongListIsKeptAndEnforced) {
    std::string sddl = "D:";
    // Sixty entries of 35 characters, the "D:" prefix and the last entry of 28 make 2130
    // characters, above the 2000 asserted below.
    for (int user = 1000; user < 1060; ++user) {
        sddl += "(A;;0x1f01ff;;;S-1-5-21-1-2-3-" + std::to_string(user) + ")";
    }
    sddl += "(A;;0x1f01ff;;;S-1-5-32-544)";
    ASSERT_GT(sddl.size(), 2000u);
    Acl list;
    ASSERT_TRUE(SddlToAcl(sddl, &list));
    ASSERT_TRUE(SetFileSecurity("C:\\secret\\Remote.inf", &list));
    Acl read;
    ASSERT_TRUE(GetFileSecurity("C:\\secret\\Remote.inf", &read));
    EXPECT_EQ(AclToSddl(read), AclToSddl(list));
    ImpersonateUser("guest", {"Users"});
    EXPECT_EQ(CheckFileAccess("C:\\secret\\Remote.inf", FileAccess::kRead), kErrorAccessDenied);
}

TEST_P(FileSecurityTest, NonAdministratorIsRefusedWithFive) {
    EXPECT_EQ(CheckFileSecurity("C:\\secret\\Remote.inf", kFileReadData), 0u);
    ImpersonateUser("guest", {"Users"});
    EXPECT_EQ(CheckFileSecurity("C:\\secret\\Remote.inf", kFileReadData), kErrorAccessDenied);
    EXPECT_EQ(CheckFileAccess("C:\\secret\\Remote.inf", FileAccess::kRead), kErrorAccessDenied);
    EXPECT_FALSE(CopyFile("C:\\secret\\Remote.inf", "C:\\copy.inf", false));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(DeleteFile("C:\\secret\\Remote.inf"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    ImpersonateUser("service", {"SYSTEM"});
    EXPECT_EQ(CheckFileSecurity("C:\\secret\\Remote.inf", kFileReadData), 0u);
    RevertToSelf();
    EXPECT_TRUE(DeleteFile("C:\\secret\\Remote.inf"));
    // A file made again under the name has no list.
    ASSERT_TRUE(WriteFile("C:\\secret\\Remote.inf", "new"));
    ImpersonateUser("guest", {"Users"});
    EXPECT_EQ(CheckFileSecurity("C:\\secret\\Remote.inf", kFileReadData), 0u);
}

// The list is found through the name as Windows finds it, on both ends of a copy.
TEST_P(FileSecurityTest, CopyChecksTheListsOfBothEndsWhateverTheCase) {
    ASSERT_TRUE(WriteFile("C:\\open.inf", "open"));
    ImpersonateUser("guest", {"Users"});
    EXPECT_EQ(CheckFileAccess("c:\\SECRET\\REMOTE.INF", FileAccess::kWrite), kErrorAccessDenied);
    EXPECT_FALSE(CopyFile("c:\\SECRET\\REMOTE.INF", "C:\\copy.inf", false));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    // The guest may read open.inf, which has no list, so this refusal comes from the list on the
    // target.
    EXPECT_FALSE(CopyFile("C:\\open.inf", "C:\\secret\\REMOTE.inf", false));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_EQ(GetFileAttributes("C:\\copy.inf"), kInvalidFileAttributes);
    RevertToSelf();
    ASSERT_TRUE(CopyFile("C:\\open.inf", "C:\\secret\\REMOTE.inf", false));
    // Reading through the original spelling shows that the copy replaced the existing file instead
    // of making a second one that differs in case.
    EXPECT_EQ(ReadFile("C:\\secret\\Remote.inf"), "open");
}

INSTANTIATE_TEST_SUITE_P(Stores, FileSecurityTest, ::testing::Bool());

}  // namespace
