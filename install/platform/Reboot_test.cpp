/*
 * Checks what a simulated restart does to the machine that the fixture provides. A test first
 * leaves work for the next start, as delayed moves, a WinInit.INI file, RunOnce values or shutdown
 * requests, and then calls RebootMachine. It reads the outcome from the file system, the registry
 * and the returned report, whose skipped list names the work that was not carried out. Other tests
 * call ExitWindowsEx without a restart, to see which requests are accepted and recorded.
 */
#include "platform/Reboot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileInUse.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/Token.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

constexpr const char* kRunOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

class RebootTest : public MachineTest {
  protected:
    static bool Exists(std::string_view path) {
        return GetFileAttributes(path) != kInvalidFileAttributes;
    }

    // CreateRegKey opens the key when it exists, so a test can call this more than once. The
    // stored size counts the terminating zero, which is part of a text value's data. The function
    // returns void because gtest's ASSERT macros need that.
    static void SetRunOnce(const std::string& name, const std::string& command) {
        RegKey key = kNullRegKey;
        ASSERT_EQ(
            CreateRegKey(kHKeyLocalMachine, kRunOnce, 0, kKeyAllAccess, nullptr, &key, nullptr),
            kErrorSuccess);
        ASSERT_EQ(SetRegValue(key, name, kRegSz, reinterpret_cast<const uint8_t*>(command.c_str()),
                              static_cast<uint32_t>(command.size() + 1)),
                  kErrorSuccess);
        CloseRegKey(key);
    }

    // A missing key counts as 0 values, so an expected 0 holds both when the key was emptied and
    // when it is not there.
    static uint32_t RunOnceValueCount() {
        RegKey key = kNullRegKey;
        if (OpenRegKey(kHKeyLocalMachine, kRunOnce, kKeyQueryValue, &key) != kErrorSuccess) {
            return 0;
        }
        RegKeyInfo info;
        QueryRegKeyInfo(key, &info);
        CloseRegKey(key);
        return info.values;
    }
};

TEST_F(RebootTest, PendingRenamesAreStoredAsWindowsStoresThem) {
    // The three calls cover the three forms of an entry: replace, delete and plain move. The test
    // creates none of these files, so a delayed move has to be accepted for paths that do not
    // exist yet.
    ASSERT_TRUE(MoveFileEx("C:\\a\\new.tmp", "C:\\a\\x.dll",
                           kMoveFileDelayUntilReboot | kMoveFileReplaceExisting));
    ASSERT_TRUE(MoveFileEx("C:\\a\\old.tmp", "", kMoveFileDelayUntilReboot));
    ASSERT_TRUE(MoveFileEx("C:\\a\\b", "C:\\a\\c", kMoveFileDelayUntilReboot));
    RegKey key = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                         kKeyQueryValue, &key),
              kErrorSuccess);
    uint32_t type = 0;
    char data[256] = {};
    // On the way in this is the room in the buffer, on the way out the number of bytes stored. The
    // comparison below uses the latter, so the closing zeros count too.
    uint32_t size = sizeof data;
    ASSERT_EQ(QueryRegValue(key, "PendingFileRenameOperations", &type,
                            reinterpret_cast<uint8_t*>(data), &size),
              kErrorSuccess);
    CloseRegKey(key);
    EXPECT_EQ(type, kRegMultiSz);
    // Pairs of "\??\" paths; "!" asks to replace, an empty second text deletes; an empty text
    // closes the list.
    const std::string expected(
        "\\??\\C:\\a\\new.tmp\0!\\??\\C:\\a\\x.dll\0"
        "\\??\\C:\\a\\old.tmp\0\0"
        "\\??\\C:\\a\\b\0\\??\\C:\\a\\c\0\0",
        74);
    // The length 74 is given because the text has zeros inside; without it the string would end
    // after 16 characters. The pairs take 17 + 16, 17 + 1 and 11 + 11 bytes, and one more zero
    // closes the list: 33 + 18 + 22 + 1 = 74.
    EXPECT_EQ(std::string(data, size), expected);
}

