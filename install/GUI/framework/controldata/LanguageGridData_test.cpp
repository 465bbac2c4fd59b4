/*
 * Writes component lists to install.clm, fills the grid or calls GetLanguageSupported, and
 * compares the rows, entries and log lines that result. The fixture sets what these depend on: the
 * program's path, from which the configuration folder follows, the German texts, and the registry
 * value for one SkipFlag. The tests look in turn at the finished rows, at the entries before the
 * language check, and at a list that is missing or names no component.
 */
#include "framework/controldata/LanguageGridData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "framework/base/testsupport/GuiTest.h"
#include "platform/SystemFolders.h"

namespace {

// Has to match the program's path set in SetUp: a program in install\x64 reads its list from
// install\Config.
constexpr char kClmPath[] = "C:\\Package\\install\\Config\\install.clm";

// The components of the list: Fax and Tools lack German; Scan has it (in capitals); Viewer is
// skipped by its SkipFlag; Hidden's SkipFlag names a value that does not exist; Odd's SkipFlag has
// two fields; NoSection and EmptySection have no section of their own with values.
constexpr char kInstallClm[] = R"([Components]
Fax=en,fr
Scan=en,de
Viewer=en
Tools=
Hidden=en
NoSection=en
Odd=fr
EmptySection=en
Fax=en,fr

[Fax]
Languages=en, fr

[Scan]
Languages=en,DE

[Viewer]
Languages=en
SkipFlag=HKLM, Software\Vantrel\Viewer, Installed

[Tools]
Languages=

[Hidden]
Languages=en,xx
SkipFlag=HKLM,Software\Vantrel\Hidden,Installed

[Odd]
Languages=fr
SkipFlag=HKLM,Software\Vantrel\Viewer

[EmptySection]
)";

// The program C:\Package\install\x64\Uninstall.exe, running in German.
class LanguageGridDataTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        platform::SetModuleFileNameForTests("C:\\Package\\install\\x64\\Uninstall.exe");
        // There is no text for Odd or Scan here, so their rows begin with an empty field.
        ASSERT_TRUE(WriteFile("C:\\Package\\install\\Config\\NLS\\de.nls",
                              "[Components]\nFax=Faxprogramm\nTools=Werkzeuge\n"
                              "Hidden=Verborgen\n"));
        NlsFile::LoadFile("C:\\Package\\install\\Config\\NLS\\de.nls", "de");
        // The length 2 keeps the null character in the data; a string_view made from the literal
        // alone would end before it.
        registrytest::SetValue("Software\\Vantrel\\Viewer", "Installed", platform::kRegSz,
                               std::string_view("1\0", 2));
        // Drops what the setup logged, so that a test can compare the whole log.
        ClearLog();
    }
};

TEST_F(LanguageGridDataTest, RowsOfTheComponentsWithoutTheCurrentLanguage) {
    ASSERT_TRUE(WriteFile(kClmPath, kInstallClm));
    LanguageGridData grid;
    grid.Fill();
    // Scan is missing because its DE matches the current de. The code xx has no name but keeps its
    // place, so "en,xx" becomes "English|"; Tools, with no languages at all, is listed with an
    // empty middle field.
    EXPECT_EQ(grid.GetRows(), (std::vector<CStdStr>{
                                  "Faxprogramm;English|French;Fax",
                                  "Werkzeuge;;Tools",
                                  "Verborgen;English|;Hidden",
                                  ";French;Odd",
                              }));
    const std::string prefix = "LanguageBoxData::GetLanguageSupported: ";
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              prefix + "Component name Fax",
                              prefix + "Component name Scan",
                              prefix + "Component name Viewer",
                              prefix + "Component will be skipped Viewer",
                              prefix + "Component name Tools",
                              prefix + "Component name Hidden",
                              prefix + "Component name NoSection",
                              prefix + "Component name Odd",
                              prefix + "SkipFlag ignored, it needs root, key and value name: "
                                       "Component = Odd, SkipFlag = HKLM,Software\\Vantrel\\Viewer",
                              prefix + "Component name EmptySection",
                          }));

    // Nothing is kept: the next fill reads the file again.
    ASSERT_TRUE(WriteFile(kClmPath, "[Components]\nScan=\n[Scan]\nLanguages=fr\n"));
    grid.Fill();
    EXPECT_EQ(grid.GetRows(), std::vector<CStdStr>{";French;Scan"});
}

// The entry already in the vector stays in front. Fax gives "en, fr" with its blank, from its own
// section and not from the "en,fr" under [Components]. Scan appears too, since the current
// language plays no part at this stage.
TEST_F(LanguageGridDataTest, GetLanguageSupportedAppendsNameAndLanguages) {
    ASSERT_TRUE(WriteFile(kClmPath, kInstallClm));
    std::vector<CStdStr> components{"kept"};
    GetLanguageSupported(components);
    EXPECT_EQ(components, (std::vector<CStdStr>{"kept", "Fax=en, fr", "Scan=en,DE",
                                                "Tools=", "Hidden=en,xx", "Odd=fr"}));
}

TEST_F(LanguageGridDataTest, AMissingOrEmptyListGivesNoRow) {
    LanguageGridData grid;
    grid.Fill();
    EXPECT_TRUE(grid.GetRows().empty());
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "LanguageBoxData::GetLanguageSupported: CLM file does not exist: "
                              "File = C:\\Package\\install\\Config\\install.clm"});
    // The files below exist, so the missing-file line must not come again.
    ClearLog();
    for (const char* text : {"", "[Components]\n", "[Other]\nFax=en\n"}) {
        ASSERT_TRUE(WriteFile(kClmPath, text));
        grid.Fill();
        EXPECT_TRUE(grid.GetRows().empty()) << text;
    }
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
