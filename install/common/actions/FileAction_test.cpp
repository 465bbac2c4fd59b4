/*
 * Runs FileAction from field lists like those of an install line against files each test writes,
 * then checks the file contents, the log lines, the uninstall records and the renames pending for
 * the next start. Make only builds an action, so a test can read its weight before performing it.
 * Run first names the current group in the uninstall log and then performs, and Files() reads the
 * records back from that same group. Case tables cover the version test, the refused deletions and
 * equality.
 */
#include "actions/FileAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/ActionSet.h"
#include "actions/RebootAlertAction.h"
#include "actions/testsupport/DecompressionTestSupport.h"
#include "core/FileOp.h"
#include "core/RebootFlag.h"
#include "core/TextFile.h"
#include "platform/FileInUse.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/Reboot.h"

namespace {

using actiontest::Lz;
using actiontest::VersionedImage;

class FileActionTest : public actiontest::DecompressionTest {
  protected:
    // The fields come by value because the FileAction constructor empties the vector it is handed.
    // A caller's vector, such as a row of a case table, stays whole for later use.
    static std::unique_ptr<FileAction> Make(std::vector<CStdStr> fields) {
        return std::make_unique<FileAction>(fields);
    }

    // Performs the line while component "Comp" runs.
    static bool Run(std::vector<CStdStr> fields) {
        // Must come before Perform: a copied file is recorded under the group that is current at
        // that moment, and Files() asks for "Comp".
        GetUninstallLog().SetCurrentGroup("Comp");
        return Make(std::move(fields))->Perform();
    }

    // Tests compare this with a whole list or a count, so a record too many fails them just as a
    // missing one does.
    std::vector<std::string> Files() { return Items(kItemFile, "Comp"); }
};

TEST_F(FileActionTest, FieldsArePaddedAndOperationsReadIgnoringCase) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\a.txt", "a"));
    // Only two fields are given. The constructor has to pad the rest, so a COPY without a
    // destination can still be built and gets the defaults checked below.
    std::vector<CStdStr> fields = {"copy", "C:\\pkg\\a.txt"};
    FileAction action(fields);
    EXPECT_TRUE(fields.empty());
    EXPECT_EQ(action.GetOperation(), FileAction::kCopy);
    EXPECT_EQ(action.GetWeight(), 1);
    EXPECT_TRUE(action.GetLogFlag());

    // An unknown word does not stop construction. The action exists with weight 0, its constructor
    // logs the word as it was written, and the failure shows only in the result of Perform.
    auto unknown = Make({"SHRED", "C:\\pkg\\a.txt", "C:\\dst\\"});
    EXPECT_EQ(unknown->GetWeight(), 0);
    EXPECT_FALSE(unknown->Perform());
    EXPECT_TRUE(Logged("FileAction::ctor: Invalid operation: SHRED"));
}

// COPY of a wildcard: the weight is the number of matching files when the line is read; each
// copied file is recorded under the running component.
TEST_F(FileActionTest, CopyWildcardCountsCopiesAndLogsEachFile) {
    // B.DLL shows that the pattern ignores case, c.txt does not match, and sub.dll is a folder
    // whose name matches. The expected weight of 2 therefore shows that folders are not counted.
    ASSERT_TRUE(WriteFile("C:\\pkg\\a.dll", "a"));
    ASSERT_TRUE(WriteFile("C:\\pkg\\B.DLL", "b"));
    ASSERT_TRUE(WriteFile("C:\\pkg\\c.txt", "c"));
    ASSERT_TRUE(MakeDirs("C:\\pkg\\sub.dll"));
    auto action = Make({"COPY", "C:\\pkg\\*.dll", "C:\\dst\\new\\"});
    EXPECT_EQ(action->GetWeight(), 2);
    ASSERT_TRUE(WriteFile("C:\\pkg\\late.dll", "late"));  // matched when performed
    EXPECT_EQ(action->GetWeight(), 2);

    // Run builds a second action from the same fields, now that late.dll exists, so three files
    // arrive. The folder C:\dst\new did not exist before and is made by the copy.
    EXPECT_TRUE(Run({"COPY", "C:\\pkg\\*.dll", "C:\\dst\\new\\"}));
    EXPECT_EQ(ReadFile("C:\\dst\\new\\B.DLL"), "b");
    // The records carry the full target path and keep the source's spelling of the name, as in
    // B.DLL.
    EXPECT_EQ(Files(), (std::vector<std::string>{"C:\\dst\\new\\a.dll", "C:\\dst\\new\\B.DLL",
                                                 "C:\\dst\\new\\late.dll"}));
    EXPECT_FALSE(Exists("C:\\dst\\new\\c.txt"));
}