TEST_F(RebootTest, NtStartCarriesOutPendingRenamesInOrderAfterProgramsEnd) {
    ASSERT_TRUE(WriteFile("C:\\Windows\\System32\\x.dll", "old"));
    ASSERT_TRUE(WriteFile("C:\\Windows\\System32\\tmp1.tmp", "new"));
    ASSERT_TRUE(WriteFile("C:\\Windows\\System32\\aside.tmp", "aside"));
    ASSERT_TRUE(MakeDirs("C:\\Program Files\\Old\\Empty"));
    // The mark stands for a program that has the target loaded. The start has to end such use
    // before it carries out the moves, which the checks on the new text and on IsFileInUse cover.
    ASSERT_TRUE(MarkFileInUse("C:\\Windows\\System32\\x.dll", kUseLoadedImage));
    ASSERT_TRUE(MoveFileEx("C:\\Windows\\System32\\tmp1.tmp", "C:\\Windows\\System32\\x.dll",
                           kMoveFileDelayUntilReboot | kMoveFileReplaceExisting));
    ASSERT_TRUE(MoveFileEx("C:\\Windows\\System32\\aside.tmp", "", kMoveFileDelayUntilReboot));
    // The folder is removed after its sub-folder, in the order given.
    ASSERT_TRUE(MoveFileEx("C:\\Program Files\\Old\\Empty\\", "", kMoveFileDelayUntilReboot));
    ASSERT_TRUE(MoveFileEx("C:\\Program Files\\Old", "", kMoveFileDelayUntilReboot));
    // A move without "!" does not replace: it is skipped.
    ASSERT_TRUE(WriteFile("C:\\keep.txt", "keep"));
    ASSERT_TRUE(WriteFile("C:\\other.txt", "other"));
    ASSERT_TRUE(MoveFileEx("C:\\other.txt", "C:\\keep.txt", kMoveFileDelayUntilReboot));

    const RebootReport report = RebootMachine();
    EXPECT_EQ(ReadFile("C:\\Windows\\System32\\x.dll"), "new");
    EXPECT_FALSE(Exists("C:\\Windows\\System32\\tmp1.tmp"));
    EXPECT_FALSE(Exists("C:\\Windows\\System32\\aside.tmp"));
    EXPECT_FALSE(Exists("C:\\Program Files\\Old"));
    EXPECT_EQ(ReadFile("C:\\keep.txt"), "keep");
    EXPECT_FALSE(IsFileInUse("C:\\Windows\\System32\\x.dll"));
    // The refused move is the one entry in the report. 183 is the Windows error for a file that
    // already exists.
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0], "move C:\\other.txt to C:\\keep.txt (error 183)");
    // The value is gone: a second start does nothing.
    EXPECT_TRUE(GetPendingFileRenames().empty());
    EXPECT_TRUE(RebootMachine().skipped.empty());
}

// On Windows 98 the pending work is the [Rename] section of WinInit.INI, written as target=source,
// where the target NUL deletes the source. The [Other] section must have no effect, and the line
// for a missing file is reported with error 2, file not found.
TEST_F(RebootTest, NineXStartCarriesOutWinInitAndKeepsItAsBak) {
    UseWindows(machinetest::kWin98);
    ASSERT_TRUE(WriteFile("C:\\Windows\\System\\x.drv", "old"));
    ASSERT_TRUE(WriteFile("C:\\Windows\\System\\tmp2.tmp", "new"));
    ASSERT_TRUE(WriteFile("C:\\Windows\\Temp\\gone.tmp", "gone"));
    const std::string winInit =
        "[Other]\r\nA=1\r\n[Rename]\r\n"
        "C:\\Windows\\System\\x.drv=C:\\Windows\\System\\tmp2.tmp\r\n"
        "NUL=C:\\Windows\\Temp\\gone.tmp\r\n"
        "NUL=C:\\Windows\\Temp\\missing.tmp\r\n";
    ASSERT_TRUE(WriteFile("C:\\Windows\\WinInit.INI", winInit));
    const RebootReport report = RebootMachine();
    EXPECT_EQ(ReadFile("C:\\Windows\\System\\x.drv"), "new");
    EXPECT_FALSE(Exists("C:\\Windows\\Temp\\gone.tmp"));
    EXPECT_FALSE(Exists("C:\\Windows\\WinInit.INI"));
    // The backup must equal the original text byte for byte, with the lines that were carried out
    // and the one that failed.
    EXPECT_EQ(ReadFile("C:\\Windows\\WININIT.BAK"), winInit);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0], "WinInit.INI NUL=C:\\Windows\\Temp\\missing.tmp (error 2)");
}

