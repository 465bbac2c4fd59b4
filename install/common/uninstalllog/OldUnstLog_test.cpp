/*
 * Exercises the import of the older uninstall log from single name mappings up to a complete
 * UninstallLog::Load. Most preparation tests write a small INI text, read it through OldUnstLog
 * and compare a dump of the model, so the order of sections and entries counts as well as their
 * content. Other tests fill the old registry key, block access to a source or convert into an
 * empty log. The last group places colliding records in the registry, the old file and the current
 * log, then checks the merged result and when the old sources may be deleted.
 */
#include "uninstalllog/OldUnstLog.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/Registry.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "platform/FileInUse.h"
#include "platform/Registry.h"
#include "uninstalllog/UninstallLog.h"
#include "uninstalllog/testsupport/UninstallLogTestSupport.h"

namespace {

using ulogtest::Dump;

// Spelled out here instead of taken from OldUnstLog::kRegistryKey, so a changed key in the class
// makes the registry tests fail.
constexpr char kOldKey[] = "Software\\Vantrel\\UnstLog";

class OldUnstLogTest : public ulogtest::UninstallLogTest {
  protected:
    // Writes a value under a group of the old registry log, creating the keys.
    static void SetOld(std::string_view group, std::string_view name, uint32_t type,
                       std::string_view data) {
        registrytest::SetValue(std::string(kOldKey) + "\\" + std::string(group), name, type, data);
    }
    // Adds the terminating zero by hand, since REG_SZ data is stored with its terminator and
    // SetOld passes on the bytes as given.
    static void SetOldText(std::string_view group, std::string_view name, std::string_view text) {
        SetOld(group, name, platform::kRegSz, std::string(text) + '\0');
    }
    static bool OldKeyExists() {
        Registry registry;
        return registry.KeyExists("HKLM", kOldKey);
    }

