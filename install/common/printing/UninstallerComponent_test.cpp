/*
 * Runs the uninstaller component against a simulated machine and checks the registry actions, the
 * uninstall log, the started processes and the pending deletions it leaves. The fixture builds the
 * component from CIF text and supplies Product.ini, logged components and files that are in use.
 * Install tests look at the install set, in which the Add/Remove Programs entry appears as
 * appended registry actions. Uninstall tests first log "Uninstaller", then vary what else is
 * logged, marked or in use, since that decides between staying, plain removal, the batch file and
 * deletion at the next start. The batch text is also compared line by line without running it.
 */
#include "printing/UninstallerComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "actions/RegistryAction.h"
#include "core/RebootFlag.h"
#include "core/SystemPath.h"
#include "platform/FileInUse.h"
#include "platform/Machine.h"
#include "platform/Process.h"
#include "platform/Reboot.h"
#include "printing/PrintKiller.h"
#include "printing/testsupport/ComponentTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Ends in the product key that UseArp writes to Product.ini; the two must agree or the key check
// in RegistryLines fails.
constexpr char kArpKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel";
constexpr char kUninstallerDir[] = "C:\\Program Files\\Vantrel Uninstall";

class UninstallerComponentTest : public componenttest::ComponentTest {
  protected:
    void UseArp(const std::string& arp) {
        UseProductIni(std::string("[GENERAL]\nProductKey=") + componenttest::kProductKey +
                      "\n[ARP_INFORMATION]\n" + arp);
    }
    std::unique_ptr<GenericComponent> MakeUninstaller(const std::string& actions) {
        return Make("[Uninstaller]\n[Uninstaller_Actions]\n" + actions, "Uninstaller");
    }
    // Name and data of the registry actions of the set, in order.
    static std::vector<std::string> RegistryLines(ActionSet& set) {
        std::vector<std::string> lines;
        for (int i = 0; i < set.GetCount(); ++i) {
            if (const auto* registry = dynamic_cast<RegistryAction*>(set.GetAt(i))) {
                // The key is checked for each registry action found, so one that strays to another
                // key fails the test even though the returned lines do not show the key.
                EXPECT_EQ(registry->GetKey(), kArpKey);
                lines.push_back(registry->GetValueName() + "=" + registry->GetData());
            }
        }
        return lines;
    }
    // A file of the uninstaller folder, held as a running program, in the zombie list.
    static std::string InUseZombie(const std::string& name) {
        const std::string path = std::string(kUninstallerDir) + "\\" + name;
        EXPECT_TRUE(WriteFile(path, "x"));
        EXPECT_TRUE(platform::MarkFileInUse(path, platform::kUseLoadedImage));
        // With deferred removal on, removing a file in use reports success and puts the file in
        // the zombie list, which is the state Uninstall later acts on.
        FileOp::SetDeferredRemoval(true);
        EXPECT_TRUE(FileOp::RemoveFile(PathObject(path), 0));
        EXPECT_TRUE(FileOp::IsZombie(PathObject(path)));
        return path;
    }
    static void AddComponents(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            GetUninstallLog().AddComponent(name, "Install", false);
        }
    }
    static std::vector<std::string> Items(int kind, const CStdStr& component) {
        CStdStringList list(CStdStringList::kNoDuplicates);
        GetUninstallLog().GetItems(kind, component, list);
        return std::vector<std::string>(list.begin(), list.end());
    }
    static std::vector<std::string> BatchStarts() {
        std::vector<std::string> lines;
        // Covers each process start the platform recorded, not just batch files, so an empty
        // result also rules out other launches.
        for (const platform::ProcessRecord& record : platform::GetProcessRecords()) {
            lines.push_back(record.commandLine);
        }
        return lines;
    }
};

