/*
 * Runs the file functions on a test machine and checks both what they do to files and which last
 * error they leave. The fixture gives its tests two files with different contents, "new" in C:\src
 * and "old" in C:\dst, so reading a file back tells which one now stands under a name. Refusals
 * are mostly listed as cases that a shared helper runs in order; what one case prepares stays in
 * force for those after it, so their order matters. The last error is set to kSentinel before many
 * calls, which tells an error left alone from one that was set. The time conversions need no files
 * and are tested without the fixture.
 */
#include "platform/FileIo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/AttributeStore.h"
#include "platform/Clock.h"
#include "platform/FileInUse.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Reboot.h"
#include "platform/StateFile.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

// Both files are named a.dll, so a copy or move from C:\src to C:\dst meets an existing
// destination unless the test picks another name.
class FileIoTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        savedCurrent_ = GetCurrentDirectory();
        ASSERT_TRUE(WriteFile("C:\\src\\a.dll", "new"));
        ASSERT_TRUE(WriteFile("C:\\dst\\a.dll", "old"));
    }
    void TearDown() override {
        // The current directory belongs to the process, so one changed by a test would otherwise
        // pass to the next test in the same run and shift its relative paths.
        SetCurrentDirectory(savedCurrent_);
        MachineTest::TearDown();
    }

    // Folders count as well as files, and a look-up that fails for whatever reason counts as
    // missing.
    static bool Exists(std::string_view path) {
        return GetFileAttributes(path) != kInvalidFileAttributes;
    }

  private:
    std::string savedCurrent_;
};

// A failing call: what to prepare, the call, and the Windows code it must give.
struct FailureCase {
    const char* name;
    // May be null when the case needs nothing beyond the state left by the cases before it.
    std::function<void()> prepare;
    std::function<bool()> call;
    uint32_t error;
};

// Cases run in the order listed and nothing is undone between them. A mismatch is reported under
// the case's name and the run goes on, so one wrong code does not hide the later ones.
void ExpectFailures(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) {
        if (c.prepare) {
            c.prepare();
        }
        // Set after the preparation, so that an error left by prepare cannot pass for the call's
        // own. A call that returns false without setting an error shows up as kSentinel.
        SetLastError(kSentinel);
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

// ---- CopyFile ----

TEST_F(FileIoTest, CopyFailuresLeaveTheDestinationAlone) {
    // The read-only case must stay last: its bit remains on C:\dst\a.dll, which the pipe case also
    // names as destination. A.DLL and c:\SRC are spelled in another case so that existing and
    // identical files must be found without regard to case. The pipe has no writer, and a plain
    // blocking open of it for reading would hang the test instead of failing.
    const std::vector<FailureCase> cases = {
        {"missing source", nullptr,
         [] { return CopyFile("C:\\src\\none.dll", "C:\\dst\\n", false); }, kErrorFileNotFound},
        {"source folder missing", nullptr,
         [] { return CopyFile("C:\\none\\a.dll", "C:\\dst\\n", false); }, kErrorPathNotFound},
        {"source is a folder", nullptr, [] { return CopyFile("C:\\src", "C:\\dst\\n", false); },
         kErrorAccessDenied},
        {"fail if exists", nullptr,
         [] { return CopyFile("C:\\src\\a.dll", "C:\\dst\\A.DLL", true); }, kErrorFileExists},
        {"destination folder missing", nullptr,
         [] { return CopyFile("C:\\src\\a.dll", "C:\\none\\a.dll", false); }, kErrorPathNotFound},
        {"destination is a folder", [] { MakeDirs("C:\\dst\\sub"); },
         [] { return CopyFile("C:\\src\\a.dll", "C:\\dst\\sub", false); }, kErrorAccessDenied},
        {"onto itself", nullptr, [] { return CopyFile("C:\\src\\a.dll", "c:\\SRC\\a.dll", false); },
         kErrorSharingViolation},
        {"source is not a regular file",
         [] { ASSERT_EQ(::mkfifo(HostPath("C:\\src\\pipe").c_str(), 0644), 0); },
         [] { return CopyFile("C:\\src\\pipe", "C:\\dst\\a.dll", false); },
         kErrorInvalidFunction},
        {"read-only destination",
         [] { SetFileAttributes("C:\\dst\\a.dll", kFileAttributeReadOnly); },
         [] { return CopyFile("C:\\src\\a.dll", "C:\\dst\\a.dll", false); }, kErrorAccessDenied},
    };
    ExpectFailures(cases);
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "old");
    // The first three cases name C:\dst\n as destination, so this shows that a bad source is
    // refused before the new file is created.
    EXPECT_FALSE(Exists("C:\\dst\\n"));
}