TEST_F(FileActionTest, NotLogItCopiesWithoutRecording) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\a.dll", "a"));
    // The word belongs in the fifth field; the empty fourth field only holds the place of the
    // keep-compressed choice. The result is still true, since leaving out the record is no
    // failure.
    EXPECT_TRUE(Run({"COPY", "C:\\pkg\\a.dll", "C:\\dst\\", "", "notlogit"}));
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "a");
    EXPECT_TRUE(Files().empty());
}

// One row of the version test: the versions put into the source and target images, the line's
// sixth field, and whether the source must replace the target. A copied row must also leave one
// record, a skipped one none.
struct VersionCase {
    const char* source;
    const char* destination;
    const char* versionField;
    bool copied;
};

// A new target is placed by a copy that refuses an existing file; an existing one goes through
// the version test and the full copy, which replaces a held target at the next start.
TEST_F(FileActionTest, NewAndHeldTargetsAreCopiedAndRecorded) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\drv.dll", VersionedImage("3, 0, 0, 0")));
    // The source is made read-only so that the attribute check below has something to detect:
    // without the reset, new.dll would come out read-only as well.
    ASSERT_TRUE(platform::SetFileAttributes("C:\\pkg\\drv.dll", platform::kFileAttributeReadOnly));
    EXPECT_TRUE(Run({"COPY", "C:\\pkg\\drv.dll", "C:\\dst\\new.dll"}));
    EXPECT_EQ(ReadFile("C:\\dst\\new.dll"), VersionedImage("3, 0, 0, 0"));
    // The copy takes the source's attributes; the install leaves it writable.
    EXPECT_EQ(platform::GetFileAttributes("C:\\dst\\new.dll"), platform::kFileAttributeNormal);

    ASSERT_TRUE(WriteFile("C:\\dst\\held.dll", VersionedImage("2, 0, 0, 0")));
    // Version 3 over version 2 passes the version test, so it is the exclusive use that keeps the
    // old content in place. The replacement then waits as a single pending rename, and the reboot
    // flag is raised.
    ASSERT_TRUE(platform::MarkFileInUse("C:\\dst\\held.dll", platform::kUseOpenExclusive));
    EXPECT_TRUE(Run({"COPY", "C:\\pkg\\drv.dll", "C:\\dst\\held.dll"}));
    EXPECT_EQ(ReadFile("C:\\dst\\held.dll"), VersionedImage("2, 0, 0, 0"));
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_EQ(platform::GetPendingFileRenames().size(), 1u);
    // One record for new.dll and one for held.dll: a replacement that waits for the next start is
    // recorded at once.
    EXPECT_EQ(Files().size(), 2u);

    // A file where the target's folder should be: the folder cannot be made, nothing is copied.
    ASSERT_TRUE(WriteFile("C:\\blocked", "a file"));
    // The count of records below stays at 2, so a copy that fails leaves nothing in the uninstall
    // log.
    EXPECT_FALSE(Run({"COPY", "C:\\pkg\\drv.dll", "C:\\blocked\\drv.dll"}));
    EXPECT_TRUE(Logged("FileAction::createPath: failed to create path C:\\blocked."));
    EXPECT_EQ(ReadFile("C:\\blocked"), "a file");
    EXPECT_EQ(Files().size(), 2u);
}