    // An old log on a file with the given text (line feeds), read alone and prepared.
    std::string Prepared(const std::string& text, const CStdStr& installer = "ProdA") {
        EXPECT_TRUE(WriteFile("C:\\Temp\\old.log", text));
        OldUnstLog old(PathObject("C:\\Temp\\old.log"));
        old.SetInstaller(installer);
        old.ReadFile();
        return Dump(old);
    }
};

TEST_F(OldUnstLogTest, DefaultsToVntfilesLogInTheSystemFolder) {
    OldUnstLog old;
    EXPECT_EQ(old.GetPath().GetFullPath(), OldLogPath());
    EXPECT_EQ(old.GetInstaller(), "No_OEM");
}

TEST_F(OldUnstLogTest, MapSectionName) {
    // The prefix check looks at the mapped name, not the old one: "ToolsDelta_START" becomes
    // "Epsilon_START" and gets no suffix, while "ToolsBox_FILES" is in no row but begins with
    // "Tools" and gets one. A name that already holds a comma keeps its installer.
    static const struct {
        const char* installer;
        const char* name;
        const char* mapped;
    } kCases[] = {
        {"ProdA", "Uninstaller Files", "Uninstaller_FILES,ProdA"},
        {"ProdA", "uninstaller registries_reg", "Uninstaller_REG,ProdA"},
        {"ProdA", "Drivers_Files", "Uninstaller_Files,ProdA"},
        {"ProdA", "SnapIns", "Tools,ProdA"},
        {"ProdA", "Network TCPIP Files", "tcpip_FILES"},
        {"ProdA", "IconPath", "StartMenu"},
        {"ProdA", "Unknown Group", "Unknown Group"},
        {"ProdA", "ToolsBox_FILES", "ToolsBox_FILES,ProdA"},
        {"ProdA", "Tools,ProdB", "Tools,ProdB"},
        {"ProdA", "ToolsDelta_START", "Epsilon_START"},
        {"ProdA", "PrinterSetupOEM_REG", "PrinterSetup_REG,ProdA"},
        {"", "SnapIns", "Tools"},
        {"", "Uninstaller Files", "Uninstaller_FILES"},
    };
    for (const auto& c : kCases) {
        OldUnstLog old(PathObject("C:\\Temp\\old.log"));
        old.SetInstaller(c.installer);
        CStdStr name = c.name;
        old.MapSectionName(name);
        EXPECT_EQ(name, c.mapped) << c.name << " / " << c.installer;
    }
}

TEST_F(OldUnstLogTest, AddInstallerSuffix) {
    // Unlike MapSectionName this method asks for no prefix, so even "X" is extended. A lone ","
    // already counts as qualified.
    static const struct {
        const char* installer;
        const char* name;
        const char* result;
    } kCases[] = {
        {"ProdA", "X", "X,ProdA"},
        {"ProdA", "X,ProdB", "X,ProdB"},
        {"", "X", "X"},
        {"ProdA", ",", ","},
    };
    for (const auto& c : kCases) {
        OldUnstLog old(PathObject("C:\\Temp\\old.log"));
        old.SetInstaller(c.installer);
        CStdStr name = c.name;
        old.AddInstallerSuffix(name);
        EXPECT_EQ(name, c.result) << c.name << " / " << c.installer;
    }
}

TEST_F(OldUnstLogTest, EntriesMoveIntoTools) {
    // Entries arrive in Tools in the order of the move table, not of the file: row 14 brings
    // ServerSetup, row 16 ConsoleA, row 18 Alpha. Rows 15 and 25 both end in "Tools,ProdA", so
    // Install keeps one entry, and being qualified it is not marked as shared. Unknown has no row
    // and stays, and the emptied Network section remains.
    EXPECT_EQ(Prepared("[Install]\nSnapIns=1\nTools=1\n"
                       "[SnapIns]\nToolsAlpha=1\nConsoleA PlugIn=1\nUnknown=1\n"
                       "[Network]\nAdapterSetup=1\n"),
              "[Install]\nTools,ProdA=1\n\n"
              "[SnapIns]\nUnknown=1\n\n"
              "[Network]\n\n"
              "[Tools]\nServerSetup,ProdA=1\nConsoleA=1\nAlpha,ProdA=1\n\n");
}

TEST_F(OldUnstLogTest, PrinterEntryGoesWithItsSection) {
    // A move row with an empty target removes both the Printer entry and the section of that name.
    // "Keep,ProdA" is qualified, so no shared mark appears.
    EXPECT_EQ(Prepared("[Install]\nPrinter=1\nKeep,ProdA=1\n[Printer]\nC:\\p.dll=1\n"),
              "[Install]\nKeep,ProdA=1\n\n");
}

TEST_F(OldUnstLogTest, MarkSharedMarksOnlyUnqualifiedChildrenWithValueOne) {
    // A is marked, then its own list is followed to A2, which is marked although it has no
    // section. "B,ProdA" belongs to one installer, so neither it nor B2 below it is marked, and C
    // fails on its value 2.
    EXPECT_EQ(Prepared("[Install]\nA=1\nB,ProdA=1\nC=2\n[A]\nA2=1\n[B,ProdA]\nB2=1\n"),
              "[Install]\nA=1\nB,ProdA=1\nC=2\n\n[A]\nA2=1\n\n[B,ProdA]\nB2=1\n\n"
              "[A_Special]\nShared=1\nInstalledBy=ProdA\n\n"
              "[A2_Special]\nShared=1\nInstalledBy=ProdA\n\n");
    // With an empty installer name InstalledBy is empty.
    EXPECT_EQ(Prepared("[Install]\nA=1\n", ""),
              "[Install]\nA=1\n\n[A_Special]\nShared=1\nInstalledBy=\n\n");
}

TEST_F(OldUnstLogTest, MarkSharedEndsOnACycle) {
    // Install leads to A, A to itself and to B, and B back to Install and A. Without the set of
    // visited groups the recursion would not end. Just the two marks are looked for, not the whole
    // dump.
    const std::string dump = Prepared("[Install]\nA=1\n[A]\nB=1\nA=1\n[B]\nInstall=1\nA=1\n");
    EXPECT_NE(dump.find("[A_Special]"), std::string::npos);
    EXPECT_NE(dump.find("[B_Special]"), std::string::npos);
}

TEST_F(OldUnstLogTest, StartMenuEntriesFindTheirSections) {
    static const char kStartMenu[] =
        "[StartMenu]\n"
        "UpdateSoftwareLink=C:\\Start\\Update.lnk\n"
        "UpdateSoftwareFolder=C:\\Start\\Update\n"
        "ManagerLink=\n"
        "vantrel=C:\\Start\\Vantrel\n"
        "Extra=C:\\Start\\Extra.lnk\n"
        "Empty=\n";
    // For a known name the path becomes the key and the row's kind the value: 1 for the link, 2
    // for the folder. "vantrel" becomes BaseGroup, an unknown name such as Extra keeps its name in
    // Uninstaller_Start, and entries without a path vanish. The old StartMenu section is gone
    // afterwards.
    EXPECT_EQ(Prepared(kStartMenu),
              "[Scheduler_START]\nC:\\Start\\Update.lnk=1\nC:\\Start\\Update=2\n\n"
              "[Uninstaller_Special,ProdA]\nBaseGroup=C:\\Start\\Vantrel\n\n"
              "[Uninstaller_Start,ProdA]\nExtra=C:\\Start\\Extra.lnk\n\n");
    // With an empty installer name these two section names keep their trailing comma, unlike names
    // built by AddInstallerSuffix.
    EXPECT_EQ(Prepared("[StartMenu]\nvantrel=G\nExtra=E\n", ""),
              "[Uninstaller_Special,]\nBaseGroup=G\n\n[Uninstaller_Start,]\nExtra=E\n\n");
}

TEST_F(OldUnstLogTest, SchedulerKeysAreRenamed) {
    // Keys match ignoring case. An empty value (scheduler_type) and a key outside the table
    // (other) are dropped together with the old section.
    EXPECT_EQ(Prepared("[Scheduler_DIR]\nSchedulerScheduleTaskName=Update\nscheduler_type=\n"
                       "_dir=C:\\Sched\nother=1\n"),
              "[Scheduler_Special]\nSchedulerTaskName=Update\nBaseDir=C:\\Sched\n\n");
}

TEST_F(OldUnstLogTest, OldStartSectionsLoseTheirFolders) {
    // The value is compared as a number, so "02" is a folder just like "2". The section keeps its
    // old name, as renaming is left to ConvertInto.
    EXPECT_EQ(Prepared("[ToolsAlpha_START]\nC:\\a.lnk=1\nC:\\folder=2\nC:\\b=02\n"),
              "[ToolsAlpha_START]\nC:\\a.lnk=1\n\n");
}

TEST_F(OldUnstLogTest, RegistryIconPathIsTheStartMenuButTheFileSectionIsNot) {
    SetOldText("IconPath", "Extra", "C:\\Start\\Extra.lnk");
    ASSERT_TRUE(WriteFile(OldLogPath(), "[IconPath]\nFileExtra=C:\\Start\\File.lnk\n"));
    OldUnstLog old;
    old.SetInstaller("ProdA");
    old.ReadRegistryAndFile();
    // Registry group names are mapped while they are read, so IconPath is already StartMenu when
    // PrepareEntries distributes its entries. Section names from the file stay as written, so this
    // IconPath is passed over and becomes StartMenu only in ConvertInto.
    EXPECT_EQ(Dump(old),
              "[IconPath]\nFileExtra=C:\\Start\\File.lnk\n\n"
              "[Uninstaller_Start,ProdA]\nExtra=C:\\Start\\Extra.lnk\n\n");
    UninstallLog log(UninstallLog::kModeNoRead);
    old.ConvertInto(log);
    EXPECT_EQ(Dump(log),
              "[StartMenu]\nFileExtra=C:\\Start\\File.lnk\n\n"
              "[Uninstaller_Start,ProdA]\nExtra=C:\\Start\\Extra.lnk\n\n");
}

TEST_F(OldUnstLogTest, RegistryValuesOfAnyLengthAreRead) {
    const std::string longName(1500, 'n');
    const std::string longText(3000, 't');
    SetOldText("Network Files", longName, longText);
    SetOldText("Network Files", "  padded  ", "1");
    SetOldText("Network Files", "   ", "1");
    // The explicit length 4 keeps the zero bytes; built from the literal alone, the string would
    // end after the first byte.
    SetOld("Network Files", "number", platform::kRegDword, std::string("\x05\0\0\0", 4));
    SetOldText("Network Files", "after", "1");
    OldUnstLog old;
    old.SetInstaller("ProdA");
    EXPECT_TRUE(old.ReadFromRegistry());
    // The long name and text arrive uncut, the padded name is trimmed, and the blank name and the
    // DWORD are skipped. Reading goes on to "after", and such skips do not count as incomplete.
    EXPECT_EQ(Dump(old),
              "[network_FILES]\n" + longName + "=" + longText + "\npadded=1\nafter=1\n\n");
    EXPECT_FALSE(old.IsRegistryIncomplete());
    EXPECT_FALSE(old.ReadRegistryValues(nullptr, platform::kHKeyLocalMachine));
}

TEST_F(OldUnstLogTest, GroupThatCannotBeOpenedIsLoggedAndTheKeyKept) {
    SetOldText("Locked", "C:\\locked.dll", "1");
    SetOldText("Network Files", "C:\\net.dll", "1");
    // "D:" is a security descriptor with an empty access list, which grants nobody access, so
    // opening this one subkey fails with code 5 (access denied).
    registrytest::SetAccess(std::string(kOldKey) + "\\Locked", "D:");
    OldUnstLog old(PathObject("C:\\Temp\\none.log"));
    old.SetInstaller("ProdA");
    old.ReadRegistryAndFile();
    EXPECT_EQ(Dump(old), "[network_FILES]\nC:\\net.dll=1\n\n");
    EXPECT_TRUE(
        Logged("OldUnstLog::ReadFromRegistry: RegOpenKeyEx of subkey Locked failed with "
               "code 5"));
    EXPECT_TRUE(old.IsRegistryIncomplete());
    // One unreadable group keeps the entire key, including Network Files, which was read in full.
    old.RemoveOldLog();
    EXPECT_TRUE(OldKeyExists());
    EXPECT_TRUE(
        Logged("OldUnstLog::RemoveOldLog: keeping HKLM\\Software\\Vantrel\\UnstLog: not "
               "all of it could be read"));
}

TEST_F(OldUnstLogTest, FileThatCannotBeReadIsKept) {
    ASSERT_TRUE(WriteFile(OldLogPath(), "[Network Files]\nC:\\net.dll=1\n"));
    // The file exists but reading it fails, which must be told apart from a missing file: the
    // model stays empty and RemoveOldLog leaves the file in place.
    platform::InjectFileError(OldLogPath(), platform::FileAccess::kRead, 5);
    OldUnstLog old;
    old.SetInstaller("ProdA");
    old.ReadRegistryAndFile();
    EXPECT_TRUE(old.IsFileUnreadable());
    EXPECT_TRUE(old.GetSections().empty());
    old.RemoveOldLog();
    EXPECT_TRUE(Exists(OldLogPath()));
    EXPECT_TRUE(
        Logged("OldUnstLog::RemoveOldLog: keeping " + OldLogPath() + ": it could not be read"));
}

TEST_F(OldUnstLogTest, DriverListsGoToOneSectionPerHost) {
    ASSERT_TRUE(
        WriteFile("C:\\Temp\\old.log",
                  "[DriverList_Special]\nPrinter A=Generic\nPrinter B=HostX\nPrinter C=generic\n"));
    OldUnstLog old(PathObject("C:\\Temp\\old.log"));
    old.SetInstaller("ProdA");
    old.ReadFile();
    UninstallLog log(UninstallLog::kModeNoRead);
    old.ConvertInto(log);
    // The old entry is driver=host; the new one puts the host into the section name and the driver
    // in as key with value 1. "Generic" in either case stands for OEM, so Printer A and Printer C
    // share a section.
    EXPECT_EQ(Dump(log),
              "[DriverList_Special,OEM_HostCD]\nPrinter A=1\nPrinter C=1\n\n"
              "[DriverList_Special,HostX_HostCD]\nPrinter B=1\n\n");
}

// The old registry group and Vntfiles.log of one product, and a current log of another.
class OldLogImportTest : public OldUnstLogTest {
  protected:
    void SetUp() override {
        OldUnstLogTest::SetUp();
        SetOldText("DriverList_Special", "Printer A", "Generic");
        SetOldText("DriverList_Special", "Printer B", "HostX");
        SetOldText("Network Files", "C:\\net.dll", "1");
        SetOldText("Uninstaller Files", "C:\\u.exe", "1");
        ASSERT_TRUE(WriteFile(OldLogPath(),
                              "[Install]\nShared1=1\nMine,ProdA=1\nTwo=2\nPrinter=1\n"
                              "[Shared1]\nSub=1\n"
                              "[Printer]\nx=1\n"
                              "[Drivers_Files]\nC:\\u.exe=2\nC:\\d.dll=1\n"
                              "[SnapIns]\nMyTool,ProdA=1\n"));
        ASSERT_TRUE(WriteFile(UlfPath(),
                              "[Install]\nOld,ProdB=1\n"
                              "[Uninstaller_Files,ProdA]\nC:\\d.dll=2\n"));
    }

