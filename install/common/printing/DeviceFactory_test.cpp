/*
 * Checks which copy actions the factory makes from a small device INF and which target paths they
 * get. The fixture writes a package and a product key, and each test supplies its own INF text or
 * model where it needs one. The staging tests call Make first, because that gives the factory its
 * INF, and then call addCopyFiles or makeFileAction directly to look at the actions. The expected
 * files come from the INF's amd64 sections, so these tests assume a 64-bit build.
 */
#include "printing/DeviceFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/FileAction.h"
#include "core/SystemPath.h"
#include "printing/DeviceComponent.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

using ::testing::ElementsAre;

constexpr char kInfPath[] = "C:\\Pkg\\Devices\\vntdev.inf";
// The INF lies in this folder, so the disk paths in its SourceDisksNames sections count from here:
// disk 1 leads to Drivers\English\x64 below it, disk 2 to the folder itself.
constexpr char kPackage[] = "C:\\Pkg\\Devices";

// A device INF whose files lie below a language folder of the package.
const char kDeviceInf[] =
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "Class=Printer\r\n"
    "[Manufacturer]\r\n"
    "%VNT%=Vantrel,NTamd64\r\n"
    "[Vantrel.NTamd64]\r\n"
    "\"Vantrel D1\" = DEV, USBPRINT\\VantrelD1    ; the device\r\n"
    "[DEV]\r\n"
    "CopyFiles=@vntdev.ppd\r\n"
    "[DEV.NTamd64]\r\n"
    "CopyFiles=@vntdev.ppd   ; PPD\r\n"
    "CopyFiles=DEV_FILES\r\n"
    "PrintProcessor=\"VntProc,vntproc.dll\"\r\n"
    "[DEV_FILES]\r\n"
    "vntdev.dll\r\n"
    "vntres.dll,vntres64.dll\r\n"
    "vnt32.dll\r\n"
    "[SourceDisksNames.amd64]\r\n"
    "1=%DISK%,,,\\Drivers\\%LANG_PATH%\\x64\r\n"
    "2=%DISK%\r\n"
    "[SourceDisksFiles.amd64]\r\n"
    "vntdev.dll=1\r\n"
    "vntres64.dll=1\r\n"
    "vntdev.ppd=2\r\n"
    "[SourceDisksNames.x86]\r\n"
    "3=%DISK%\r\n"
    "[SourceDisksFiles.x86]\r\n"
    "vnt32.dll=3\r\n"
    "[Strings]\r\n"
    "VNT=Vantrel\r\n"
    "DISK=\"Vantrel Device Disk\"\r\n"
    "LANG_PATH=English\r\n";

class DeviceFactoryTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        UseProductIni("[GENERAL]\r\nProductKey=Vantrel\r\n");
        // Each file's content is its own path in the package, so reading a staged copy tells which
        // source it came from.
        for (const char* file :
             {"Drivers\\English\\x64\\vntdev.dll", "Drivers\\English\\x64\\vntres64.dll",
              "vntdev.ppd", "vnt32.dll"}) {
            ASSERT_TRUE(WriteFile(std::string(kPackage) + "\\" + file, file));
        }
    }
    // Writes to the same path each time, so a later text replaces the earlier one. The test must
    // hold the returned model as long as the factory stages files, since the factory keeps only a
    // plain pointer to it.
    std::unique_ptr<InfFile> UseInf(const std::string& text) {
        EXPECT_TRUE(WriteFile(kInfPath, text));
        return std::make_unique<InfFile>(kInfPath);
    }
    // Has no trailing backslash, unlike GetDriverDir, so that tests can append a folder or a file
    // name to it.
    static std::string DriverDir() { return SystemPath(14).GetDir() + "\\Vantrel\\Drivers"; }
    // The destinations of the set's copies.
    static std::vector<std::string> Destinations(const ActionSet& set) {
        std::vector<std::string> destinations;
        for (int i = 0; i < set.GetCount(); ++i) {
            const auto* file = dynamic_cast<const FileAction*>(set.GetAt(i));
            // The question mark makes an action of another type show up as a mismatch in the list
            // instead of a null dereference.
            destinations.push_back(file == nullptr ? "?" : std::string(file->GetFileName()));
        }
        return destinations;
    }
};

TEST_F(DeviceFactoryTest, TheDriverFolderIsBelowProgramFilesAndTheProductKey) {
    EXPECT_EQ(DeviceFactory().GetDriverDir(), DriverDir() + "\\");
    // The product key is read in the constructor, so only a factory made after this change sees
    // the missing key.
    UseProductIni("[GENERAL]\r\n");
    EXPECT_EQ(DeviceFactory().GetDriverDir(), SystemPath(14).GetDir() + "\\Drivers\\");
}