TEST_F(FileActionTest, VersionTestSkipsOlderSources) {
    // Version 1 over 2 is skipped and 3 over 2 is copied. The third row repeats the versions of
    // the first, but "FALSE" in the sixth field turns the test off, so the older source is copied.
    const VersionCase cases[] = {
        {"1, 0, 0, 0", "2, 0, 0, 0", "", false},
        {"3, 0, 0, 0", "2, 0, 0, 0", "", true},
        {"1, 0, 0, 0", "2, 0, 0, 0", "FALSE", true},
    };
    for (const VersionCase& c : cases) {
        // Each row starts with an empty log so that the count at its end comes from its own run.
        // The reset has to precede Run, which sets the current group.
        UninstallLog::ResetForTests();
        ASSERT_TRUE(WriteFile("C:\\pkg\\drv.dll", VersionedImage(c.source)));
        ASSERT_TRUE(WriteFile("C:\\dst\\drv.dll", VersionedImage(c.destination)));
        // True is expected in the skipped row too: leaving a newer target in place counts as
        // success.
        EXPECT_TRUE(Run({"COPY", "C:\\pkg\\drv.dll", "C:\\dst\\", "", "", c.versionField}));
        EXPECT_EQ(ReadFile("C:\\dst\\drv.dll"), VersionedImage(c.copied ? c.source : c.destination))
            << c.source << " over " << c.destination;
        EXPECT_EQ(Files().size(), c.copied ? 1u : 0u) << c.source;
    }
}

TEST_F(FileActionTest, CompressedSourceIsExpandedUnlessKeptCompressed) {
    // The 'l' given to Lz is the letter that takes the place of the underscore, so a.dl_ expands
    // to a.dll. The record must name the expanded file, since that is the one on the disk.
    ASSERT_TRUE(WriteFile("C:\\pkg\\a.dl_", Lz("expanded", 'l')));
    EXPECT_TRUE(Run({"COPY", "C:\\pkg\\a.dl_", "C:\\x\\"}));
    EXPECT_EQ(ReadFile("C:\\x\\a.dll"), "expanded");
    EXPECT_EQ(Files(), std::vector<std::string>{"C:\\x\\a.dll"});

    // "TRUE" in the fourth field keeps the source compressed, so both the bytes and the name a.dl_
    // arrive unchanged. A new target folder keeps the a.dll of the first run out of the check.
    EXPECT_TRUE(Run({"COPY", "C:\\pkg\\a.dl_", "C:\\y\\", "TRUE"}));
    EXPECT_EQ(ReadFile("C:\\y\\a.dl_"), Lz("expanded", 'l'));
    EXPECT_FALSE(Exists("C:\\y\\a.dll"));
}

// A compressed source that cannot be expanded fails after the second try from a temporary copy.
TEST_F(FileActionTest, CompressedSourceThatCannotBeExpandedFails) {
    // An earlier bad.inf stands at the target so that the test can show that a failed expansion
    // does not damage what was installed before.
    ASSERT_TRUE(WriteFile("C:\\x\\bad.inf", "kept"));
    ASSERT_TRUE(WriteFile(
        "C:\\pkg\\bad.in_",
        platform::testsupport::BuildCabinet({{"bad.inf", std::string(3000, 'b')}},
                                            platform::testsupport::CabCompression::kMsZip, true)));
    EXPECT_FALSE(Run({"COPY", "C:\\pkg\\bad.in_", "C:\\x\\"}));
    EXPECT_EQ(ReadFile("C:\\x\\bad.inf"), "kept");
    EXPECT_TRUE(Logged("FileAction::simpleCopy: could not copy file C:\\pkg\\bad.in_."));
    // No temporary copy may stay behind in the LZ folder after the failure.
    EXPECT_FALSE(Exists(SystemPath(22).GetDir() + "\\LZ\\bad.in_"));
    EXPECT_TRUE(Files().empty());
}

TEST_F(FileActionTest, CopyRecursiveReproducesATree) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\tree\\top.txt", "top"));
    ASSERT_TRUE(WriteFile("C:\\pkg\\tree\\one\\mid.dll", "mid"));
    ASSERT_TRUE(WriteFile("C:\\pkg\\tree\\one\\two\\deep.dll", "deep"));
    ASSERT_TRUE(WriteFile("C:\\pkg\\tree\\one\\two\\deep.txt", "text"));
    auto action = Make({"COPYRECURSIVE", "C:\\pkg\\tree\\*", "C:\\dst\\"});
    // The weight counts files at every depth and no folders: top.txt, mid.dll, deep.dll and
    // deep.txt give 4.
    EXPECT_EQ(action->GetWeight(), 4);
    EXPECT_TRUE(Run({"COPYRECURSIVE", "C:\\pkg\\tree\\*", "C:\\dst\\"}));
    EXPECT_EQ(ReadFile("C:\\dst\\top.txt"), "top");
    EXPECT_EQ(ReadFile("C:\\dst\\one\\mid.dll"), "mid");
    EXPECT_EQ(ReadFile("C:\\dst\\one\\two\\deep.dll"), "deep");
    EXPECT_EQ(Files().size(), 4u);

    // With a file pattern only the matching files are copied, each once.
    auto some = Make({"COPYRECURSIVE", "C:\\pkg\\tree\\*.dll", "C:\\some\\"});
    // The pattern applies at each level of the tree, although its top folder holds no .dll itself:
    // mid.dll and deep.dll give 2. The matches keep their subfolders under the target.
    EXPECT_EQ(some->GetWeight(), 2);
    EXPECT_TRUE(some->Perform());
    EXPECT_TRUE(Exists("C:\\some\\one\\two\\deep.dll"));
    EXPECT_TRUE(Exists("C:\\some\\one\\mid.dll"));
    EXPECT_FALSE(Exists("C:\\some\\one\\two\\deep.txt"));
    EXPECT_FALSE(Exists("C:\\some\\top.txt"));
}