TEST_F(UninstallerComponentTest, InstallWritesTheAddRemoveProgramsEntryAndLogsIt) {
    UseArp("DisplayName=Vantrel Printing\nPublisher= Vantrel \nHelpLink=\nDisplayIcon=C:\\v.ico\n");
    auto uninstaller = MakeUninstaller(
        "File,CREATEDIR,C:\\Program Files\\Vantrel Uninstall\\\n"
        "File,COPY,C:\\Pkg\\Uninstall.exe,C:\\Program Files\\Vantrel Uninstall\\Uninstall.exe\n");
    ASSERT_NE(uninstaller, nullptr);
    // Install does nothing while the log lists no component under "Install", so one has to be
    // there first.
    GetUninstallLog().AddComponent("Tool", "Install", false);
    GetUninstallLog().SetCurrentGroup("Install");
    uninstaller->PreInstall();
    EXPECT_TRUE(uninstaller->Install());

    const std::string exe = std::string(kUninstallerDir) + "\\Uninstall.exe";
    // The two computed values lead, and the Product.ini values follow in order of their names.
    // HelpLink is empty and gets no action, the blanks around Vantrel are gone, and DisplayIcon
    // appears twice because the value from Product.ini is added after the computed one.
    EXPECT_THAT(
        RegistryLines(uninstaller->GetInstallSet()),
        ElementsAre("UninstallString=\"" + exe + "\"", "DisplayIcon=" + exe,
                    "DisplayIcon=C:\\v.ico", "DisplayName=Vantrel Printing", "Publisher=Vantrel"));
    // The entry has to reach the uninstall log under this component's name, or a later uninstall
    // would not know to remove it. Only two of the values are looked for.
    EXPECT_THAT(Items(kItemRegValue, "Uninstaller"),
                ::testing::IsSupersetOf({std::string("HKLM,") + kArpKey + ",UninstallString",
                                         std::string("HKLM,") + kArpKey + ",DisplayName"}));
}

TEST_F(UninstallerComponentTest, InstallDoesNothingWhenNoComponentIsLogged) {
    UseArp("DisplayName=Vantrel Printing\n");
    auto uninstaller = MakeUninstaller("File,COPY,C:\\Pkg\\Uninstall.exe,C:\\U\\Uninstall.exe\n");
    ASSERT_NE(uninstaller, nullptr);
    EXPECT_TRUE(uninstaller->Install());
    // The one action is the File line itself, so no registry action was appended; the status shows
    // that the set was not run either.
    EXPECT_EQ(uninstaller->GetInstallSet().GetCount(), 1);
    EXPECT_EQ(uninstaller->GetInstallSet().GetStatus(), ActionSet::kStatusNeverRun);
}

TEST_F(UninstallerComponentTest, AMissingPieceOfTheEntryWritesNoEntry) {
    // Each case lacks one thing: the ARP section, the display name, the product key, and last a
    // usable program path. The last case has two File actions, one that copies a program into a
    // folder and one whose destination is only ".exe", and neither counts.
    const struct {
        const char* productIni;
        const char* actions;
        const char* logged;
    } cases[] = {
        {"[GENERAL]\nProductKey=Vantrel\n", "File,COPY,a,C:\\U\\Uninstall.exe\n",
         "UninstallerComponent::addToRemovePrograms: Could not get info from Product.ini!"},
        {"[GENERAL]\nProductKey=Vantrel\n[ARP_INFORMATION]\nPublisher=V\n",
         "File,COPY,a,C:\\U\\Uninstall.exe\n",
         "UninstallerComponent::addToRemovePrograms: no display name found!"},
        {"[ARP_INFORMATION]\nDisplayName=V\n", "File,COPY,a,C:\\U\\Uninstall.exe\n",
         "UninstallerComponent::addToRemovePrograms: Could not get product key from Product.ini!"},
        {"[GENERAL]\nProductKey=Vantrel\n[ARP_INFORMATION]\nDisplayName=V\n",
         "File,COPY,C:\\Src\\x.exe,C:\\U\\\nFile,COPY,a,.exe\n",
         "UninstallerComponent::addToAddRemovePrograms: no uninstaller EXE found!"},
    };
    for (const auto& c : cases) {
        // Without this, a message left by an earlier case could satisfy the check of a later one.
        ClearLog();
        UseProductIni(c.productIni);
        auto uninstaller = MakeUninstaller(c.actions);
        ASSERT_NE(uninstaller, nullptr) << c.logged;
        // The count is taken per case because the number of File actions differs: one in the first
        // three, two in the last.
        const int before = uninstaller->GetInstallSet().GetCount();
        // The factory returns the base type, which does not offer addToRemovePrograms, hence the
        // cast.
        static_cast<UninstallerComponent*>(uninstaller.get())->addToRemovePrograms();
        EXPECT_EQ(uninstaller->GetInstallSet().GetCount(), before) << c.logged;
        EXPECT_TRUE(Logged(c.logged)) << c.logged;
    }
}

