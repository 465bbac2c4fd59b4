/*
 * Exercises holds on files and injected failures, both through direct calls to CheckFileAccess and
 * through the real CopyFile, MoveFile and DeleteFile. Each test starts from two files that the
 * fixture writes into a machine folder. Marks are kept in that folder, so forked children can
 * place or end them and the parent must notice, while injections stay within the process and count
 * down as matching accesses use them up.
 */
#include "platform/FileInUse.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

class FileInUseTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(WriteFile("C:\\app\\prog.exe", "x"));
        ASSERT_TRUE(WriteFile("C:\\app\\data.bin", "y"));
    }
};

TEST_F(FileInUseTest, MarksNeedAnExistingFileAndMatchIgnoringCase) {
    SetLastError(kSentinel);
    EXPECT_FALSE(MarkFileInUse("C:\\app\\none.exe", kUseLoadedImage));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(MarkFileInUse("C:\\none\\x.exe", kUseLoadedImage));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);

    ASSERT_TRUE(MarkFileInUse("C:\\APP\\PROG.EXE", kUseLoadedImage));
    // With kUseLocked in force the write below gets 33; the first mark, kUseLoadedImage, would
    // have given 32.
    ASSERT_TRUE(MarkFileInUse("C:\\app\\prog.exe", kUseLocked));  // replaces the first
    FileUse use;
    ASSERT_TRUE(IsFileInUse("c:\\app\\Prog.Exe", &use));
    EXPECT_EQ(use, kUseLocked);
    EXPECT_TRUE(IsFolderInUse("C:\\App"));
    // "C:\ap" is a textual prefix of "C:\app" but not a folder above the file, so matching has to
    // stop at a whole path component.
    EXPECT_FALSE(IsFolderInUse("C:\\ap"));
    EXPECT_EQ(CheckFileAccess("C:\\app\\prog.exe", FileAccess::kWrite), kErrorLockViolation);
    EXPECT_EQ(CheckFileAccess("C:\\app\\prog.exe", FileAccess::kRead), 0u);
    // Renaming the folder is refused with 5, although the mark's own rename code is 32: a folder
    // does not take over the code of the file held below it.
    EXPECT_EQ(CheckFileAccess("C:\\app", FileAccess::kRename), kErrorAccessDenied);
    EXPECT_EQ(CheckFileAccess("C:\\app\\data.bin", FileAccess::kDelete), 0u);

    EXPECT_TRUE(ClearFileInUse("C:\\app\\prog.exe"));
    EXPECT_FALSE(ClearFileInUse("C:\\app\\prog.exe"));
    EXPECT_FALSE(IsFileInUse("C:\\app\\prog.exe"));
}