TEST_F(FileActionTest, MultiCopyFillsEveryMatchingFolder) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\a.ini", "a"));
    ASSERT_TRUE(MakeDirs("C:\\users\\anna"));
    ASSERT_TRUE(MakeDirs("C:\\users\\bert"));
    // Here the wildcard stands in the destination. The weight is the number of folders it matches,
    // anna and bert, so one source file gives 2.
    auto action = Make({"MULTICOPY", "C:\\pkg\\a.ini", "C:\\users\\*"});
    EXPECT_EQ(action->GetWeight(), 2);
    EXPECT_TRUE(action->Perform());
    EXPECT_TRUE(Exists("C:\\users\\anna\\a.ini"));
    EXPECT_TRUE(Exists("C:\\users\\bert\\a.ini"));

    // A pattern whose first match is a real folder fills that one too.
    ASSERT_TRUE(WriteFile("C:\\pkg\\b.ini", "b"));
    // Only bert matches b*, so anna must stay without b.ini.
    EXPECT_TRUE(Make({"MULTICOPY", "C:\\pkg\\b.ini", "C:\\users\\b*"})->Perform());
    EXPECT_TRUE(Exists("C:\\users\\bert\\b.ini"));
    EXPECT_FALSE(Exists("C:\\users\\anna\\b.ini"));
}

// One row of the deletions that must fail: the line's fields, the result, the exact log line and
// the weight read before performing.
struct DeleteCase {
    std::vector<CStdStr> fields;
    bool result;
    const char* logLine;
    int weight;
};

TEST_F(FileActionTest, DeleteOperations) {
    const DeleteCase cases[] = {
        {{"DELETE", "C:\\pkg\\missing.txt"},
         false,
         "FileAction::deleteFile: failed to delete file missing.txt.",
         1},
        {{"DELETEDIR", "C:\\"},
         false,
         "FileAction::deleteDirectory: Attempt to delete root directory failed. Aborting! C:.",
         1},
        {{"DELETEDIR", "C:\\keep\\..\\"},
         false,
         "FileAction::deleteDirectory: Attempt to delete root directory failed. Aborting! "
         "C:\\keep\\...",
         1},
        {{"DELETEDIR", "C:\\keep"},
         false,
         "FileAction::deleteDirectory: failed to delete directory keep.",
         1},
        {{"DELETEWITHWILDCARD", "C:\\keep\\a.txt"},
         false,
         "FileAction::deleteFilesWithWildCard: Can't find a wildcard(*) in path: C:\\keep\\a.txt",
         0},
    };
    for (const DeleteCase& c : cases) {
        // Written anew for every row, so that each check that the file survived stands on its own.
        ASSERT_TRUE(WriteFile("C:\\keep\\a.txt", "a"));
        auto action = Make(c.fields);
        EXPECT_EQ(action->GetWeight(), c.weight) << c.logLine;
        EXPECT_EQ(action->Perform(), c.result) << c.logLine;
        EXPECT_TRUE(Logged(c.logLine)) << c.logLine;
        EXPECT_TRUE(Exists("C:\\keep\\a.txt")) << c.logLine;
    }
    // A folder outside C:\keep shows that the refused root deletions did not remove other parts of
    // the drive first.
    EXPECT_TRUE(Exists("C:\\Windows"));
}