TEST_F(UninstallerComponentTest, FindExeTakesTheFirstFileActionNamingAProgram) {
    // The walk passes over Reboot, which is no File action, then a.exe, whose destination is only
    // a folder, then b.dll. It stops at c.exe, so d.exe must not replace the result.
    auto uninstaller = MakeUninstaller(
        "Reboot\n"
        "File,COPY,C:\\Src\\a.exe,C:\\U\\\n"
        "File,COPY,C:\\Src\\b.dll,C:\\U\\b.dll\n"
        "File,COPY,C:\\Src\\c.exe,C:\\U\\c.exe\n"
        "File,COPY,C:\\Src\\d.exe,C:\\U\\d.exe\n");
    ASSERT_NE(uninstaller, nullptr);
    FindExeOperator findExe;
    uninstaller->GetInstallSet().Apply(findExe);
    EXPECT_EQ(findExe.GetPath(), "C:\\U\\c.exe");
}

TEST_F(UninstallerComponentTest, TheUninstallerStaysWhileOtherComponentsRemain) {
    auto uninstaller = MakeUninstaller("");
    ASSERT_NE(uninstaller, nullptr);
    AddComponents({"Uninstaller", "Tool"});
    EXPECT_TRUE(uninstaller->Uninstall());
    // Both names are still logged, which shows that Uninstall returned before the base class could
    // remove the uninstaller.
    EXPECT_THAT(SubComponents("Install"), ElementsAre("Tool", "Uninstaller"));
}

TEST_F(UninstallerComponentTest, TheUninstallerStaysForAMarkedDriverOrAScanner) {
    for (int which = 0; which < 2; ++which) {
        if (which == 0) {
            PrintKiller::MarkDriverForUninstall("Vantrel Laser");
        } else {
            // Clears the driver mark of the first round, so that the scanner hook alone keeps the
            // uninstaller in the second.
            PrintKiller::ResetForTests();
            RemovalHooks::Hooks hooks;
            hooks.scannerPresent = [] { return true; };
            RemovalHooks::Set(hooks);
        }
        auto uninstaller = MakeUninstaller("");
        ASSERT_NE(uninstaller, nullptr);
        AddComponents({"Uninstaller"});
        EXPECT_TRUE(uninstaller->Uninstall());
        EXPECT_THAT(SubComponents("Install"), ElementsAre("Uninstaller")) << which;
    }
}

TEST_F(UninstallerComponentTest, TheLastUninstallEmptiesTheLog) {
    auto uninstaller = MakeUninstaller("");
    ASSERT_NE(uninstaller, nullptr);
    AddComponents({"Uninstaller"});
    EXPECT_TRUE(uninstaller->Uninstall());
    EXPECT_THAT(SubComponents("Install"), IsEmpty());
    EXPECT_FALSE(GetUninstallLog().HasComponents());
    // Nothing was in use, so the zombie list stayed empty and no batch file was called for.
    EXPECT_THAT(BatchStarts(), IsEmpty());
}

TEST_F(UninstallerComponentTest, LockedUninstallerFilesGoToABoundedBatchFile) {
    auto uninstaller = MakeUninstaller("");
    ASSERT_NE(uninstaller, nullptr);
    AddComponents({"Uninstaller"});
    const std::string exe = InUseZombie("Uninstall.exe");
    // Written in a different case from the name in the component's list, to show that the
    // comparison ignores case. If it did not, this file would count as foreign and no batch would
    // start.
    const std::string dll = InUseZombie("engine.DLL");

    EXPECT_TRUE(uninstaller->Uninstall());
    EXPECT_TRUE(
        Logged("! Reboot Required: Must reboot to fully remove uninstaller files. Inside "
               "UninstallerComponent::deleteWithBatchFile."));
    const std::vector<std::string> starts = BatchStarts();
    ASSERT_EQ(starts.size(), 1u);
    const std::string& line = starts[0];
    const std::string temp = SystemPath(22).GetDir();
    // Only the start of the line is compared, since the rest of the batch name is chosen at run
    // time.
    EXPECT_EQ(
        line.rfind("\"" + SystemPath(19).GetDir() + "\\cmd.exe\" /C \"\"" + temp + "\\vnt", 0), 0u)
        << line;
    // Cuts the path out from between the doubled quotes. With the first pair at index 30 and a
    // path of 15 characters the line is 49 long, and 49 - 30 - 4 gives 15 again.
    const std::string batch =
        line.substr(line.find("\"\"") + 2, line.size() - line.find("\"\"") - 4);
    EXPECT_EQ(batch.substr(batch.size() - 4), ".bat");
    // The batch file ran to its end, which deletes it; the files stay in use.
    EXPECT_FALSE(std::filesystem::exists(HostPath(batch))) << batch;
    EXPECT_EQ(platform::GetProcessRecords()[0].showWindow, platform::kSwHide);

    // Whatever the batch file cannot delete goes at the next start of Windows.
    EXPECT_TRUE(FileOp::GetZombieList().empty());
    EXPECT_TRUE(RebootFlag::IsRaised());
    std::vector<std::string> pending;
    for (const platform::PendingFileRename& rename : platform::GetPendingFileRenames()) {
        pending.push_back(rename.source);
    }
    // Both files are scheduled although a batch was started for them; the order of the entries
    // does not matter.
    EXPECT_THAT(pending, ::testing::UnorderedElementsAre(exe, dll));
}