TEST_F(DeviceFactoryTest, StagesTheFilesBelowTheDiskPathWithTheUsersLanguageFolder) {
    // In the second case 0x0807 has no section of its own, and its low byte 07 leads to
    // Strings.0007. In the third neither numbered section exists, so English is replaced by itself
    // and only the upper case shows that the path was processed.
    const struct {
        const char* name;
        uint32_t userLanguage;
        const char* strings;
        const char* diskFolder;
    } cases[] = {
        {"the user's language section names its folder", 0x0407,
         "[Strings.0407]\r\nLANG_PATH=Deutsch\r\n", "\\DRIVERS\\DEUTSCH\\X64"},
        {"the primary language's section", 0x0807, "[Strings.0007]\r\nLANG_PATH=Deutsch\r\n",
         "\\DRIVERS\\DEUTSCH\\X64"},
        {"[Strings] serves when the user's language has none", 0x0407, "",
         "\\DRIVERS\\ENGLISH\\X64"},
    };
    for (const auto& c : cases) {
        // The language must be set before the actions are made, because makeCopyAction works out
        // the target path at that time.
        ChangeProfile(
            [&](platform::MachineProfile& profile) { profile.languageId = c.userLanguage; });
        std::unique_ptr<InfFile> inf = UseInf(std::string(kDeviceInf) + c.strings);
        DeviceFactory factory;
        std::unique_ptr<DeviceComponent> component =
            factory.Make("Vantrel D1", inf.get(), "USBPRINT\\VantrelD1", false);
        ASSERT_NE(component, nullptr);
        ActionSet set;
        // Make has put its own actions into the component, so the test fills a second set to
        // inspect. The section lists four files, but vnt32.dll has no entry in the amd64 files
        // section and gets no action, which leaves three.
        factory.addCopyFiles(set, "DEV.NTamd64");
        // A file found on a disk without a path goes into the driver folder itself; a renamed
        // file keeps its source name, under which Windows finds it on this media.
        EXPECT_THAT(Destinations(set), ElementsAre(DriverDir() + "\\vntdev.ppd",
                                                   DriverDir() + c.diskFolder + "\\vntdev.dll",
                                                   DriverDir() + c.diskFolder + "\\vntres64.dll"))
            << c.name;
        ASSERT_EQ(set.GetCount(), 3);
        // Index 1 is vntdev.dll. Its source stays in the English folder even when the target is
        // the German one: the language switch changes only the destination.
        ASSERT_TRUE(set.GetAt(1)->Perform()) << c.name;
        EXPECT_EQ(ReadFile(DriverDir() + c.diskFolder + "\\vntdev.dll"),
                  "Drivers\\English\\x64\\vntdev.dll");
        EXPECT_FALSE(set.GetAt(1)->GetLogFlag());
    }
}

TEST_F(DeviceFactoryTest, WithoutStringsSectionsTheDiskPathStaysAsWritten) {
    std::string inf = kDeviceInf;
    // Strings is the last section, so cutting there leaves the rest of the INF whole. The
    // placeholder, 11 characters long, is then written out as English because nothing could
    // resolve it any more.
    inf = inf.substr(0, inf.find("[Strings]"));
    inf.replace(inf.find("%LANG_PATH%"), 11, "English");
    ASSERT_TRUE(WriteFile(kInfPath, inf));
    InfFile model(kInfPath);
    DeviceFactory factory;
    ASSERT_NE(factory.Make("Vantrel D1", &model, "USBPRINT\\VantrelD1", false), nullptr);
    ActionSet set;
    // A section that the INF does not have yields no entries, and the set stays empty.
    factory.addCopyFiles(set, "DEV_FILES_LIST_IS_NOT_AN_INSTALL_SECTION");
    EXPECT_EQ(set.GetCount(), 0);
    factory.addCopyFiles(set, "DEV.NTamd64");
    ASSERT_EQ(set.GetCount(), 3);
    // The mixed case shows that no strings section was used, since using one would have
    // upper-cased the disk path.
    EXPECT_EQ(Destinations(set)[1], DriverDir() + "\\Drivers\\English\\x64\\vntdev.dll");
}