    static constexpr char kImported[] =
        "[Install]\nOld,ProdB=1\nTwo=2\nShared1=1\nMine,ProdA=1\n\n"
        "[Uninstaller_Files,ProdA]\nC:\\d.dll=2\nC:\\u.exe=1\n\n"
        "[DriverList_Special,OEM_HostCD]\nPrinter A=1\n\n"
        "[DriverList_Special,HostX_HostCD]\nPrinter B=1\n\n"
        "[network_FILES]\nC:\\net.dll=1\n\n"
        "[Shared1]\nSub=1\n\n"
        "[Tools,ProdA]\nMyTool,ProdA=1\n\n"
        "[Shared1_Special]\nShared=1\nInstalledBy=ProdA\n\n"
        "[Sub_Special]\nShared=1\nInstalledBy=ProdA\n\n";
};

TEST_F(OldLogImportTest, ImportIsSavedAndThenTheOldLogsGo) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.Load(true, true));
    EXPECT_EQ(Dump(log), kImported);
    EXPECT_EQ(ReadFile(UlfPath()), ulogtest::Crlf(kImported));
    EXPECT_FALSE(OldKeyExists());
    EXPECT_FALSE(Exists(OldLogPath()));
}

TEST_F(OldLogImportTest, OldLogsStayWhenTheSaveFails) {
    ASSERT_TRUE(WriteFile(UsrPath(), "[Install]\nUsr,ProdA=1\n"));
    // Makes writing the current log fail. Load still returns true and the model holds the imported
    // entries, but the old sources must survive, because nothing on disk has replaced them yet.
    platform::InjectFileError(UlfPath(), platform::FileAccess::kWrite, 5);
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    EXPECT_TRUE(log.Load(true, true));
    EXPECT_TRUE(log.IsComponentLogged("Usr", true));
    EXPECT_TRUE(OldKeyExists());
    EXPECT_TRUE(Exists(OldLogPath()));
    EXPECT_TRUE(Exists(UsrPath()));

    // The next load that saves converts them again and then removes them.
    ASSERT_TRUE(log.Load(true, true));
    EXPECT_FALSE(OldKeyExists());
    EXPECT_FALSE(Exists(OldLogPath()));
    EXPECT_FALSE(Exists(UsrPath()));
}

TEST_F(OldLogImportTest, ConvertingWithoutSavingRemovesNothing) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.Load(true, false));
    EXPECT_EQ(Dump(log), kImported);
    EXPECT_TRUE(OldKeyExists());
    EXPECT_TRUE(Exists(OldLogPath()));

    ASSERT_TRUE(log.Load(false, false));
    // The same object loads again without converting and shows just what is on disk. So Load
    // replaces the model instead of adding to it, and the earlier conversion did not touch the
    // file.
    EXPECT_EQ(Dump(log), "[Install]\nOld,ProdB=1\n\n[Uninstaller_Files,ProdA]\nC:\\d.dll=2\n\n");
}

}  // namespace