TEST_F(UninstallerComponentTest, ABatchFileThatCannotStartIsDeleted) {
    auto uninstaller = MakeUninstaller("");
    ASSERT_NE(uninstaller, nullptr);
    AddComponents({"Uninstaller"});
    const std::string exe = InUseZombie("Uninstall.exe");
    platform::ProgramBehaviour refuse;
    // The start of the interpreter is made to fail with this code, which must turn up again in the
    // log line below.
    refuse.startError = 8;
    ASSERT_TRUE(platform::SetProgramBehaviour("cmd.exe", refuse));

    EXPECT_TRUE(uninstaller->Uninstall());
    EXPECT_TRUE(
        Logged("UninstallerComponent::deleteWithBatchFile: CreateProcess failed with code 8"));
    std::vector<std::string> batches;
    // Searches the whole temporary folder, because the name of the batch file is not known here.
    for (const auto& entry :
         std::filesystem::directory_iterator(HostPath(SystemPath(22).GetDir()))) {
        if (entry.path().extension() == ".bat") {
            batches.push_back(entry.path().string());
        }
    }
    EXPECT_THAT(batches, IsEmpty());
    // The fallback must not depend on the batch: the files are still handed on for the next start
    // and the reboot flag is raised.
    EXPECT_TRUE(FileOp::GetZombieList().empty());
    EXPECT_TRUE(RebootFlag::IsRaised());
}

TEST_F(UninstallerComponentTest, OtherZombiesOrAPendingRebootWriteNoBatchFile) {
    for (int which = 0; which < 2; ++which) {
        // Drops the zombies of the previous round; otherwise Other.dll could still rule out the
        // batch in the second round and hide whether the reboot flag does so.
        FileOp::ResetForTests();
        auto uninstaller = MakeUninstaller("");
        ASSERT_NE(uninstaller, nullptr);
        AddComponents({"Uninstaller"});
        const std::string exe = InUseZombie("Uninstall.exe");
        if (which == 0) {
            InUseZombie("Other.dll");
        } else {
            // Raised before Uninstall is called, since only a reboot already due at that point
            // prevents the batch file.
            RebootFlag::Raise();
        }
        EXPECT_TRUE(uninstaller->Uninstall());
        EXPECT_THAT(BatchStarts(), IsEmpty()) << which;
        EXPECT_TRUE(FileOp::GetZombieList().empty()) << which;
    }
}

TEST_F(UninstallerComponentTest, TheBatchTextTriesEachFileABoundedNumberOfTimes) {
    // An entry with a directory and no name is what MakeBatchText takes for a folder.
    PathObject folder;
    folder.SetDir("C:\\Program Files\\V");
    // The folder sits between the two files to show that it gets a single rmdir line and uses up
    // no label number: the files are numbered 0 and 1. The folder named 100% checks the doubling
    // of the percent sign.
    const std::string text = UninstallerComponent::MakeBatchText(
        {PathObject("C:\\U\\Uninstall.exe"), folder, PathObject("C:\\U\\100%\\Engine.dll")},
        "C:\\Temp\\vnt1.bat");
    std::string expected;
    // Builds the expected block of one file, with a pause before each attempt except the first.
    auto attempts = [&](int n, const std::string& path) {
        expected += ":Repeat" + std::to_string(n) + "\n";
        for (int i = 0; i < UninstallerComponent::kBatchAttempts; ++i) {
            if (i > 0) {
                expected += "ping -n 3 127.0.0.1 > nul\n";
            }
            expected += "del \"" + path + "\"\n";
            expected += "if not exist \"" + path + "\" goto Done" + std::to_string(n) + "\n";
        }
        expected += ":Done" + std::to_string(n) + "\n";
    };
    attempts(0, "C:\\U\\Uninstall.exe");
    expected += "rmdir \"C:\\Program Files\\V\"\n";
    attempts(1, "C:\\U\\100%%\\Engine.dll");
    expected += "del \"C:\\Temp\\vnt1.bat\"\n";
    EXPECT_EQ(text, expected);
}

}  // namespace