TEST_F(FileActionTest, DeleteRemovesFilesAndFolders) {
    ASSERT_TRUE(WriteFile("C:\\old\\a.tmp", "a"));
    ASSERT_TRUE(WriteFile("C:\\old\\b.tmp", "b"));
    ASSERT_TRUE(WriteFile("C:\\old\\c.txt", "c"));
    ASSERT_TRUE(WriteFile("C:\\old\\sub\\d.txt", "d"));
    auto wildcard = Make({"DELETEWITHWILDCARD", "C:\\old\\*.tmp"});
    EXPECT_EQ(wildcard->GetWeight(), 2);
    EXPECT_TRUE(wildcard->Perform());
    EXPECT_FALSE(Exists("C:\\old\\a.tmp"));
    EXPECT_TRUE(Make({"DELETE", "C:\\old\\c.txt"})->Perform());
    EXPECT_FALSE(Exists("C:\\old\\c.txt"));
    // The folder still holds sub\d.txt at this point, so DELETEDIR has to remove a tree that is
    // not empty.
    EXPECT_TRUE(Make({"DELETEDIR", "C:\\old\\"})->Perform());
    EXPECT_FALSE(Exists("C:\\old"));
}

TEST_F(FileActionTest, CreateDirNeedsTheTrailingBackslash) {
    // Neither made nor deep exists, so both levels are created by the one line. The new folder
    // adds no weight and leaves no file record.
    auto action = Make({"CREATEDIR", "C:\\made\\deep\\"});
    EXPECT_EQ(action->GetWeight(), 0);
    EXPECT_TRUE(action->Perform());
    EXPECT_TRUE(Exists("C:\\made\\deep"));
    EXPECT_TRUE(Files().empty());
}

// COPYORMERGE onto an existing INI file: the source's values replace those of equal names and the
// destination keeps every other line as it was, in its own encoding.
TEST_F(FileActionTest, CopyOrMergeKeepsTheDestinationsOtherLines) {
    // "New = yes" has no counterpart in the target and is added as "New=yes", without the spaces.
    // "extra line" has no name at all and is added as it stands, and [Added] becomes a new section
    // at the end.
    ASSERT_TRUE(
        WriteFile("C:\\pkg\\app.ini",
                  "[Settings]\r\nPort=LPT2:\r\nNew = yes\r\nextra line\r\n[Added]\r\nk=v\r\n"));
    // The target holds what a careless rewrite would lose: a comment, a repeated name, a line
    // without a name and a backslash followed by n that must stay two characters. The Port line is
    // replaced as a whole, so its inline comment goes with the old value.
    ASSERT_TRUE(WriteFile("C:\\dst\\app.ini",
                          "; made by hand\r\n[Settings]\r\nPort=LPT1:   ; inline\r\nName=a\r\n"
                          "Name=b\r\n\r\nvalue only\r\n[Other]\r\nliteral=\\n stays\r\n"));
    EXPECT_TRUE(Run({"COPYORMERGE", "C:\\pkg\\app.ini", "C:\\dst\\app.ini"}));
    EXPECT_EQ(ReadFile("C:\\dst\\app.ini"),
              "; made by hand\r\n[Settings]\r\nPort=LPT2:\r\nName=a\r\nName=b\r\n\r\nvalue only\r\n"
              "New=yes\r\nextra line\r\n[Other]\r\nliteral=\\n stays\r\n\r\n[Added]\r\nk=v\r\n");
    // Merging into a file that was there before leaves no record, so the uninstall log lays no
    // claim to that file.
    EXPECT_TRUE(Files().empty());

    // Merging again changes nothing: value-only lines are not added twice.
    const std::string once = ReadFile("C:\\dst\\app.ini");
    EXPECT_TRUE(Run({"COPYORMERGE", "C:\\pkg\\app.ini", "C:\\dst\\app.ini"}));
    EXPECT_EQ(ReadFile("C:\\dst\\app.ini"), once);

    // Without a destination the file is copied and recorded.
    EXPECT_TRUE(Run({"COPYORMERGE", "C:\\pkg\\app.ini", "C:\\new\\"}));
    EXPECT_EQ(Files(), std::vector<std::string>{"C:\\new\\app.ini"});
}

