/*
 * Checks on real lock files under the test's root how shared and exclusive holders meet, and what
 * a failed constructor reports. The locks live as long as their objects, so scopes and temporaries
 * decide who holds the file at each check.
 */
#include "platform/FolderLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Mode = FolderLock::Mode;

class FolderLockTest : public MachineTest {};

TEST_F(FolderLockTest, SharedHoldersKeepOutOnlyTheTryForTheExclusiveLock) {
    const fs::path file = Root() / "locks" / "a.open";
    {
        const FolderLock first(file, Mode::kShared);
        const FolderLock second(file, Mode::kShared);
        ASSERT_TRUE(first.Ok());
        ASSERT_TRUE(second.Ok());
        const FolderLock exclusive(file, Mode::kExclusiveIfFree);
        EXPECT_FALSE(exclusive.Ok());
        EXPECT_TRUE(exclusive.Busy());
        EXPECT_EQ(exclusive.HostError(), 0);
    }
    // Both shared holders went with the scope above, so the same try now succeeds.
    FolderLock exclusive(file, Mode::kExclusiveIfFree);
    ASSERT_TRUE(exclusive.Ok());
    EXPECT_FALSE(exclusive.Busy());
    // Turned shared, the lock lets other shared holders in and still keeps the try out.
    ASSERT_TRUE(exclusive.Share());
    // This temporary gives its lock back at the end of the statement; the Busy on the next line
    // therefore comes from the shared lock that exclusive still holds.
    EXPECT_TRUE(FolderLock(file, Mode::kShared).Ok());
    EXPECT_TRUE(FolderLock(file, Mode::kExclusiveIfFree).Busy());
}

TEST_F(FolderLockTest, ALockThatCannotBeTakenSaysWhy) {
    // A plain file standing where a folder is needed: no folder can be made below it, and the open
    // gives ENOTDIR.
    std::ofstream(Root() / "plain") << "x";
    const struct {
        const char* name;
        fs::path file;
        bool create;
        int hostError;
    } cases[] = {
        {"missing, not to be created", Root() / "none.open", false, ENOENT},
        {"below a file", Root() / "plain" / "lock", true, ENOTDIR},
    };
    for (const auto& c : cases) {
        const FolderLock lock(c.file, Mode::kExclusive, c.create);
        EXPECT_FALSE(lock.Ok()) << c.name;
        EXPECT_FALSE(lock.Busy()) << c.name;
        EXPECT_EQ(lock.HostError(), c.hostError) << c.name;
    }
    // With create false the failed open must not leave a new file behind.
    EXPECT_FALSE(fs::exists(Root() / "none.open"));
}

}  // namespace
}  // namespace platform