// `held` names either side of one and the same copy, C:\src\a.dll to C:\dst\a.dll; `error` is the
// code that hold must give.
struct HeldCopyCase {
    const char* name;
    const char* held;
    FileUse use;
    uint32_t error;
};

TEST_F(FileIoTest, CopyGivesTheHoldersCodes) {
    // A held destination refuses the write with the hold's code: a loaded library 32, a file
    // with a locked range 33; a source open without sharing cannot be read (32).
    const HeldCopyCase kCases[] = {
        {"loaded destination", "C:\\dst\\a.dll", kUseLoadedImage, kErrorSharingViolation},
        {"locked destination", "C:\\dst\\a.dll", kUseLocked, kErrorLockViolation},
        {"exclusive source", "C:\\src\\a.dll", kUseOpenExclusive, kErrorSharingViolation},
    };
    for (const HeldCopyCase& c : kCases) {
        ASSERT_TRUE(MarkFileInUse(c.held, c.use)) << c.name;
        SetLastError(kSentinel);
        EXPECT_FALSE(CopyFile("C:\\src\\a.dll", "C:\\dst\\a.dll", false)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "old") << c.name;
        // The hold is lifted before the next round, so that each code comes from that round's hold
        // alone. After the last round the source is free again for the mark below.
        ClearFileInUse(c.held);
    }
    // A loaded library can still be copied from.
    ASSERT_TRUE(MarkFileInUse("C:\\src\\a.dll", kUseLoadedImage));
    EXPECT_TRUE(CopyFile("C:\\src\\a.dll", "C:\\dst\\b.dll", false));
    EXPECT_EQ(ReadFile("C:\\dst\\b.dll"), "new");
}

TEST_F(FileIoTest, CopyKeepsAttributesAndLastWriteTimeAndStampsTheRestNow) {
    // A day (86400 seconds) before the test clock's start, so a last-write time carried over
    // cannot be mistaken for one stamped at the copy.
    const uint64_t written = FileTimeFromUnix(kStartTime - 86400);
    ASSERT_TRUE(SetFileTimes("C:\\src\\a.dll", &written, &written, &written));
    ASSERT_TRUE(SetFileAttributes("C:\\src\\a.dll", kFileAttributeReadOnly | kFileAttributeHidden));
    // 5000 milliseconds, which is why the creation and last-access times of the copy are expected
    // at kStartTime + 5 while its last-write time stays at `written`.
    Clock::Advance(5000);
    SetLastError(kSentinel);
    uint32_t placed = 0;
    ASSERT_TRUE(CopyFile("C:\\src\\a.dll", "C:\\dst\\new.dll", true, &placed));
    EXPECT_EQ(GetLastError(), kSentinel);
    EXPECT_EQ(GetFileAttributes("C:\\dst\\new.dll"), kFileAttributeReadOnly | kFileAttributeHidden);
    EXPECT_EQ(placed, kFileAttributeReadOnly | kFileAttributeHidden);
    // A source without stored bits: the copy reports what the new file shows.
    ASSERT_TRUE(WriteFile("C:\\src\\plain.txt", "plain"));
    ASSERT_TRUE(CopyFile("C:\\src\\plain.txt", "C:\\dst\\plain.txt", true, &placed));
    // Compared with a look-up of the new file instead of a fixed value: the point is that the
    // caller may use `placed` in place of that look-up.
    EXPECT_EQ(placed, GetFileAttributes("C:\\dst\\plain.txt"));
    FileTimes times;
    ASSERT_TRUE(GetFileTimes("C:\\dst\\new.dll", &times));
    EXPECT_EQ(times.lastWrite, written);
    EXPECT_EQ(times.creation, FileTimeFromUnix(kStartTime + 5));
    EXPECT_EQ(times.lastAccess, FileTimeFromUnix(kStartTime + 5));
    EXPECT_EQ(ReadFile("C:\\dst\\new.dll"), "new");
}

// ---- MoveFile, MoveFileEx ----

// The bytes arrive whole whatever the size, and a longer file copied over is cut to the source.
TEST_F(FileIoTest, CopyMadeOnTheRealClockIsCreatedNow) {
    // The other tests read a clock that moves only when told to; here it runs, so the creation
    // time can only be checked to lie between two readings.
    Clock::SetManual(false);
    const uint64_t before = FileTimeFromUnix(Clock::Now());
    ASSERT_TRUE(CopyFile("C:\\src\\a.dll", "C:\\dst\\new.dll", true));
    // The bound is one second past the second reading, because the readings are whole seconds and
    // the creation time may have a fraction. With both readings at 10, a file made at 10.7 lies
    // between 10 and 11.
    const uint64_t after = FileTimeFromUnix(Clock::Now() + 1);
    FileTimes times;
    ASSERT_TRUE(GetFileTimes("C:\\dst\\new.dll", &times));
    EXPECT_GE(times.creation, before);
    EXPECT_LT(times.creation, after);
}