// The batch removes the inner folder before the outer one, since rmdir needs an empty folder, and
// deletes itself last. Other names a program that the test does not create: it is reported, yet
// its value goes too.
TEST_F(RebootTest, RunOnceBatchesRunTheirDeletionsAndEveryValueGoes) {
    ASSERT_TRUE(MakeDirs("C:\\Program Files\\Vantrel\\Bin"));
    ASSERT_TRUE(WriteFile("C:\\Windows\\Temp\\unsttmp0.bat",
                          "rmdir \"C:\\Program Files\\Vantrel\\Bin\"\r\n"
                          "rmdir \"C:\\Program Files\\Vantrel\"\r\n"
                          "del \"C:\\Windows\\Temp\\unsttmp0.bat\"\r\n"));
    SetRunOnce("VntTmpDelBat", "C:\\Windows\\command.com /C \"C:\\Windows\\Temp\\unsttmp0.bat\"");
    SetRunOnce("Other", "C:\\Program Files\\Tool\\tool.exe /quiet");
    const RebootReport report = RebootMachine();
    EXPECT_FALSE(Exists("C:\\Program Files\\Vantrel"));
    EXPECT_FALSE(Exists("C:\\Windows\\Temp\\unsttmp0.bat"));
    EXPECT_EQ(RunOnceValueCount(), 0u);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0], "RunOnce Other=C:\\Program Files\\Tool\\tool.exe /quiet");
}

TEST_F(RebootTest, RunOnceProgramsRunThroughTheProcessLayer) {
    // A host program writes a file into its current folder, the Windows folder.
    ASSERT_TRUE(WriteFile("C:\\Tools\\once.sh", "#!/bin/sh\necho \"$1\" > once.txt\n"));
    // The quotes bound the program's path, and the word after them arrives as $1, so once.txt gets
    // "first" and a line feed.
    SetRunOnce("Once", "\"C:\\Tools\\once.sh\" first");
    SetRunOnce("Msi", "msiexec /x {GUID} /q");
    const RebootReport report = RebootMachine();
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_EQ(ReadFile(GetWindowsDirectory() + "\\once.txt"), "first\n");
    // The programs are recorded in the order they ran: record 0 belongs to Once and record 1 to
    // Msi.
    const std::vector<ProcessRecord> records = GetProcessRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].commandLine, "msiexec /x {GUID} /q");
    EXPECT_EQ(RunOnceValueCount(), 0u);
}

// Enables the shutdown privilege in the process's token, as a program does before it restarts
// Windows.
void EnableShutdownPrivilege() {
    TokenHandle token = kNullTokenHandle;
    ASSERT_TRUE(OpenProcessToken(kTokenAdjustPrivileges | kTokenQuery, &token));
    // A token holds privileges by number, so the name has to be looked up before the privilege can
    // be adjusted.
    Luid luid = 0;
    ASSERT_TRUE(LookupPrivilegeValue("", kSeShutdownName, &luid));
    ASSERT_TRUE(AdjustTokenPrivileges(token, false, {{luid, kSePrivilegeEnabled}}));
    ASSERT_TRUE(CloseTokenHandle(token));
}

TEST_F(RebootTest, ARestartNeedsTheShutdownPrivilegeEnabled) {
    // ERROR_PRIVILEGE_NOT_HELD; nothing is asked for.
    EXPECT_FALSE(ExitWindowsEx(kEwxReboot, 0));
    EXPECT_EQ(GetLastError(), kErrorPrivilegeNotHeld);
    EXPECT_FALSE(ExitWindowsEx(kEwxShutdown | kEwxForce, 0));
    EXPECT_TRUE(GetShutdownRequests().empty());
    // Logging off needs no privilege.
    EXPECT_TRUE(ExitWindowsEx(kEwxLogoff, 0));

    EnableShutdownPrivilege();
    EXPECT_TRUE(ExitWindowsEx(kEwxReboot, 0x80020002));
    // The accepted requests are listed oldest first, with the flags and the reason as passed. The
    // two refused calls above leave no entry.
    const std::vector<ShutdownRequest> expected = {{kEwxLogoff, 0}, {kEwxReboot, 0x80020002}};
    EXPECT_EQ(GetShutdownRequests(), expected);
}

TEST_F(RebootTest, Windows9xRestartsWithoutAPrivilege) {
    // EnableShutdownPrivilege is left out on purpose here: the restart has to be accepted without
    // it, unlike in the test above.
    UseWindows(machinetest::kWin98);
    EXPECT_TRUE(ExitWindowsEx(kEwxReboot | kEwxForce, 0));
    EXPECT_EQ(GetShutdownRequests(), (std::vector<ShutdownRequest>{{kEwxReboot | kEwxForce, 0}}));
}

TEST_F(RebootTest, AStartCarriesOutTheRequestsAndForgetsThem) {
    EnableShutdownPrivilege();
    ASSERT_TRUE(ExitWindowsEx(kEwxReboot, 0));
    const RebootReport report = RebootMachine();
    // The report hands over what was asked before the start, while the machine's own list is
    // emptied, so the second start below finds nothing.
    EXPECT_EQ(report.requested, (std::vector<ShutdownRequest>{{kEwxReboot, 0}}));
    EXPECT_TRUE(GetShutdownRequests().empty());
    EXPECT_TRUE(RebootMachine().requested.empty());
}

}  // namespace
}  // namespace platform