TEST_F(DeviceFactoryTest, TheX86SectionsAreNeverRead) {
    std::unique_ptr<InfFile> inf = UseInf(kDeviceInf);
    DeviceFactory factory;
    ASSERT_NE(factory.Make("Vantrel D1", inf.get(), "USBPRINT\\VantrelD1", false), nullptr);
    // Make has already logged the same failure for vnt32.dll, which DEV_FILES lists, so the log is
    // emptied to count one attempt only.
    ClearLog();
    // The file exists in the package and only the x86 sections name it, so the null result comes
    // from the choice of platform, not from an absent file.
    std::unique_ptr<Action> action =
        factory.makeFileAction("", CopyListEntry{"vnt32.dll", "vnt32.dll", "", 0});
    EXPECT_EQ(action, nullptr);
    EXPECT_THAT(LogLines(),
                ElementsAre("getFileSource: Driver file not found: vnt32.dll",
                            "PreTransfer::makeFileAction: Unable to determine destination for "
                            "file: vnt32.dll"));
}

TEST_F(DeviceFactoryTest, ARenamedFileIsLookedForAndStagedUnderItsSourceName) {
    std::unique_ptr<InfFile> inf = UseInf(kDeviceInf);
    DeviceFactory factory;
    ASSERT_NE(factory.Make("Vantrel D1", inf.get(), "USBPRINT\\VantrelD1", false), nullptr);
    std::unique_ptr<Action> action =
        factory.makeFileAction("DEV_FILES", CopyListEntry{"vntres.dll", "vntres64.dll", "", 0});
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->Perform());
    EXPECT_EQ(ReadFile(DriverDir() + "\\DRIVERS\\ENGLISH\\X64\\vntres64.dll"),
              "Drivers\\English\\x64\\vntres64.dll");
}

TEST_F(DeviceFactoryTest, AUsersLanguageFolderThatClimbsIsNotUsed) {
    ChangeProfile([](platform::MachineProfile& profile) { profile.languageId = 0x0407; });
    std::unique_ptr<InfFile> inf =
        UseInf(std::string(kDeviceInf) + "[Strings.0407]\r\nLANG_PATH=..\\..\\..\\Windows\r\n");
    DeviceFactory factory;
    ASSERT_NE(factory.Make("Vantrel D1", inf.get(), "USBPRINT\\VantrelD1", false), nullptr);
    ActionSet set;
    factory.addCopyFiles(set, "DEV.NTamd64");
    // Strings.0407 is still the section that decides, and the search does not go on to Strings.
    // ENGLISH is the disk path's own folder, upper-cased but not replaced.
    EXPECT_THAT(Destinations(set),
                ElementsAre(DriverDir() + "\\vntdev.ppd",
                            DriverDir() + "\\DRIVERS\\ENGLISH\\X64\\vntdev.dll",
                            DriverDir() + "\\DRIVERS\\ENGLISH\\X64\\vntres64.dll"));
}

TEST_F(DeviceFactoryTest, ComponentsWithoutAnInfOrAModel) {
    DeviceFactory factory;
    // An empty file name takes the same early return in Make as a null pointer.
    InfFile none("");
    EXPECT_NE(factory.Make("Vantrel D1", &none, "USBPRINT\\VantrelD1", false), nullptr);
    EXPECT_NE(factory.Make("Vantrel D1", nullptr, "USBPRINT\\VantrelD1", true), nullptr);
    std::unique_ptr<InfFile> inf = UseInf(kDeviceInf);
    // The INF's models do not list this hardware id, yet Make returns a component rather than
    // null.
    EXPECT_NE(factory.Make("Vantrel D9", inf.get(), "USBPRINT\\VantrelD9", false), nullptr);
    std::unique_ptr<DeviceComponent> existing = factory.MakeExisting("Vantrel D1 PS", true);
    ASSERT_NE(existing, nullptr);
    EXPECT_TRUE(existing->IsSwitched());
}

TEST_F(DeviceFactoryTest, WithoutADriverFolderFilesGoToThePrinterDriverFolder) {
    std::unique_ptr<InfFile> inf = UseInf(kDeviceInf);
    DeviceFactory factory;
    // Must come before the actions are made, because each one gets its full target path when it is
    // created.
    factory.SetDriverDir("");
    ASSERT_NE(factory.Make("Vantrel D1", inf.get(), "USBPRINT\\VantrelD1", false), nullptr);
    ActionSet set;
    // The section name is used as given, without a platform suffix, so only the single CopyFiles
    // line of DEV counts. Its file comes from disk 2, which has no path, and lands directly in the
    // folder.
    factory.addCopyFiles(set, "DEV");
    EXPECT_THAT(Destinations(set), ElementsAre(SystemPath(11).GetDir() + "\\vntdev.ppd"));
}

}  // namespace