TEST_F(FileIoTest, CopyCarriesEveryByteAndTruncatesWhatItReplaces) {
    const std::string large(200000, 'L');
    for (const std::string& content : {std::string(), std::string("short"), large}) {
        ASSERT_TRUE(WriteFile("C:\\src\\data.bin", content));
        ASSERT_TRUE(CopyFile("C:\\src\\data.bin", "C:\\dst\\new.bin", false));
        EXPECT_EQ(ReadFile("C:\\dst\\new.bin"), content) << content.size();
        // 200004 bytes, longer than each of the three sources (0, 5 and 200000 bytes). A copy that
        // wrote over the file without cutting it would leave old bytes behind, four of them even
        // for the largest source.
        ASSERT_TRUE(WriteFile("C:\\dst\\longer.bin", large + "tail"));
        ASSERT_TRUE(CopyFile("C:\\src\\data.bin", "C:\\dst\\longer.bin", false));
        EXPECT_EQ(ReadFile("C:\\dst\\longer.bin"), content) << content.size();
        // Removed so that the next round again copies to a name that does not exist; the
        // overwriting case is covered by longer.bin.
        ASSERT_TRUE(DeleteFile("C:\\dst\\new.bin"));
    }
}

TEST_F(FileIoTest, MoveFailures) {
    // Two preparations reach further than their own case. The D: drive made for the folder move is
    // also the target of the file move after it, and C:\dst\a.dll stays read-only to the end. The
    // last case names that file too but still gives 87, as the flags are judged before the files
    // are looked at.
    const std::vector<FailureCase> cases = {
        {"missing source", nullptr, [] { return MoveFile("C:\\src\\none", "C:\\dst\\x"); },
         kErrorFileNotFound},
        {"existing name", nullptr, [] { return MoveFile("C:\\src\\a.dll", "C:\\dst\\A.dll"); },
         kErrorAlreadyExists},
        {"missing folder", nullptr, [] { return MoveFile("C:\\src\\a.dll", "C:\\no\\a.dll"); },
         kErrorPathNotFound},
        {"replace read-only", [] { SetFileAttributes("C:\\dst\\a.dll", kFileAttributeReadOnly); },
         [] { return MoveFileEx("C:\\src\\a.dll", "C:\\dst\\a.dll", kMoveFileReplaceExisting); },
         kErrorAccessDenied},
        {"replace a folder with a file", [] { MakeDirs("C:\\dst\\folder"); },
         [] { return MoveFileEx("C:\\src\\a.dll", "C:\\dst\\folder", kMoveFileReplaceExisting); },
         kErrorAccessDenied},
        {"folder to another drive", [] { MakeDirs("D:\\"); },
         [] { return MoveFile("C:\\src", "D:\\src"); }, kErrorNotSameDevice},
        {"file to another drive without copy", nullptr,
         [] { return MoveFileEx("C:\\src\\a.dll", "D:\\a.dll", 0); }, kErrorNotSameDevice},
        {"no new name", nullptr, [] { return MoveFileEx("C:\\src\\a.dll", "", 0); },
         kErrorInvalidParameter},
        {"delay with copy", nullptr,
         [] {
             return MoveFileEx("C:\\src\\a.dll", "C:\\dst\\a.dll",
                               kMoveFileDelayUntilReboot | kMoveFileCopyAllowed);
         },
         kErrorInvalidParameter},
    };
    ExpectFailures(cases);
    // After a refused move both ends must be whole: the source still under its old name and the
    // destination not yet removed to make room.
    EXPECT_EQ(ReadFile("C:\\src\\a.dll"), "new");
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "old");
}

TEST_F(FileIoTest, MoveRenamesReplacesAndCrossesDrivesForFiles) {
    // A change of case only renames the entry.
    ASSERT_TRUE(MoveFile("C:\\src\\a.dll", "C:\\src\\A.DLL"));
    // Asked with the old spelling, the look-up still finds the entry, and the file name it gives
    // back shows the case now on disk.
    EXPECT_EQ(HostPath("C:\\src\\a.dll").filename(), "A.DLL");
    ASSERT_TRUE(MoveFileEx("C:\\src\\A.DLL", "C:\\dst\\a.dll", kMoveFileReplaceExisting));
    EXPECT_FALSE(Exists("C:\\src\\a.dll"));
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "new");
    // Between drives MoveFile copies and deletes.
    ASSERT_TRUE(MakeDirs("D:\\"));
    // The name must be free again in C:\dst afterwards: a copy without the deletion would pass the
    // content check but fail the one after it.
    ASSERT_TRUE(MoveFile("C:\\dst\\a.dll", "D:\\a.dll"));
    EXPECT_EQ(ReadFile("D:\\a.dll"), "new");
    EXPECT_FALSE(Exists("C:\\dst\\a.dll"));
    // A folder is renamed with what it holds.
    ASSERT_TRUE(MoveFile("C:\\src", "C:\\moved"));
    EXPECT_TRUE(Exists("C:\\moved"));
}