TEST_F(FileInUseTest, AnotherProcessSeesTheMarks) {
    // The child process marks a file; the parent sees the hold in its own file functions.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it runs neither the rest of the test nor the exit
    // handlers copied from the parent.
    if (child == 0) {
        ::_exit(MarkFileInUse("C:\\app\\prog.exe", kUseLoadedImage) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(DeleteFile("C:\\app\\prog.exe"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    ClearAllFilesInUse();
    EXPECT_TRUE(DeleteFile("C:\\app\\prog.exe"));
}

// The marks a process has read serve its later checks only while no process changed them: a
// hold that another process places or ends after this one checked is seen at the next check.
TEST_F(FileInUseTest, AHoldPlacedOrEndedByAnotherProcessIsSeenAtTheNextCheck) {
    // Runs a step in a forked child and is true only if the child exited normally with code 0; a
    // failed fork (-1) also gives false. The step is a plain function pointer, so the lambdas
    // passed in cannot capture.
    const auto inChild = [](bool (*step)()) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(step() ? 0 : 1);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    };
    // This check makes the parent read the marks while there are none; without it, the next check
    // would not show that marks already read are refreshed.
    EXPECT_EQ(CheckFileAccess("C:\\app\\prog.exe", FileAccess::kDelete), 0u);
    ASSERT_TRUE(inChild([] { return MarkFileInUse("C:\\app\\prog.exe", kUseLoadedImage); }));
    EXPECT_EQ(CheckFileAccess("C:\\app\\prog.exe", FileAccess::kDelete), kErrorAccessDenied);
    EXPECT_TRUE(IsFolderInUse("C:\\app"));
    ASSERT_TRUE(inChild([] { return ClearFileInUse("C:\\app\\prog.exe"); }));
    EXPECT_EQ(CheckFileAccess("C:\\app\\prog.exe", FileAccess::kDelete), 0u);
    EXPECT_FALSE(IsFolderInUse("C:\\app"));
    EXPECT_TRUE(DeleteFile("C:\\app\\prog.exe"));
}

TEST_F(FileInUseTest, RenamesAndDeletesCarryOrEndTheHold) {
    ASSERT_TRUE(MarkFileInUse("C:\\app\\prog.exe", kUseLoadedImage));
    // kUseLoadedImage has rename 0, so the move is allowed and the mark goes along to old.exe.
    ASSERT_TRUE(MoveFile("C:\\app\\prog.exe", "C:\\app\\old.exe"));
    EXPECT_TRUE(IsFileInUse("C:\\app\\OLD.exe"));
    EXPECT_FALSE(IsFileInUse("C:\\app\\prog.exe"));
    // The folder of a held file cannot be renamed; once the hold ends it can.
    EXPECT_FALSE(MoveFile("C:\\app", "C:\\app2"));
    ClearFileInUse("C:\\app\\old.exe");
    ASSERT_TRUE(MoveFile("C:\\app", "C:\\app2"));
    // A hold that allows deletion ends with the file, so a new file of the name is free.
    ASSERT_TRUE(MarkFileInUse("C:\\app2\\data.bin", FileUse{0, 32, 0, 0}));
    ASSERT_TRUE(DeleteFile("C:\\app2\\data.bin"));
    ASSERT_TRUE(WriteFile("C:\\app2\\data.bin", "new"));
    EXPECT_FALSE(IsFileInUse("C:\\app2\\data.bin"));
}

TEST_F(FileInUseTest, InjectedFailuresCountDownAndMatchWildcards) {
    InjectFileError("C:\\APP\\tmp*.tmp", FileAccess::kWrite, kErrorDiskFull, 2);
    // These three accesses miss the injection by kind, by name and by folder, since * does not
    // reach into a subfolder. None of them may use up one of the two failures.
    EXPECT_EQ(CheckFileAccess("C:\\app\\tmp1.tmp", FileAccess::kRead), 0u);
    EXPECT_EQ(CheckFileAccess("C:\\app\\other.tmp", FileAccess::kWrite), 0u);
    EXPECT_EQ(CheckFileAccess("C:\\app\\sub\\tmp1.tmp", FileAccess::kWrite), 0u);
    SetLastError(kSentinel);
    // The copy's check of its target takes the first failure, and the direct check below takes the
    // second, though tmpA.tmp does not exist.
    EXPECT_FALSE(CopyFile("C:\\app\\data.bin", "C:\\app\\TMP12.TMP", false));
    EXPECT_EQ(GetLastError(), kErrorDiskFull);
    EXPECT_EQ(CheckFileAccess("c:\\app\\tmpA.tmp", FileAccess::kWrite), kErrorDiskFull);
    // Used up.
    EXPECT_EQ(CheckFileAccess("C:\\app\\tmp1.tmp", FileAccess::kWrite), 0u);
    EXPECT_TRUE(CopyFile("C:\\app\\data.bin", "C:\\app\\TMP12.TMP", false));
}

TEST_F(FileInUseTest, InjectionsBelongToTheirMachineFolder) {
    InjectFileError("C:\\app\\data.bin", FileAccess::kDelete, kErrorAccessDenied);
    const std::filesystem::path other = Root().string() + "-other";
    Machine::UseFolder(other);
    ASSERT_TRUE(WriteFile("C:\\app\\data.bin", "z"));
    // The deletion succeeds here and leaves the injection unspent, so the same path still fails
    // once the first folder is back in use.
    EXPECT_TRUE(DeleteFile("C:\\app\\data.bin"));
    Machine::UseFolder(Root());
    std::filesystem::remove_all(other);
    EXPECT_FALSE(DeleteFile("C:\\app\\data.bin"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

}  // namespace
}  // namespace platform