TEST_F(FileActionTest, MergeKeepsUtf16AndRefusesAnUnreadableDestination) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\app.ini", "[S]\r\nk=new\r\n"));
    ASSERT_TRUE(MakeDirs("C:\\dst"));
    {
        // The block ends the writer's life before MERGE opens the same file.
        TextFile out;
        ASSERT_TRUE(
            out.Open("C:\\dst\\wide.ini", TextFile::kModeWrite, TextFile::kEncodingUtf16Le));
        ASSERT_TRUE(out.WriteString("[S]\n;c\nk=old\n"));
    }
    EXPECT_TRUE(Make({"MERGE", "C:\\pkg\\app.ini", "C:\\dst\\wide.ini"})->Perform());
    // The source is plain one-byte text, so the encoding checked here can only come from the
    // destination.
    EXPECT_EQ(TextFile::DetectEncoding("C:\\dst\\wide.ini"), TextFile::kEncodingUtf16Le);
    TextFile in;
    ASSERT_TRUE(in.Open("C:\\dst\\wide.ini", TextFile::kModeRead, TextFile::kEncodingDetect));
    std::vector<std::string> lines;
    CStdStr line;
    while (in.ReadString(line)) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"[S]", ";c", "k=new"}));

    // A destination that exists but cannot be read (here a folder) is not replaced.
    ASSERT_TRUE(MakeDirs("C:\\dst\\folder.ini"));
    EXPECT_FALSE(Make({"MERGE", "C:\\pkg\\app.ini", "C:\\dst\\folder.ini"})->Perform());
    EXPECT_TRUE(
        Logged("FileAction::mergeFiles: Could not merge files.. C:\\pkg\\app.ini with "
               "C:\\dst\\folder.ini"));
    EXPECT_TRUE(Exists("C:\\dst\\folder.ini"));
}

TEST_F(FileActionTest, DelayedCopySchedulesTheCopyForTheNextStart) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\locked.dll", "new"));
    ASSERT_TRUE(WriteFile("C:\\dst\\locked.dll", "old"));
    // Files written back to back may share their last-write time; the installed one is older.
    platform::FileTimes written;
    ASSERT_TRUE(platform::GetFileTimes("C:\\pkg\\locked.dll", &written));
    const uint64_t older = written.lastWrite - 10'000'000;
    ASSERT_TRUE(platform::SetFileTimes("C:\\dst\\locked.dll", nullptr, nullptr, &older));
    auto action = Make({"DELAYEDCOPY", "C:\\pkg\\locked.dll", "C:\\dst\\"});
    EXPECT_EQ(action->GetWeight(), 0);
    EXPECT_TRUE(Run({"DELAYEDCOPY", "C:\\pkg\\locked.dll", "C:\\dst\\"}));
    // The old content stays until the next start, yet the pending rename, the reboot flag and the
    // file record are all there already.
    EXPECT_EQ(ReadFile("C:\\dst\\locked.dll"), "old");
    const std::vector<platform::PendingFileRename> pending = platform::GetPendingFileRenames();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].destination, "C:\\dst\\locked.dll");
    // The content is read through the path stored in the rename, so the test does not depend on
    // where the waiting file lies.
    EXPECT_EQ(ReadFile(pending[0].source), "new");
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_EQ(Files(), std::vector<std::string>{"C:\\dst\\locked.dll"});

    // A compressed source is expanded first; the expanded name is scheduled.
    ASSERT_TRUE(WriteFile("C:\\pkg\\packed.dl_", Lz("packed", 'l')));
    EXPECT_TRUE(Run({"DELAYEDCOPY", "C:\\pkg\\packed.dl_", "C:\\dst\\"}));
    // The renames keep the order in which they were scheduled: the first run's entry stays at
    // index 0 and the new one is at index 1.
    ASSERT_EQ(platform::GetPendingFileRenames().size(), 2u);
    EXPECT_EQ(platform::GetPendingFileRenames()[1].destination, "C:\\dst\\packed.dll");
    EXPECT_EQ(ReadFile(platform::GetPendingFileRenames()[1].source), "packed");
}

TEST_F(FileActionTest, DelayedCopyIntoAFolderThatCannotBeMade) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\a.dll", "a"));
    ASSERT_TRUE(WriteFile("C:\\file", "not a folder"));
    // C:\file is a file, so C:\file\sub cannot be made. The failure has to leave no rename, no
    // record and no reboot flag, or a restart would be asked for with nothing to do.
    EXPECT_FALSE(Run({"DELAYEDCOPY", "C:\\pkg\\a.dll", "C:\\file\\sub\\"}));
    EXPECT_TRUE(platform::GetPendingFileRenames().empty());
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(RebootFlag::IsRaised());
}