TEST_F(FileIoTest, HeldFilesAndTheirRenames) {
    // A loaded library cannot be replaced (5) but can be renamed; its hold follows it.
    ASSERT_TRUE(MarkFileInUse("C:\\dst\\a.dll", kUseLoadedImage));
    SetLastError(kSentinel);
    // The code is 5 here, although a copy onto the same held file gives 32: the copy would write
    // into the loaded library, while a replacing move would delete it.
    EXPECT_FALSE(MoveFileEx("C:\\src\\a.dll", "C:\\dst\\a.dll", kMoveFileReplaceExisting));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    ASSERT_TRUE(MoveFile("C:\\dst\\a.dll", "C:\\dst\\aside.tmp"));
    EXPECT_FALSE(IsFileInUse("C:\\dst\\a.dll"));
    FileUse use;
    // The hold is looked up in another case than the rename used, so it must have moved to the new
    // entry and be matched without regard to case.
    ASSERT_TRUE(IsFileInUse("C:\\dst\\ASIDE.TMP", &use));
    EXPECT_EQ(use, kUseLoadedImage);
    // A folder holding it cannot be renamed.
    EXPECT_FALSE(MoveFile("C:\\dst", "C:\\dst2"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    // A file open without delete sharing cannot be renamed.
    ASSERT_TRUE(MarkFileInUse("C:\\src\\a.dll", kUseLocked));
    // The same hold gives a copy onto the file 33, since that would touch the locked contents. A
    // rename touches only the name and is refused for the missing delete sharing, hence 32.
    EXPECT_FALSE(MoveFile("C:\\src\\a.dll", "C:\\src\\b.dll"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
}

TEST_F(FileIoTest, NineXHasNoMoveFileExButMoveFile) {
    UseWindows(machinetest::kWin98);
    SetLastError(kSentinel);
    EXPECT_FALSE(MoveFileEx("C:\\src\\a.dll", "C:\\dst\\a.dll", kMoveFileDelayUntilReboot));
    EXPECT_EQ(GetLastError(), kErrorCallNotImplemented);
    // The refusal has to come before anything is recorded; otherwise a call reported as failed
    // would still be carried out at the next start.
    EXPECT_TRUE(GetPendingFileRenames().empty());
    // Moves to b.dll because a.dll exists in C:\dst, and MoveFile does not replace.
    EXPECT_TRUE(MoveFile("C:\\src\\a.dll", "C:\\dst\\b.dll"));
}

TEST_F(FileIoTest, DelayedMovesAreRecordedInOrderAndTouchNothing) {
    ASSERT_TRUE(MoveFileEx("C:\\src\\a.dll", "C:\\dst\\a.dll",
                           kMoveFileDelayUntilReboot | kMoveFileReplaceExisting));
    // The source does not exist, and the call still succeeds: a delayed entry is not checked
    // against the disk when it is recorded.
    ASSERT_TRUE(MoveFileEx("C:\\src\\none.dll", "", kMoveFileDelayUntilReboot));
    // Both names are made full when recorded, since the current directory may be another one at
    // the next start. C:\dst\..\x folds to C:\x, and y is joined to the directory current now.
    ASSERT_TRUE(MoveFileEx("C:\\dst\\..\\x", "y", kMoveFileDelayUntilReboot));
    // The last field is true only for the entry recorded with kMoveFileReplaceExisting. Adding
    // "\y" by hand fits as long as the current directory is not a drive root, which already ends
    // in a backslash.
    const std::vector<PendingFileRename> expected = {
        {"C:\\src\\a.dll", "C:\\dst\\a.dll", true},
        {"C:\\src\\none.dll", "", false},
        {"C:\\x", GetCurrentDirectory() + "\\y", false},
    };
    EXPECT_EQ(GetPendingFileRenames(), expected);
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "old");
}

// ---- FlushFileToDisk ----

TEST_F(FileIoTest, FlushReachesFilesAndFoldersAndLeavesThemAsTheyAre) {
    // The last two are folders, which the host opens for reading only. A flush that opened its
    // path for writing would work for the files and fail for these.
    static const char* const kPaths[] = {"C:\\dst\\a.dll", "c:\\DST\\A.DLL", "C:\\dst", "C:\\"};
    for (const char* path : kPaths) {
        // FlushFileBuffers succeeds leaving the last error as it was.
        SetLastError(kSentinel);
        EXPECT_TRUE(FlushFileToDisk(path)) << path;
        EXPECT_EQ(GetLastError(), kSentinel) << path;
    }
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "old");
}

TEST_F(FileIoTest, FlushFailures) {
    const std::vector<FailureCase> cases = {
        {"missing", nullptr, [] { return FlushFileToDisk("C:\\dst\\none"); }, kErrorFileNotFound},
        {"folder missing", nullptr, [] { return FlushFileToDisk("C:\\none\\x"); },
         kErrorPathNotFound},
    };
    ExpectFailures(cases);
    // The flush must not create the file it was asked for, as an open with a create flag would.
    EXPECT_FALSE(Exists("C:\\dst\\none"));
}

// ---- DeleteFile, folders ----

TEST_F(FileIoTest, DeleteFailures) {
    // The three cases on a.dll build on each other. The exclusive hold is marked over the loaded
    // one and must take its place, as the code changes from 5 to 32.
    const std::vector<FailureCase> cases = {
        {"missing", nullptr, [] { return DeleteFile("C:\\dst\\none"); }, kErrorFileNotFound},
        {"folder missing", nullptr, [] { return DeleteFile("C:\\none\\x"); }, kErrorPathNotFound},
        {"folder", nullptr, [] { return DeleteFile("C:\\dst"); }, kErrorAccessDenied},
        {"loaded library", [] { MarkFileInUse("C:\\dst\\a.dll", kUseLoadedImage); },
         [] { return DeleteFile("C:\\dst\\a.dll"); }, kErrorAccessDenied},
        {"open exclusively", [] { MarkFileInUse("C:\\dst\\a.dll", kUseOpenExclusive); },
         [] { return DeleteFile("C:\\dst\\a.dll"); }, kErrorSharingViolation},
        {"read-only",
         [] {
             // The exclusive hold of the case before is lifted, so that the read-only bit alone
             // can refuse the deletion.
             ClearFileInUse("C:\\dst\\a.dll");
             SetFileAttributes("C:\\dst\\a.dll", kFileAttributeReadOnly);
         },
         [] { return DeleteFile("C:\\dst\\a.dll"); }, kErrorAccessDenied},
    };
    ExpectFailures(cases);
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "old");
    // Setting 0 takes the read-only bit off, and the same deletion then succeeds, even with the
    // path in another case.
    ASSERT_TRUE(SetFileAttributes("C:\\dst\\a.dll", 0));
    EXPECT_TRUE(DeleteFile("C:\\DST\\A.DLL"));
    EXPECT_FALSE(Exists("C:\\dst\\a.dll"));
}

// DeleteFileClearingReadOnly takes the read-only bit off first, as SetFileAttributes and then
// DeleteFile do: also when the deletion then fails, and an injected failure is met once.
TEST_F(FileIoTest, DeleteClearingReadOnlyTakesTheBitOffWhetherOrNotItDeletes) {
    // `folder` tells whether the path is made as a folder or as a file. Each case has a path of
    // its own, so holds and injected errors do not reach the others.
    struct Case {
        const char* path;
        bool folder;
        std::function<void()> prepare;
        uint32_t error;  // 0: deleted
    };
    const std::vector<Case> cases = {
        {"C:\\dst\\a.dll", false, nullptr, 0},
        {"C:\\dst\\held.dll", false, [] { MarkFileInUse("C:\\dst\\held.dll", kUseLoadedImage); },
         kErrorAccessDenied},
        {"C:\\dst\\injected.dll", false,
         [] {
             InjectFileError("C:\\dst\\injected.dll", FileAccess::kDelete, kErrorSharingViolation);
         },
         kErrorSharingViolation},
        {"C:\\dst\\folder", true, nullptr, kErrorAccessDenied},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.folder ? MakeDirs(c.path) : WriteFile(c.path, "x")) << c.path;
        if (c.prepare) {
            c.prepare();
        }
        ASSERT_TRUE(SetFileAttributes(c.path, kFileAttributeReadOnly)) << c.path;
        SetLastError(kSentinel);
        EXPECT_EQ(DeleteFileClearingReadOnly(c.path), c.error == 0) << c.path;
        EXPECT_EQ(GetLastError(), c.error == 0 ? kSentinel : c.error) << c.path;
        EXPECT_EQ(Exists(c.path), c.error != 0) << c.path;
        // With the bit off, the 5 for the loaded library and the folder comes from what they are,
        // not from the read-only check. A deleted path has no attributes to look at.
        if (c.error != 0) {
            EXPECT_EQ(GetFileAttributes(c.path) & kFileAttributeReadOnly, 0u) << c.path;
        }
    }
    // DeleteFile refuses read-only files, so this success shows two things: the bit is really off,
    // and the injected error was used up by the first attempt.
    EXPECT_TRUE(DeleteFile("C:\\dst\\injected.dll"));
    SetLastError(kSentinel);
    EXPECT_FALSE(DeleteFileClearingReadOnly("C:\\dst\\none"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(FileIoTest, FolderFailures) {
    // "remove not empty" relies on a.dll in C:\dst. C:\cur stays the current directory for the
    // rest of the test, which is harmless because the paths are full ones. It is removed as
    // C:\CUR\, so the comparison must ignore case and a trailing backslash. C:\ro is empty, which
    // leaves its read-only bit as the only ground for refusal.
    const std::vector<FailureCase> cases = {
        {"create existing", nullptr, [] { return CreateDirectory("C:\\DST"); },
         kErrorAlreadyExists},
        {"create over a file", nullptr, [] { return CreateDirectory("C:\\dst\\a.dll"); },
         kErrorAlreadyExists},
        {"create in missing folder", nullptr, [] { return CreateDirectory("C:\\no\\x"); },
         kErrorPathNotFound},
        {"create invalid name", nullptr, [] { return CreateDirectory("C:\\a|b"); },
         kErrorInvalidName},
        {"remove not empty", nullptr, [] { return RemoveDirectory("C:\\dst"); }, kErrorDirNotEmpty},
        {"remove a file", nullptr, [] { return RemoveDirectory("C:\\dst\\a.dll"); },
         kErrorDirectory},
        {"remove missing", nullptr, [] { return RemoveDirectory("C:\\none"); }, kErrorFileNotFound},
        {"remove current", [] { MakeDirs("C:\\cur"), SetCurrentDirectory("C:\\cur"); },
         [] { return RemoveDirectory("C:\\CUR\\"); }, kErrorSharingViolation},
        {"remove read-only",
         [] {
             MakeDirs("C:\\ro");
             SetFileAttributes("C:\\ro", kFileAttributeReadOnly);
         },
         [] { return RemoveDirectory("C:\\ro"); }, kErrorAccessDenied},
    };
    ExpectFailures(cases);
    ASSERT_TRUE(CreateDirectory("C:\\New Folder"));
    // The folder keeps the case it was created with, although it is found and removed in lower
    // case.
    EXPECT_EQ(HostPath("C:\\new folder").filename(), "New Folder");
    EXPECT_TRUE(RemoveDirectory("C:\\new folder\\"));
    EXPECT_FALSE(Exists("C:\\New Folder"));
}

// Both places where the layer keeps attributes: a move carries them, a delete ends them.
class FileIoAttributesTest : public FileIoTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        FileIoTest::SetUp();
        // True selects the store file, false the extended attributes. The switch comes before the
        // test body sets its first attribute, so bits written to one place are not looked for in
        // the other.
        AttributeStore::UseStoreFileForTests(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Storage, FileIoAttributesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Without this function the two runs would be listed by index, 0 and
                             // 1.
                             return info.param ? "StoreFile" : "ExtendedAttributes";
                         });

TEST_P(FileIoAttributesTest, AttributesFollowMovesAndEndWithDeletes) {
    ASSERT_TRUE(SetFileAttributes("C:\\src\\a.dll", kFileAttributeHidden));
    ASSERT_TRUE(MoveFileEx("C:\\src\\a.dll", "C:\\dst\\a.dll", kMoveFileReplaceExisting));
    EXPECT_EQ(GetFileAttributes("C:\\dst\\a.dll"), kFileAttributeHidden);
    ASSERT_TRUE(DeleteFile("C:\\dst\\a.dll"));
    ASSERT_TRUE(WriteFile("C:\\dst\\a.dll", "again"));
    // A new file shows the archive bit alone. Hidden here would mean that the deleted file's
    // attributes outlived it and passed to the next file of that name.
    EXPECT_EQ(GetFileAttributes("C:\\dst\\a.dll"), kFileAttributeArchive);
}

// With the store file, a deleted file's record leaves it too, so that a new file that gets the old
// one's inode under the same name does not take its attributes over.
TEST_F(FileIoTest, DeleteDropsTheFilesRecordFromTheStoreFile) {
    AttributeStore::UseStoreFileForTests(true);
    ASSERT_TRUE(SetFileAttributes("C:\\dst\\a.dll", kFileAttributeHidden));
    const std::filesystem::path store = Machine::Local().Root() / "attributes.txt";
    // Taken while the file exists, so that the searches before and after the deletion look for the
    // same text.
    const std::string host = HostPath("C:\\dst\\a.dll");
    std::string text;
    ASSERT_TRUE(StateFile::Load(store, &text));
    // Proves that a record is found by its host path. Without this, the absence checked after the
    // deletion would also hold if the store named files in some other way.
    ASSERT_NE(text.find(host), std::string::npos);
    ASSERT_TRUE(DeleteFile("C:\\dst\\a.dll"));
    ASSERT_TRUE(StateFile::Load(store, &text));
    EXPECT_EQ(text.find(host), std::string::npos);
}

// ---- Temporary names ----

TEST_F(FileIoTest, TempFileNamesAreCreatedEmptyFromTheClock) {
    std::string name = "untouched";
    // The number comes from the tick count (1000000 = 0xF4240, low 16 bits 0x4240).
    const uint32_t first = GetTempFileName("C:\\dst", "tmpfile", 0, &name);
    EXPECT_EQ(first, 0x4240u);
    // Only "tmp" of the prefix "tmpfile" is used, and a backslash is put after the folder. The
    // next call gives the folder with its backslash, which must not be doubled.
    EXPECT_EQ(name, "C:\\dst\\tmp4240.tmp");
    EXPECT_TRUE(Exists(name));
    EXPECT_EQ(ReadFile(name), "");
    // A taken number moves on to the next.
    EXPECT_EQ(GetTempFileName("C:\\dst\\", "tmp", 0, &name), 0x4241u);
    EXPECT_EQ(name, "C:\\dst\\tmp4241.tmp");
    // A number given is used as it is, and nothing is created.
    EXPECT_EQ(GetTempFileName("C:\\dst", "x", 0xAB, &name), 0xABu);
    // The number is not padded: 0xAB gives AB, not 00AB.
    EXPECT_EQ(name, "C:\\dst\\xAB.tmp");
    EXPECT_FALSE(Exists(name));

    // Reset so that the last check can show that neither failing call wrote to the name.
    name = "untouched";
    SetLastError(kSentinel);
    EXPECT_EQ(GetTempFileName("C:\\none", "tmp", 0, &name), 0u);
    EXPECT_EQ(GetLastError(), kErrorDirectory);
    EXPECT_EQ(GetTempFileName("C:\\dst\\a.dll", "tmp", 0, &name), 0u);
    EXPECT_EQ(GetLastError(), kErrorDirectory);
    EXPECT_EQ(name, "untouched");
}

// ---- Current directory and full paths ----

TEST_F(FileIoTest, CurrentDirectory) {
    ASSERT_TRUE(MakeDirs("C:\\work\\sub"));
    ASSERT_TRUE(SetCurrentDirectory("c:\\work\\"));
    // The spelling given is kept, here the lower-case drive letter, and only the trailing
    // backslash is dropped.
    EXPECT_EQ(GetCurrentDirectory(), "c:\\work");
    ASSERT_TRUE(SetCurrentDirectory("sub"));
    EXPECT_EQ(GetCurrentDirectory(), "c:\\work\\sub");
    ASSERT_TRUE(SetCurrentDirectory("C:\\"));
    // The root keeps its backslash: "C:" alone would be a drive without a folder, not a full path.
    EXPECT_EQ(GetCurrentDirectory(), "C:\\");

    const std::vector<FailureCase> cases = {
        {"missing", nullptr, [] { return SetCurrentDirectory("C:\\work\\none"); },
         kErrorFileNotFound},
        {"missing parent", nullptr, [] { return SetCurrentDirectory("C:\\none\\x"); },
         kErrorPathNotFound},
        {"a file", nullptr, [] { return SetCurrentDirectory("C:\\dst\\a.dll"); }, kErrorDirectory},
    };
    ExpectFailures(cases);
    // A refused change leaves the directory that was current before.
    EXPECT_EQ(GetCurrentDirectory(), "C:\\");
}

struct FullPathCase {
    const char* path;
    const char* full;
};

TEST_F(FileIoTest, FullPathNames) {
    // Only the current directory has to exist. The paths in the cases are worked out as text, and
    // the files they name are not created.
    ASSERT_TRUE(MakeDirs("C:\\work\\sub"));
    ASSERT_TRUE(SetCurrentDirectory("C:\\work\\sub"));
    const FullPathCase kCases[] = {
        {"x.txt", "C:\\work\\sub\\x.txt"},
        {"..\\x.txt", "C:\\work\\x.txt"},
        {"..\\..\\..\\..\\x", "C:\\x"},
        {".\\a/b\\\\c\\", "C:\\work\\sub\\a\\b\\c"},
        {"C:x", "C:\\work\\sub\\x"},
        {"D:x", "D:\\x"},
        {"D:\\a\\.\\b\\..\\c", "D:\\a\\c"},
        {"\\tmp\\pkg\\..\\x", "\\tmp\\x"},
        {"\\\\SERVER\\share\\a\\..\\b", "\\\\SERVER\\share\\b"},
        {"C:\\", "C:\\"},
    };
    for (const FullPathCase& c : kCases) {
        EXPECT_EQ(GetFullPathName(c.path), c.full) << c.path;
    }
}

TEST_F(FileIoTest, ShortNamesAreTheLongNames) {
    EXPECT_EQ(GetShortPathName("C:\\dst\\a.dll"), "C:\\dst\\a.dll");
    SetLastError(kSentinel);
    // An empty result is what tells a missing path from one that is its own short name.
    EXPECT_EQ(GetShortPathName("C:\\dst\\Long Name.dll"), "");
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// ---- File times ----

TEST_F(FileIoTest, FileTimesRoundTrip) {
    // Three different values, so that times stored or read in the wrong field are noticed: access
    // is one second (10000000 units) after creation, and write one second and one unit after
    // access.
    const uint64_t creation = 128000000000000000ull;
    const uint64_t access = 128000000010000000ull;
    const uint64_t write = 128000000020000001ull;  // 100 ns resolution is kept
    ASSERT_TRUE(SetFileTimes("C:\\dst\\a.dll", &creation, &access, &write));
    FileTimes times;
    ASSERT_TRUE(GetFileTimes("C:\\DST\\A.DLL", &times));
    EXPECT_EQ(times.creation, creation);
    EXPECT_EQ(times.lastAccess, access);
    EXPECT_EQ(times.lastWrite, write);
    // Null leaves a time alone.
    const uint64_t later = write + 10000000;
    ASSERT_TRUE(SetFileTimes("C:\\dst\\a.dll", nullptr, nullptr, &later));
    ASSERT_TRUE(GetFileTimes("C:\\dst\\a.dll", &times));
    EXPECT_EQ(times.creation, creation);
    EXPECT_EQ(times.lastAccess, access);
    EXPECT_EQ(times.lastWrite, later);
    // A held file's times can be read: the query opens it for attributes only.
    ASSERT_TRUE(MarkFileInUse("C:\\dst\\a.dll", kUseOpenExclusive));
    EXPECT_TRUE(GetFileTimes("C:\\dst\\a.dll", &times));

    SetLastError(kSentinel);
    EXPECT_FALSE(GetFileTimes("C:\\none\\a.dll", &times));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_FALSE(SetFileTimes("C:\\dst\\none.dll", &later, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// Pure arithmetic, so no machine is set up. The expected value for 1970 is the span from 1601: 369
// years with 89 leap days are 134774 days or 11644473600 seconds, times 10000000 units.
TEST(FileTimeConversionTest, UnixSeconds) {
    EXPECT_EQ(FileTimeFromUnix(0), 116444736000000000ull);
    // SystemTimeToFileTime counts from 1601-01-01; invalid fields fail with 87.
    uint64_t fileTime = 0xdeadbeef;
    // The third value is the unused day of week; the day of the month comes fourth.
    EXPECT_TRUE(SystemTimeToFileTime({1970, 1, 0, 1}, &fileTime));
    EXPECT_EQ(fileTime, 116444736000000000ull);
    EXPECT_TRUE(SystemTimeToFileTime({1601, 1, 0, 1}, &fileTime));
    EXPECT_EQ(fileTime, 0u);
    EXPECT_TRUE(SystemTimeToFileTime({2007, 7, 0, 23}, &fileTime));
    EXPECT_EQ(UnixFromFileTime(fileTime), 1185148800);
    // 29 February 2000 exists because 2000 is divisible by 400. 1900 is divisible by 100 but not
    // by 400, so the same day is among the refused dates below.
    EXPECT_TRUE(SystemTimeToFileTime({2000, 2, 0, 29}, &fileTime));
    fileTime = 0xdeadbeef;
    // In order: year, month and day 0; 29 February in a common year; the last day before the range
    // starts; month 13; 29 February 1900.
    for (const SystemTime bad :
         {SystemTime{0, 0, 0, 0}, SystemTime{2003, 2, 0, 29}, SystemTime{1600, 12, 0, 31},
          SystemTime{2003, 13, 0, 1}, SystemTime{1900, 2, 0, 29}}) {
        EXPECT_FALSE(SystemTimeToFileTime(bad, &fileTime));
        EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    }
    // Still the marker set before the loop, so none of the refused dates wrote a partial result.
    EXPECT_EQ(fileTime, 0xdeadbeefu);
    EXPECT_EQ(FileTimeFromUnix(1), 116444736010000000ull);
    // One unit short of two seconds after 1970 still gives 1, as fractions are cut downwards.
    EXPECT_EQ(UnixFromFileTime(116444736019999999ull), 1);
    // Exactly one second before 1970. The difference has to be taken as signed, since both file
    // times are unsigned and a plain subtraction would wrap to a huge number.
    EXPECT_EQ(UnixFromFileTime(116444735990000000ull), -1);
    EXPECT_EQ(UnixFromFileTime(FileTimeFromUnix(MachineTest::kStartTime)), MachineTest::kStartTime);
}

}  // namespace
}  // namespace platform
