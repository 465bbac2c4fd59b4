// The example package of the repository (examples/), read by the readers the engine uses: the
// package is copied to C:\Package of a test machine (64-bit XP) and its working directory is
// C:\Package\install\x64, as the demo runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigFolder.h"
#include "core/InfFile.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/testsupport/LogTestSupport.h"
#include "engine/Engine.h"
#include "engine/EngineApi.h"
#include "engine/InstallMap.h"
#include "printing/CustomFactory.h"
#include "printing/DriverInfCatalog.h"
#include "printing/GenericComponent.h"
#include "script/CifFile.h"
#include "script/DriversIni.h"
#include "script/ProductIni.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kPackage[] = "C:\\Package";
constexpr char kWorkingDir[] = "C:\\Package\\install\\x64";
constexpr char kConfig[] = "C:\\Package\\install\\Config";
constexpr char kDriverFolder[] = "C:\\Package\\drivers\\print\\x64";
constexpr char kModel[] = "Example Laser 100";

// Each test works on its own copy of the example package, so the files are checked as they are
// delivered and a test cannot change the originals.
class ExamplesPackageTest : public logtest::LogTest {
  protected:
    void SetUp() override {
        LogTest::SetUp();
        UseWindows(machinetest::kXPx64);
        std::error_code error;
        // The overload with an error_code does not throw, so a missing or unreadable example
        // folder becomes a normal test failure with the system's message. HostPath turns the
        // machine's path into the real one on the host.
        std::filesystem::copy(VANTREL_EXAMPLES_DIR, HostPath(kPackage),
                              std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        // The configuration folder and the package root are worked out from the working directory,
        // so this must be set before a test asks for either.
        SystemPath::SetWorkingDir(kWorkingDir);
    }
    static std::string Config(const std::string& name) {
        return std::string(kConfig) + "\\" + name;
    }
    // The component file, read and initialised as the component factory reads it.
    static std::unique_ptr<CifFile> LoadCif(const std::string& name) {
        // The order matters: the file is read first, and Initialize then works on the sections
        // that were read.
        auto cif = std::make_unique<CifFile>(true);
        cif->SetFileName(Config(name));
        EXPECT_TRUE(cif->Read(cif->GetFileName()));
        EXPECT_TRUE(cif->Initialize(nullptr));
        return cif;
    }
    // Gives the entries as "name=value" in file order. A null section gives an empty list, so a
    // section that is missing shows up as a failed comparison rather than a crash.
    static std::vector<std::string> Keys(IniSection* section) {
        std::vector<std::string> keys;
        CStdStr name;
        CStdStr value;
        // First puts the section's cursor at the start and decides whether there is anything to
        // read. After that the loop ends when GetCurrentValue finds no entry at the cursor. The
        // cursor belongs to the section, so two such loops on one section must not be nested.
        for (bool more = section != nullptr && section->First();
             more && section->GetCurrentValue(name, value); section->Next()) {
            keys.push_back(name + "=" + value);
        }
        return keys;
    }
};

TEST_F(ExamplesPackageTest, TheConfigurationFolderIsBesideTheWorkingDirectory) {
    // From install\x64 the folder is found one level up, as install\Config; the package root below
    // is two levels up.
    EXPECT_EQ(GetConfigFolder().GetDir(), kConfig);
    EXPECT_EQ(SystemPath(0).GetDir(), kPackage);
}

TEST_F(ExamplesPackageTest, ProductIniDescribesTheProduct) {
    ASSERT_TRUE(ProductIni::Read(Config("product.ini")));
    CStdStr value;
    ASSERT_TRUE(ProductIni::GetProductKey(value));
    EXPECT_EQ(value, "Example Printer Software");
    ASSERT_TRUE(ProductIni::GetDriverDir(value));
    EXPECT_EQ(value, "drivers\\print\\x64");
    ASSERT_TRUE(ProductIni::GetUninstCIF(value));
    EXPECT_EQ(value, "Uninstall.cif");
    EXPECT_TRUE(ProductIni::IsOSSupported());
    ASSERT_TRUE(ProductIni::GetBusyProgramList("PrintApps", value));
    EXPECT_EQ(value, "notepad.exe, winword.exe");
    // The display name of the Add/Remove Programs entry is a message of the language.
    LoadLanguage("en");
    // The entry's name depends on the language loaded just above, so the order of these two steps
    // must stay.
    NameValueMap arp;
    ASSERT_TRUE(ProductIni::GetArpInformation(arp));
    EXPECT_EQ(arp["DisplayName"], "Example Printer Software");
    EXPECT_EQ(arp["DisplayVersion"], "1.0.0");
}

TEST_F(ExamplesPackageTest, MessagesInTwoLanguages) {
    PathObject nls = GetConfigFolder();
    nls.AppendDir("nls");
    ASSERT_TRUE(NlsFile::InitializeFromFiles(nls, "en"));
    EXPECT_EQ(NlsFile::GetString("MSG_INVALID_OS"),
              "This component cannot be installed on this version of Windows.");
    EXPECT_EQ(NlsFile::GetString("INSTALL_DONE"), "Example Printer Software is installed.");
    // Counts the languages on offer in the folder, not those loaded: only English has been loaded
    // so far.
    EXPECT_EQ(NlsFile::GetAvailableLanguages().size(), 2u);
    // The German file is UTF-16LE, as translators deliver it.
    ASSERT_TRUE(NlsFile::InitializeFromFiles(nls, "de_DE"));
    // The package has no file for the regional code, so de_DE ends up at the plain language "de",
    // and GetLanguage gives the name that was really loaded.
    EXPECT_EQ(NlsFile::GetLanguage(), "de");
    // The text comes back as UTF-8 although the file is UTF-16LE: the two bytes c3 bc are the
    // letter u with two dots.
    EXPECT_EQ(NlsFile::GetString("Components.Drivers"),
              "Druckertreiber f\xc3\xbcr den Example Laser 100");
    EXPECT_EQ(NlsFile::GetString("INSTALL_DONE"), "Beispiel-Druckersoftware ist installiert.");
}

TEST_F(ExamplesPackageTest, TheInstallMapNamesAComponentFileForEachComponent) {
    InstallMap map(std::locale::classic());
    PathObject mapFile(Config("install.map"));
    ASSERT_TRUE(map.Read(mapFile, GetConfigFolder()));
    for (const char* component : {"Utility", "UNINSTALLER"}) {
        CifFile* cif = map.GetCif(component);
        ASSERT_NE(cif, nullptr) << component;
        // The map can give a CifFile object before its file is read, so a non-null pointer doesn't
        // prove that the file is there. This checks the disk.
        EXPECT_TRUE(std::filesystem::exists(HostPath(cif->GetFileName()))) << component;
    }
}

TEST_F(ExamplesPackageTest, TheUtilityComponentHasFilesRegistryValuesAndAShortcut) {
    std::unique_ptr<CifFile> cif = LoadCif("Utility.cif");
    std::vector<CStdStr> actions;
    ASSERT_TRUE(cif->GetActions("Utility", "_Actions", actions, true));
    std::vector<std::string> keywords;
    for (const CStdStr& action : actions) {
        // The keyword is the text before the first comma. A line without a comma is taken whole,
        // because find then gives npos.
        keywords.push_back(action.substr(0, action.find(',')));
    }
    EXPECT_THAT(keywords, ElementsAre("File", "File", "File", "File", "RegistryEntry",
                                      "RegistryEntry", "RegistryEntry", "Shortcut"));
    // The factory makes the component with one action per line; the copies find their sources.
    CustomFactory factory(nullptr);
    std::unique_ptr<GenericComponent> utility = factory.makeComponent("Utility", *cif);
    ASSERT_NE(utility, nullptr) << ::testing::PrintToString(LogLines());
    // One action for each line: four files, three registry values and one shortcut make eight. A
    // smaller number would mean that the factory had dropped a line.
    EXPECT_EQ(utility->GetInstallSet().GetCount(), 8);
    EXPECT_EQ(utility->GetSourceLocation(), "C:\\Package\\utility");

    std::unique_ptr<CifFile> uninstallCif = LoadCif("Uninstall.cif");
    // An uninstall looks up components in this one file, so it needs a section for Utility next to
    // the Uninstaller's own.
    EXPECT_NE(uninstallCif->GetCifSection("Utility"), nullptr);
    std::unique_ptr<GenericComponent> uninstaller =
        factory.makeComponent("Uninstaller", *uninstallCif);
    ASSERT_NE(uninstaller, nullptr);
    EXPECT_EQ(uninstaller->GetInstallSet().GetCount(), 2);
}

TEST_F(ExamplesPackageTest, DriversIniAndTheDriverInfDescribeOneModelWithTwoStreams) {
    ASSERT_TRUE(DriversIni::Initialize(Config("Drivers.ini"), nullptr));
    std::vector<CStdStr> models;
    DriversIni::GetModels(models, "");
    EXPECT_THAT(models, ElementsAre(kModel));
    CStdStr value;
    ASSERT_TRUE(DriversIni::GetDriverName(kModel, "PCL", value));
    EXPECT_EQ(value, "Example Laser 100 PCL");
    ASSERT_TRUE(DriversIni::GetDriverName(kModel, "PS", value));
    EXPECT_EQ(value, "Example Laser 100 PS");
    // The model has two streams, and this is the one taken when no stream is named. The loop below
    // therefore also asks with an empty stream and expects the same INF.
    EXPECT_EQ(DriversIni::GetDefaultStream(kModel), "PCL");
    for (const char* stream : {"", "PCL", "PS"}) {
        ASSERT_TRUE(DriversIni::GetInfName(kModel, stream, value)) << stream;
        EXPECT_EQ(value, "exlaser.inf") << stream;
    }
    EXPECT_EQ(DriversIni::GetValue(kModel, "NWLevel"), "2");

    const InfFile inf(std::string(kDriverFolder) + "\\exlaser.inf");
    EXPECT_EQ(inf.GetClass(), "Printer");
    EXPECT_EQ(inf.GetResolvedString("%Disk1%"), "Example Laser 100 Driver Disk");
    // Every file the driver copies lies beside its INF.
    for (const std::string& file : Keys(inf.GetSection("SourceDisksFiles.amd64"))) {
        // Keys gives "name=value", so the part before the equals sign is the file name. A file
        // listed in the INF but missing from the folder would make the driver installation fail on
        // a real machine.
        const std::string name = file.substr(0, file.find('='));
        EXPECT_TRUE(std::filesystem::exists(HostPath(std::string(kDriverFolder) + "\\" + name)))
            << name;
    }
    // Both driver names of the INF cut at their stream word name the one model.
    ModelRecordList records;
    DriverInfCatalog::ReadInf(PathObject(inf.GetFileName()), records);
    // "Example Laser 100 PCL" and "Example Laser 100 PS" lose their last word and both leave
    // "Example Laser 100". They are merged into one record, which collects the stream words as
    // "PCL,PS".
    ASSERT_EQ(records.GetRecords().size(), 1u);
    EXPECT_EQ(records.GetRecords()[0]->GetModelName(), kModel);
    EXPECT_EQ(records.GetRecords()[0]->GetValue("Streams"), "PCL,PS");
}

TEST_F(ExamplesPackageTest, TheScriptsSelectTheComponentTwoDriversAndAPrinterOnLpt1) {
    const std::string install = std::string(kWorkingDir) + "\\install.isf";
    const std::string uninstall = std::string(kWorkingDir) + "\\uninstall.isf";
    EXPECT_TRUE(ValidateScriptA(install.c_str()));
    EXPECT_TRUE(Engine::IsScriptValid(uninstall, true));
    // Reads the script independently of the engine, so the expected values come from the file
    // itself and not from what the engine made of it.
    const IniFile script(install, false);
    EXPECT_THAT(Keys(script.GetSection("Install")),
                ElementsAre("Language=en", "Utility=1", "Drivers=1"));
    EXPECT_THAT(Keys(script.GetSection("Drivers")),
                ElementsAre("ExampleLaser=1", "ExampleLaserPS=1"));
    EXPECT_EQ(script.GetValue("ExampleLaser", "Port"), "LPT1:");
    EXPECT_EQ(script.GetValue("ExampleLaser", "Model"), kModel);
    // The PostScript entry has no printer keys: it installs its driver alone.
    EXPECT_EQ(script.GetValue("ExampleLaserPS", "Model"), kModel);
    // GetValue gives an empty string for a key that is not in the section.
    EXPECT_EQ(script.GetValue("ExampleLaserPS", "Name"), "");
    EXPECT_EQ(script.GetValue("ExampleLaserPS", "Port"), "");

    // The engine prepares the install run: product.ini, Drivers.ini, the map, the components.
    Engine engine(install, "", "");
    ASSERT_TRUE(engine.Initialize(false)) << ::testing::PrintToString(LogLines());
    // Initialize only prepares the run. This call makes the component and driver objects from the
    // Install section, and the lists below are in the order of their making.
    engine.getInstallObjects(engine.GetScript()->GetSection("Install"), false, false);
    std::vector<std::string> components;
    for (const auto& component : engine.GetComponents()) {
        components.push_back(component->GetName());
    }
    EXPECT_THAT(components, ElementsAre("Utility", "Uninstaller"));
    std::vector<std::string> drivers;
    for (const auto& driver : engine.GetDrivers()) {
        drivers.push_back(driver->GetName());
    }
    EXPECT_THAT(drivers, ElementsAre("Example Laser 100 PCL", "Example Laser 100 PS"));
    // Works out which entries the uninstall script must have. The install script names model and
    // stream, the uninstall script the resulting driver: ExampleLaserPS gives "Example Laser 100
    // PS=1". If one script is changed without the other, the comparison further down fails.
    std::vector<std::string> driverNames;
    for (const char* entry : {"ExampleLaser", "ExampleLaserPS"}) {
        CStdStr driverName;
        EXPECT_TRUE(DriversIni::GetDriverName(script.GetValue(entry, "Model"),
                                              script.GetValue(entry, "Stream"), driverName))
            << entry;
        driverNames.push_back(driverName + "=1");
    }
    // The uninstall run prepares with the uninstall component file for every component.
    Engine removalEngine(uninstall, "", "");
    ASSERT_TRUE(removalEngine.Initialize(true)) << ::testing::PrintToString(LogLines());
    CifFile* common = removalEngine.GetInstallMap()->GetCif("Utility");
    ASSERT_NE(common, nullptr);
    // Utility has its own file in the install map, so getting Uninstall.cif here shows that the
    // uninstall run doesn't use that map.
    EXPECT_EQ(common->GetFileName(), Config("Uninstall.cif"));
    const IniFile removal(uninstall, false);
    EXPECT_EQ(Keys(removal.GetSection("Drivers")), driverNames);
    // The printer to remove must have the name that the install script gives it. ExampleLaserPS
    // has no Name and creates no printer, so there is one entry.
    EXPECT_THAT(Keys(removal.GetSection("Printers")),
                ElementsAre(script.GetValue("ExampleLaser", "Name") + "=1"));
}

TEST_F(ExamplesPackageTest, TheFrontEndQueriesAnswerForThePackage) {
    char reason[256];
    EXPECT_EQ(GetComponentStatusA("Utility", reason, sizeof reason), 3);
    EXPECT_STREQ(reason, "");
    EXPECT_EQ(GetComponentStatusA("Drivers", reason, sizeof reason), 3);

    char models[64];
    // Each model name ends with a line feed, including the last one, so a caller can split the
    // text at line ends. The streams below come back in the same form.
    ASSERT_EQ(GetAvailableModelsA(kDriverFolder, models, sizeof models), 0);
    EXPECT_STREQ(models, "Example Laser 100\n");
    int nwLevel = 0;
    char streams[16];
    char folder[64];
    ASSERT_EQ(GetModelInfoA(kModel, 0, &nwLevel, streams, sizeof streams, folder, sizeof folder),
              0);
    EXPECT_STREQ(streams, "PCL\nPS\n");
    EXPECT_STREQ(folder, kDriverFolder);
    EXPECT_EQ(nwLevel, 2);

    // The utility is for 64-bit XP and Vista only.
    UseWindows(machinetest::kWin2000);
    // Clears the messages loaded so far, so the reason checked below has to be found again from
    // the package's own language files.
    NlsFile::ResetForTests();
    // The same component that gave 3 on 64-bit XP gives 2 on Windows 2000, and now the reason
    // buffer is filled with the message for an unsupported system.
    EXPECT_EQ(GetComponentStatusA("Utility", reason, sizeof reason), 2);
    EXPECT_STREQ(reason, "This component cannot be installed on this version of Windows.");
}

}  // namespace
