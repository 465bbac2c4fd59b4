/*
 * Checks how an INF is located, parsed and queried, using files written for each test and a
 * Windows version chosen by the test. The string tests depend on the language loaded at the moment
 * an InfFile is constructed, and the model tests on the Windows version set before the query. Most
 * model cases share one printer INF; the smaller files each single out one rule, such as the order
 * of decorations or the handling of empty ids.
 */
#include "core/InfFile.h"

#include <gtest/gtest.h>

#include <string>

#include "core/EngineServices.h"
#include "core/NlsFile.h"
#include "core/testsupport/SystemTestSupport.h"

namespace {

using machinetest::Windows;

const char kInfPath[] = "C:\\Drv\\a.inf";

// A printer INF with two manufacturers. The first offers a models section decorated for x64 and
// for x86; the second only the undecorated one.
const char kPrinterInf[] =
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "Class=Printer\r\n"
    "\r\n"
    "[Manufacturer]\r\n"
    "%Vantrel%=Vantrel,NTamd64,NTx86\r\n"
    "%Orvo%=Orvo\r\n"
    "\r\n"
    "[Vantrel]\r\n"
    "\"Vantrel M1100\" = M.Install, USBPRINT\\VantrelM1100\r\n"
    "\r\n"
    "[Vantrel.NTamd64]\r\n"
    "\"Vantrel M1100\" = M64.Install, USBPRINT\\VantrelM1100\r\n"
    "\"Vantrel M1200\" = Bare.Install, LPTENUM\\VantrelM1200, USBPRINT\\VantrelM1200\r\n"
    "\"Vantrel P\" = NoId.Install\r\n"
    "\r\n"
    "[Vantrel.NTx86]\r\n"
    "\"Vantrel M1100\" = M86.Install, USBPRINT\\VantrelM1100\r\n"
    "\r\n"
    "[Orvo]\r\n"
    "\"Orvo 5\" = Orvo5.Install, ORVO5\r\n"
    "\"Orvo 6\" = Orvo6.Install, USBPRINT\\ORVO6X\r\n"
    "\"Orvo 6\" = Orvo6b.Install, USBPRINT\\ORVO6B\r\n"
    "\r\n"
    "[M.Install]\r\nCopyFiles=x\r\n"
    "[M64.Install]\r\nCopyFiles=x\r\n"
    "[M64.Install.NTamd64]\r\nCopyFiles=x\r\n"
    "[M64.Install.NT]\r\nCopyFiles=x\r\n"
    "[M86.Install]\r\nCopyFiles=x\r\n"
    "[M86.Install.NTx86]\r\nCopyFiles=x\r\n"
    "[M86.Install.NT]\r\nCopyFiles=x\r\n"
    "[Bare.Install]\r\nCopyFiles=x\r\n"
    "[Orvo5.Install]\r\nCopyFiles=x\r\n"
    "[Orvo5.Install.NT]\r\nCopyFiles=x\r\n"
    "[Orvo6.Install]\r\nCopyFiles=x\r\n"
    "[Orvo6b.Install]\r\nCopyFiles=x\r\n"
    "\r\n"
    "[Strings]\r\n"
    "Vantrel=\"Vantrel\"\r\n"
    "Orvo=\"Orvo Inc.\"\r\n";

// Adds the loading of a language to the fixture, because the string table of an INF depends on the
// message IS_LANG.
class InfFileTest : public systemtest::LanguageTest {
  protected:
    // Loads a language whose message IS_LANG is the text.
    static void LoadLanguage(const std::string& isLang) {
        // A failed ASSERT leaves only this helper; the calling test runs on, though it is marked
        // as failed.
        ASSERT_TRUE(WriteFile("C:\\Pkg\\Config\\nls\\de.nls", "[Global]\r\nIS_LANG=" + isLang));
        NlsFile::LoadFile("C:\\Pkg\\Config\\nls\\de.nls", "de");
    }
};

// Covers leading "..\" steps, a ".." in the middle, and paths that stay as they are. Four steps up
// from the three-level folder reach "D:\" after three and stay there, so the result is "D:\a.inf".
TEST_F(InfFileTest, PathsWithDotsAreTakenFromTheWorkingDirectory) {
    SetWorkingDirA("D:\\Pkg\\Install\\Win");
    const struct {
        const char* path;
        const char* resolved;
    } cases[] = {
        {"..\\..\\Drivers\\a.inf", "D:\\Pkg\\Drivers\\a.inf"},
        {"..\\a.inf", "D:\\Pkg\\Install\\a.inf"},
        {"..\\..\\..\\..\\a.inf", "D:\\a.inf"},
        {"Drivers\\..\\a.inf", "D:\\Pkg\\Install\\Win\\Drivers\\..\\a.inf"},
        {"C:\\Drv\\a.inf", "C:\\Drv\\a.inf"},
        {"C:\\Drv\\..\\a.inf", "C:\\Drv\\..\\a.inf"},  // absolute: left to the file system
        {"a.inf", "a.inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InfFile::ResolvePath(c.path), c.resolved) << c.path;
    }
    // At a drive root there is no parent to go to, and the root's own backslash must not be
    // doubled.
    SetWorkingDirA("D:\\");
    EXPECT_EQ(InfFile::ResolvePath("..\\a.inf"), "D:\\a.inf");
}

// The file name kept by the object must be the resolved path, and the contents prove that this
// path was the one read.
TEST_F(InfFileTest, ARelativePathIsReadFromTheWorkingDirectory) {
    SetWorkingDirA("D:\\Pkg\\Install\\Win");
    ASSERT_TRUE(WriteFile("D:\\Pkg\\Drivers\\a.inf", kPrinterInf));
    const InfFile inf("..\\..\\Drivers\\a.inf");
    EXPECT_EQ(inf.GetFileName(), "D:\\Pkg\\Drivers\\a.inf");
    EXPECT_EQ(inf.GetClass(), "Printer");
    EXPECT_EQ(inf.GetResolvedString("%Orvo%"), "Orvo Inc.");
}

// The constructor reports no failure, so a missing file shows only through empty answers. The
// reference %Model% stays as written because the string table is empty too.
TEST_F(InfFileTest, AFileThatCannotBeReadIsEmpty) {
    const InfFile inf("C:\\Drv\\missing.inf");
    EXPECT_EQ(inf.GetFileName(), "C:\\Drv\\missing.inf");
    EXPECT_TRUE(inf.GetSections().empty());
    EXPECT_EQ(inf.GetClass(), "");
    EXPECT_EQ(inf.GetDecoratedSection("Vantrel M1100"), "");
    EXPECT_EQ(inf.GetResolvedString("%Model%"), "%Model%");
}

TEST_F(InfFileTest, LinesWithoutEqualsAreNamesWithEmptyValues) {
    ASSERT_TRUE(WriteFile(kInfPath, "[Files]\r\nunidrv.dll\r\nm1100.gpd,,,0x20\r\n"));
    const InfFile inf(kInfPath);
    IniSection* files = inf.GetSection("Files");
    ASSERT_NE(files, nullptr);
    // The starting text shows that GetValue really writes the empty value and does not merely
    // return true.
    CStdStr value = "sentinel";
    EXPECT_TRUE(files->GetValue("unidrv.dll", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(files->GetValue("m1100.gpd,,,0x20", value));
}

// Key A exists only in the general section, B also in the low-byte sections and C in all three
// levels, so each result shows how far the overriding went. The id 1031 is 0x0407 and 1033 is
// 0x0409. For "9" the low byte and the full id both name Strings.0009, so C stops at the low-byte
// text.
TEST_F(InfFileTest, StringSectionsOfTheLanguageOverrideKeyByKey) {
    ASSERT_TRUE(WriteFile(kInfPath,
                          "[Strings]\r\nA=general\r\nB=general\r\nC=general\r\n"
                          "[Strings.0007]\r\nB=low byte\r\nC=low byte\r\n"
                          "[Strings.0407]\r\nC=full id\r\n"
                          "[Strings.0009]\r\nB=english low byte\r\nC=english low byte\r\n"
                          "[Strings.0409]\r\nC=english full id\r\n"));
    const struct {
        const char* isLang;
        const char* expected;
    } cases[] = {
        {"1031", "general|low byte|full id"},
        {"1031 (German)", "general|low byte|full id"},
        {"1033", "general|english low byte|english full id"},
        {"9", "general|english low byte|english low byte"},
        {"", "general|general|general"},
        {"German", "general|general|general"},
    };
    for (const auto& c : cases) {
        LoadLanguage(c.isLang);
        // The object is built anew for each case, since the language is read only in the
        // constructor.
        const InfFile inf(kInfPath);
        EXPECT_EQ(inf.GetResolvedString("%A%|%B%|%C%"), c.expected) << c.isLang;
    }
}

// No language is loaded in this test, so the section for 0409 must not be picked up by default.
TEST_F(InfFileTest, WithoutALanguageOnlyTheGeneralStringsCount) {
    ASSERT_TRUE(WriteFile(kInfPath, "[Strings]\r\nA=general\r\n[Strings.0409]\r\nA=english\r\n"));
    const InfFile inf(kInfPath);
    EXPECT_EQ(inf.GetResolvedString("%A%"), "general");
}

// Keys match in any case, and a replacement that holds a reference is resolved again: %Mfg%
// becomes "%Vendor% Inc." and then "Vantrel Inc.". The value of Dir shows that a system variable
// brought in by a key is replaced as well.
TEST_F(InfFileTest, ResolvedStrings) {
    ASSERT_TRUE(WriteFile(kInfPath,
                          "[Strings]\r\n"
                          "Model=\"Vantrel M1100\"\r\n"
                          "Mfg=\"%Vendor% Inc.\"\r\n"
                          "Vendor=Vantrel\r\n"
                          "Dir=$WINDOWS_DIR$\r\n"));
    const InfFile inf(kInfPath);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%MODEL%", "Vantrel M1100"},
        {"%model%", "Vantrel M1100"},
        {"%Model% and %mOdEl%", "Vantrel M1100 and Vantrel M1100"},
        {"%Mfg%", "Vantrel Inc."},
        {"%NoSuch%", "%NoSuch%"},
        {"100% %Model%", "100% %Model%"},  // the lone "%" pairs with the reference's first one
        {"%Dir%\\Fonts", "C:\\WINDOWS\\Fonts"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inf.GetResolvedString(c.text), c.expected) << c.text;
    }
    // This file has no [Version] section, so the class is empty.
    EXPECT_EQ(inf.GetClass(), "");
}

// A [Strings] entry for the reference exists, so the result shows that GetClass leaves it alone
// and that a caller who wants "Image" must resolve it.
TEST_F(InfFileTest, TheClassIsReadAsWritten) {
    ASSERT_TRUE(WriteFile(kInfPath, "[Version]\r\nClass=%Cls%\r\n[Strings]\r\nCls=Image\r\n"));
    EXPECT_EQ(InfFile(kInfPath).GetClass(), "%Cls%");
}

// One row of a model test: the Windows version to run on, the model asked for and the install
// section expected, with a label that names the row in a failure message.
struct DecoratedCase {
    const char* label;
    Windows windows;
    const char* model;
    const char* section;
};

// Takes models through both manufacturers. Only the hardware ids count: the quoted name left of
// "=" is never compared, and neither is the first field, so asking for "NoId.Install" finds
// nothing. An Orvo model is found only after the Vantrel models section has given no match.
TEST_F(InfFileTest, InstallSectionOfAModel) {
    ASSERT_TRUE(WriteFile(kInfPath, kPrinterInf));
    const DecoratedCase cases[] = {
        // XP x64: models section Vantrel.NTamd64; install section with ".NTamd64" first.
        {"XP x64", machinetest::kXPx64, "VantrelM1100", "M64.Install.NTamd64"},
        {"XP x64, any case", machinetest::kXPx64, "vantrelm1100", "M64.Install.NTamd64"},
        {"XP x64, id inside the model", machinetest::kXPx64, "VantrelM1100X",
         "M64.Install.NTamd64"},
        {"XP x64, model named by its id", machinetest::kXPx64, "USBPRINT\\VantrelM1200",
         "Bare.Install"},
        // 32-bit XP: Vantrel.NTx86 and its ".NTx86" install section.
        {"XP", machinetest::kXP, "VantrelM1100", "M86.Install.NTx86"},
        // Windows 2000 reads no decorations: the undecorated models section.
        {"2000", machinetest::kWin2000, "VantrelM1100", "M.Install"},
        // The second manufacturer: ".NT" when only that exists, else the bare section.
        {"Orvo 5", machinetest::kXPx64, "ORVO5", "Orvo5.Install.NT"},
        // Both lines of a repeated model name are searched, in file order.
        {"Orvo 6, first line", machinetest::kXPx64, "Orvo6X", "Orvo6.Install"},
        {"Orvo 6, second line", machinetest::kXPx64, "ORVO6B", "Orvo6b.Install"},
        {"unknown model", machinetest::kXPx64, "Vantrel M9", ""},
        {"no hardware id", machinetest::kXPx64, "NoId.Install", ""},
    };
    for (const DecoratedCase& c : cases) {
        // The version must be set before the query, because the decorations are worked out anew on
        // each call.
        UseWindows(c.windows);
        const InfFile inf(kInfPath);
        EXPECT_EQ(inf.GetDecoratedSection(c.model), c.section) << c.label;
    }
}

// The manufacturer line names NTamd64 before NTamd64.6.0, yet Vista x64 takes the second, since
// its own list puts the version first. XP x64 has no 6.0 entry in its list and falls to NTamd64.
// The 32-bit systems find no entry of theirs and use [Mfg].
TEST_F(InfFileTest, TheFirstDecorationOfTheListWins) {
    ASSERT_TRUE(WriteFile(kInfPath,
                          "[Manufacturer]\r\n"
                          "A=Mfg,NTamd64,NTamd64.6.0\r\n"
                          "[Mfg.NTamd64]\r\nM=Amd64.Install,ID1\r\n"
                          "[Mfg.NTamd64.6.0]\r\nM=Vista.Install,ID1\r\n"
                          "[Mfg]\r\nM=Bare.Install,ID1\r\n"));
    const DecoratedCase cases[] = {
        {"Vista x64", machinetest::kVista, "ID1", "Vista.Install"},
        {"XP x64", machinetest::kXPx64, "ID1", "Amd64.Install"},
        {"XP x86", machinetest::kXP, "ID1", "Bare.Install"},
        {"2000", machinetest::kWin2000, "ID1", "Bare.Install"},
    };
    for (const DecoratedCase& c : cases) {
        UseWindows(c.windows);
        EXPECT_EQ(InfFile(kInfPath).GetDecoratedSection(c.model), c.section) << c.label;
    }
}

// The x64 list holds no NTx86 entry, so the x86 models section is passed over even though it has
// the same id.
TEST_F(InfFileTest, ALineThatOffersOnlyAnotherPlatformKeepsTheBareSection) {
    ASSERT_TRUE(WriteFile(kInfPath,
                          "[Manufacturer]\r\n"
                          "A=Mfg,NTx86\r\n"
                          "[Mfg.NTx86]\r\nM=X86.Install,ID1\r\n"
                          "[Mfg]\r\nM=Bare.Install,ID1\r\n"));
    UseWindows(machinetest::kXPx64);
    EXPECT_EQ(InfFile(kInfPath).GetDecoratedSection("ID1"), "Bare.Install");
}

// An empty field is skipped on its own and does not disqualify its line: "Other" still finds
// Empty.Install through the next id. "VantrelM1100" gets past the first two lines and matches the
// third, whose id M1100 occurs in it.
TEST_F(InfFileTest, EmptyIdsAndIdsEndingInABackslashMatchNoModel) {
    ASSERT_TRUE(WriteFile(kInfPath,
                          "[Manufacturer]\r\n"
                          "A=Mfg\r\n"
                          "[Mfg]\r\n"
                          "Empty=Empty.Install,,USBPRINT\\Other\r\n"
                          // A "\" ending the line would continue it: the id is not last.
                          "Slash=Slash.Install,USBPRINT\\,\r\n"
                          "Real=Real.Install,USBPRINT\\M1100\r\n"));
    const InfFile inf(kInfPath);
    const struct {
        const char* model;
        const char* section;
    } cases[] = {
        {"Anything", ""},
        {"VantrelM1100", "Real.Install"},
        {"Other", "Empty.Install"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inf.GetDecoratedSection(c.model), c.section) << c.model;
    }
}

TEST_F(InfFileTest, WithoutManufacturersNothingIsInstalled) {
    // The three files fail at different points: no [Manufacturer] section, a section without
    // lines, and a line that names a models section the file lacks.
    for (const char* text :
         {"[Version]\r\nClass=Printer\r\n", "[Manufacturer]\r\n[Mfg]\r\nM=M.Install,ID1\r\n",
          "[Manufacturer]\r\nA=Missing\r\n"}) {
        ASSERT_TRUE(WriteFile(kInfPath, text));
        EXPECT_EQ(InfFile(kInfPath).GetDecoratedSection("ID1"), "") << text;
    }
}

}  // namespace

// A ";" outside quotes ends the line, while one inside them is kept. The "\" joins the two halves
// of Model even though its quote is still open, and the blank before it survives.
TEST_F(InfFileTest, IsReadWithInfComments) {
    ASSERT_TRUE(WriteFile(kInfPath,
                          "[Version]\r\nClass=Printer   ; printers\r\n[Strings]\r\n"
                          "Disk1=\"Setup ; Disk\"\r\nModel=\"Vantrel \\\r\nM1100\"\r\n"));
    const InfFile inf(kInfPath);
    EXPECT_EQ(inf.GetClass(), "Printer");
    EXPECT_EQ(inf.GetResolvedString("%Disk1%"), "Setup ; Disk");
    EXPECT_EQ(inf.GetResolvedString("%Model%"), "Vantrel M1100");
}