// One row of the equality test: two lines and whether their actions count as the same.
struct EqualCase {
    std::vector<CStdStr> a;
    std::vector<CStdStr> b;
    bool equal;
};

TEST_F(FileActionTest, EqualWhenEveryFieldThatChangesTheEffectIsEqual) {
    // The first pair differs only in letter case. Each later pair changes one thing, in turn the
    // operation, the destination, the keep-compressed field, the logging field and the version
    // field, and that alone must make the actions unequal.
    const EqualCase cases[] = {
        {{"COPY", "C:\\pkg\\a.dll", "C:\\dst\\"}, {"copy", "c:\\PKG\\A.DLL", "C:\\DST\\"}, true},
        {{"COPY", "C:\\pkg\\a.dll", "C:\\dst\\"},
         {"DELAYEDCOPY", "C:\\pkg\\a.dll", "C:\\dst\\"},
         false},
        {{"COPY", "C:\\pkg\\a.dll", "C:\\dst\\"}, {"COPY", "C:\\pkg\\a.dll", "C:\\other\\"}, false},
        {{"COPY", "C:\\pkg\\a.dl_", "C:\\dst\\"},
         {"COPY", "C:\\pkg\\a.dl_", "C:\\dst\\", "TRUE"},
         false},
        {{"COPY", "C:\\pkg\\a.dll", "C:\\dst\\"},
         {"COPY", "C:\\pkg\\a.dll", "C:\\dst\\", "", "NotLogIt"},
         false},
        {{"COPY", "C:\\pkg\\a.dll", "C:\\dst\\"},
         {"COPY", "C:\\pkg\\a.dll", "C:\\dst\\", "", "", "FALSE"},
         false},
    };
    for (const EqualCase& c : cases) {
        // Both directions are checked because equality must not depend on which action is asked.
        // The message can still read c.a[0], since Make consumes a copy of the fields.
        EXPECT_EQ(Make(c.a)->IsEqual(*Make(c.b)), c.equal) << c.a[0] << " " << c.b[0];
        EXPECT_EQ(Make(c.b)->IsEqual(*Make(c.a)), c.equal) << c.b[0] << " " << c.a[0];
    }
    EXPECT_FALSE(Make(cases[0].a)->IsEqual(RebootAlertAction()));
}

// A file shared by two components is copied once and recorded for both.
TEST_F(FileActionTest, SharedCopyIsRecordedForBothComponents) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\common.dll", "c"));
    ActionSet first;
    ActionSet second;
    // Passed to both RemoveDuplicates calls, this set is how the second component learns of the
    // action the first one already has.
    ActionSet seen;
    first.Add(Make({"COPY", "C:\\pkg\\common.dll", "C:\\dst\\"}));
    second.Add(Make({"COPY", "C:\\PKG\\common.dll", "c:\\dst\\"}));
    // The order decides who keeps the action: First keeps its copy, and Second loses the equal
    // one, which differs only in letter case, and ends with a count of 0.
    first.RemoveDuplicates(seen, "First");
    second.RemoveDuplicates(seen, "Second");
    EXPECT_EQ(second.GetCount(), 0);
    EXPECT_EQ(first.Thaw("First", false), ActionSet::kStatusDone);
    EXPECT_EQ(second.Thaw("Second", false), ActionSet::kStatusDone);
    EXPECT_EQ(Items(kItemFile, "First"), std::vector<std::string>{"C:\\dst\\common.dll"});
    // Second has no action left, yet it has a record, spelled C:\dst as in First's line and not
    // c:\dst as in its own. Without that record, removing First would delete a file that Second
    // needs.
    EXPECT_EQ(Items(kItemFile, "Second"), std::vector<std::string>{"C:\\dst\\common.dll"});
}

TEST_F(FileActionTest, RebootActionRaisesTheFlag) {
    RebootAlertAction reboot;
    EXPECT_EQ(reboot.GetWeight(), 0);
    EXPECT_TRUE(reboot.Perform());
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_TRUE(
        Logged("! Reboot Required: Forced reboot by component install - Reboot action. "
               "Inside RebootAlertAction::Perform."));
    // The action is built without fields, so two separate objects count as equal.
    EXPECT_TRUE(reboot.IsEqual(RebootAlertAction()));
}

}  // namespace
