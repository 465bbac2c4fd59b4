/*
 * Writes small driver INF texts to disk, runs the catalogue's reading and building functions over
 * them and compares the resulting records or list sections as text, so that key order counts as
 * well as content. Cases go from reading one INF, through merging several into one record, to
 * whole builds over folders and an existing driver list. The tests share the process-wide stream
 * words and the registered driver-list builder, so the fixture reloads the first before each test
 * and clears the second after it. TrimAndUnquote is tested without the fixture, as it needs no
 * files or product settings.
 */
#include "printing/DriverInfCatalog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/DriversIni.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

using producttest::kConfigDir;
using producttest::ProductTest;
using ::testing::ElementsAre;

constexpr char kDrv[] = "C:\\Pkg\\Drivers";

// A driver INF of one stream: the platform of QK_DRV_OS, the manufacturer lines and model lines
// given, every model installed by section M.Install whose info section is M.Info.
std::string DriverInf(const std::string& os, const std::string& manufacturers,
                      const std::string& models, const std::string& info) {
    // The trailing "; ..." remarks are part of the test data: the value must still be read as the
    // bare platform or section name. All models share M.Install, so within one INF they all get
    // the same stream, defaults and NETSUPPORT level; a test that needs two streams writes two INF
    // files.
    return "[Version]\r\nSignature=\"$Windows NT$\"\r\nQK_DRV_OS=" + os + "   ; the platform\r\n" +
           manufacturers + models +
           "[M.Install]\r\nCopyFiles=@M.PPD\r\nQK_DRV_INFO=M.Info    ; info section\r\n"
           "QK_DRV_NETSUPPORT=2\r\n[M.Info]\r\n" +
           info;
}

// With the NTamd64 decoration the models are read from [Vantrel.NTamd64], not from a plain
// [Vantrel].
const char kOneMfg[] = "[Manufacturer]\r\n\"Vantrel (PS)\"=Vantrel,NTamd64\r\n";
// The first model has two IDs after its install section and the second has none, which covers both
// a filled and an empty PSPNPId.
const char kPsModels[] =
    "[Vantrel.NTamd64]\r\n\"Vantrel M1100 PS\"=M.Install,USBPRINT\\VantrelM1100,"
    "Vantrel_M1100\r\n\"Vantrel M2200 PS\"=M.Install\r\n";
// The unsuffixed default applies to the platform as a whole and comes out as DefaultDriver.2K=PS.
// The 0007 install flag is stored inverted: 0 becomes PS.NOT.Supported.0007.2K=1.
const char kPsInfo[] =
    "QK_DRV_TYPE=PS\r\nQK_DRV_TYPE_DISPLAYSTR=PostScript\r\n"
    "QK_DRV_DEFAULT=1\r\nQK_DRV_INSTALL_0007=0\r\n";

class DriverInfCatalogTest : public ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        // Words loaded by an earlier test would otherwise stay in force, and the shared position
        // could stand in mid-list. It runs after the base set-up so that it reads this test's
        // product settings.
        DriverInfCatalog::LoadStreamWords();
    }
    void TearDown() override {
        // A builder registered by one test would otherwise still be called when a later test
        // initialises the driver list.
        SetDriverListBuilder(nullptr);
        ProductTest::TearDown();
    }

    static std::string Keys(const DriverModelRecord& record) {
        std::string keys;
        // Joins the keys in the map's own order, which by the expected texts is descending:
        // Streams comes first and DefaultDriver last.
        for (const auto& [key, value] : record.GetKeys()) {
            keys += key + "=" + value + "\n";
        }
        return keys;
    }
    static std::string SectionText(IniSection* section) {
        // A missing section gives "(none)" and an empty one gives "", so a failed comparison tells
        // the two apart.
        if (section == nullptr) {
            return "(none)";
        }
        std::string text;
        CStdStr name;
        CStdStr value;
        // First() only guards against an empty section, since its result is not updated in the
        // loop; the end is found when GetCurrentValue fails after the last Next().
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            text += name + "=" + value + "\n";
        }
        return text;
    }
};

TEST_F(DriverInfCatalogTest, ReadsTheModelsOfAnInfForTheRunningPlatform) {
    const std::string path = std::string(kDrv) + "\\ps.inf";
    ASSERT_TRUE(WriteFile(path, DriverInf("2000", kOneMfg, kPsModels, kPsInfo)));
    ModelRecordList records;
    DriverInfCatalog::ReadInf(PathObject(path), records);
    ASSERT_EQ(records.GetRecords().size(), 2u);
    const DriverModelRecord& m1100 = *records.GetRecords()[0];
    // One manufacturer line with models: the manufacturer is "PRINTER".
    EXPECT_EQ(m1100.GetModelName(), "Vantrel M1100");
    EXPECT_EQ(m1100.GetManufacturer(), "PRINTER");
    // The PSPNPId is the second of the model line's two IDs, not the USBPRINT one. The display
    // string is upper-cased, while names and paths keep their case.
    EXPECT_EQ(Keys(m1100),
              "Streams=PS\n"
              "PSPNPId=Vantrel_M1100\n"
              "PSName=Vantrel M1100 PS\n"
              "PSInfPath.2K=C:\\Pkg\\Drivers\\ps.inf\n"
              "PSInf.2K=ps.inf\n"
              "PSDisplay.2K=POSTSCRIPT\n"
              "PS.NOT.Supported.0007.2K=1\n"
              "NWLevel=2\n"
              "DefaultDriver.2K=PS\n");
    // This model line stops after its install section, so there is no ID to record.
    EXPECT_EQ(records.GetRecords()[1]->GetValue("PSPNPId"), "");
}

TEST_F(DriverInfCatalogTest, ThePlatformTokenOfAnInf) {
    // The value must be one of the known words: "2000" gives "2K", yet "WIN2K" and an empty value
    // give no records at all. "MERGED" without a list of platforms is taken for the running
    // machine's platform, here X64.
    const struct {
        const char* os;
        const char* token;  // empty: the INF adds nothing
    } cases[] = {
        {"2000", "2K"}, {"9x", "95"}, {"NT", "NT"},      {"x64", "X64"},
        {"WIN2K", ""},  {"", ""},     {"MERGED", "X64"},
    };
    const std::string path = std::string(kDrv) + "\\os.inf";
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFile(path, DriverInf(c.os, kOneMfg, kPsModels, kPsInfo)));
        ModelRecordList records;
        DriverInfCatalog::ReadInf(PathObject(path), records);
        // An unusable INF leaves the list empty, so looking at the first record below would read
        // past its end.
        if (*c.token == '\0') {
            EXPECT_TRUE(records.GetRecords().empty()) << c.os;
            continue;
        }
        ASSERT_FALSE(records.GetRecords().empty()) << c.os;
        EXPECT_EQ(records.GetRecords()[0]->GetValue(std::string("PSInf.") + c.token), "os.inf")
            << c.os;
    }
}

TEST_F(DriverInfCatalogTest, AMergedInfServesThePlatformItListsForThisMachine) {
    // The test machine is 64-bit XP: it wants "X64".
    const std::string path = std::string(kDrv) + "\\merged.inf";
    // One matching item is enough, and the space after a comma does not matter. "V64" is a
    // different platform from "X64", so the last list is refused although both are 64-bit names.
    const struct {
        const char* list;
        bool used;
    } cases[] = {{"X64, V64", true}, {"2000,V32", false}, {"v64", false}};
    for (const auto& c : cases) {
        std::string inf = DriverInf("MERGED", kOneMfg, kPsModels, kPsInfo);
        // Inserting in front of the first QK_DRV_OS keeps the new line inside [Version], where it
        // is looked up.
        inf.insert(inf.find("QK_DRV_OS"), std::string("QK_DRV_MERGED_OS=") + c.list + "\r\n");
        ASSERT_TRUE(WriteFile(path, inf));
        ModelRecordList records;
        DriverInfCatalog::ReadInf(PathObject(path), records);
        EXPECT_EQ(!records.GetRecords().empty(), c.used) << c.list;
        if (c.used) {
            EXPECT_EQ(records.GetRecords()[0]->GetValue("PSInf.X64"), "merged.inf");
        }
    }
}

TEST_F(DriverInfCatalogTest, StreamsOfSeveralInfsMergeIntoOneRecord) {
    const char pclModels[] = "[Vantrel.NTamd64]\r\n\"Vantrel M1100 PCL6\"=M.Install,ID1\r\n";
    ASSERT_TRUE(WriteFile(
        std::string(kDrv) + "\\pclxl.inf",
        DriverInf("X64", kOneMfg, pclModels, "QK_DRV_TYPE=PCLXL\r\nQK_DRV_DEFAULT_0007=1\r\n")));
    ASSERT_TRUE(WriteFile(std::string(kDrv) + "\\pcl.inf",
                          DriverInf("X64", kOneMfg, pclModels, "QK_DRV_TYPE=PCL\r\n")));
    ASSERT_TRUE(
        WriteFile(std::string(kDrv) + "\\ps.inf", DriverInf("2000", kOneMfg, kPsModels, kPsInfo)));
    ModelRecordList records;
    // PCLXL has to come before PCL: a plain text search for "PCL" in "PCLXL" would succeed and
    // drop the second stream. In the reverse order that mistake would go unnoticed.
    for (const char* name : {"pclxl.inf", "pcl.inf", "ps.inf"}) {
        DriverInfCatalog::ReadInf(PathObject(std::string(kDrv) + "\\" + name), records);
    }
    // The three files hold four model lines, but three of them name the M1100. They merge across
    // streams and also across platforms, as ps.inf is for 2K and the others for X64.
    ASSERT_EQ(records.GetRecords().size(), 2u);
    const DriverModelRecord& m1100 = *records.GetRecords()[0];
    // "PCL" is a stream of its own although "PCLXL" holds it.
    EXPECT_EQ(m1100.GetValue("Streams"), "PCLXL,PCL,PS");
    EXPECT_EQ(m1100.GetValue("DefaultDriver.0007.X64"), "PCLXL");
    EXPECT_EQ(m1100.GetValue("PCLName"), "Vantrel M1100 PCL6");
    EXPECT_EQ(m1100.GetValue("PSName"), "Vantrel M1100 PS");

    // Several driver names: no plain default driver; one: its stream, PCL for any PCL stream.
    records.GetRecords()[0]->Finish();
    EXPECT_EQ(records.GetRecords()[0]->GetValue("DefaultDriver"), "");
    // The text before "Name" is "PCL6", which Finish shortens to "PCL" because its first three
    // letters match.
    DriverModelRecord pcl6("A", "B");
    pcl6.SetValue("PCL6Name", "A PCL6");
    pcl6.Finish();
    EXPECT_EQ(pcl6.GetValue("DefaultDriver"), "PCL");
}

TEST_F(DriverInfCatalogTest, TwoManufacturersKeepTheirNames) {
    // "Missing" names a section that does not exist and so adds nothing. The other two lines both
    // have models, so their names are kept, less the "(PCL)" suffix, instead of the "PRINTER" used
    // for a single one.
    const char mfgs[] =
        "[Manufacturer]\r\n\"Vantrel (PCL)\"=Vantrel,NTamd64\r\n"
        "Other=Other\r\nMissing=Nowhere\r\n";
    // "Other X9 PS" is cut at " PS" although the INF's stream is PCL: the cut goes by the stream
    // words, not by the INF's own type.
    const char models[] =
        "[Vantrel.NTamd64]\r\n\"Vantrel M1 PCL\"=M.Install\r\n"
        "[Other]\r\n\"Other X9 PS\"=M.Install\r\n";
    ASSERT_TRUE(WriteFile(std::string(kDrv) + "\\two.inf",
                          DriverInf("X64", mfgs, models, "QK_DRV_TYPE=PCL\r\n")));
    ModelRecordList records;
    DriverInfCatalog::ReadInf(PathObject(std::string(kDrv) + "\\two.inf"), records);
    ASSERT_EQ(records.GetRecords().size(), 2u);
    EXPECT_EQ(records.GetRecords()[0]->GetManufacturer(), "Vantrel");
    EXPECT_EQ(records.GetRecords()[1]->GetManufacturer(), "Other");
    EXPECT_EQ(records.GetRecords()[1]->GetModelName(), "Other X9");
}

// A maker's PS and PCL INF files name their models sections apart; the maker is the name of the
// manufacturer line, so each model is filed once, under its maker, with both streams.
TEST_F(DriverInfCatalogTest, TheMakerIsTheManufacturerLinesOwnName) {
    // Each file has two manufacturer lines, because with one the maker would be "PRINTER" and the
    // test would prove nothing. The sections are PSModels in one file and PCLModels in the other,
    // so filing by section name would split every maker in two.
    const struct {
        const char* file;
        const char* stream;
    } twins[] = {{"ps.inf", "PS"}, {"pcl.inf", "PCL"}};
    for (const auto& twin : twins) {
        const std::string stream = twin.stream;
        const std::string mfgs = "[Manufacturer]\r\n\"Maker (" + stream + ")\"=" + stream +
                                 "Models,NTamd64\r\n\"Other (" + stream + ")\"=Other" + stream +
                                 "Models,NTamd64\r\n";
        const std::string models = "[" + stream + "Models.NTamd64]\r\n\"Maker M1 " + stream +
                                   "\"=M.Install\r\n[Other" + stream +
                                   "Models.NTamd64]\r\n\"Other O1 " + stream + "\"=M.Install\r\n";
        ASSERT_TRUE(WriteFile(std::string(kDrv) + "\\" + twin.file,
                              DriverInf("X64", mfgs, models, "QK_DRV_TYPE=" + stream + "\r\n")));
    }
    const DriverInfCatalog::InfList infs = {PathObject(std::string(kDrv) + "\\ps.inf"),
                                            PathObject(std::string(kDrv) + "\\pcl.inf")};
    IniFile list(false);
    // The empty path means no driver list is read, so every entry checked below comes from the two
    // INF files.
    DriverInfCatalog::Build(infs, "", list);
    EXPECT_EQ(SectionText(list.GetSection("manufacturer")), "NewM1=Maker\nNewM2=Other\n");
    EXPECT_EQ(SectionText(list.GetSection("Maker")), "NewPrinter0=Maker M1\n");
    // Other's first model is numbered 1, not 0, because the position counts over the whole build
    // and does not restart for each manufacturer.
    EXPECT_EQ(SectionText(list.GetSection("Other")), "NewPrinter1=Other O1\n");
    for (const char* model : {"Maker M1", "Other O1"}) {
        EXPECT_EQ(list.GetValue(model, "Streams"), "PS,PCL") << model;
        EXPECT_EQ(list.GetValue(model, "PSInf.X64"), "ps.inf") << model;
        EXPECT_EQ(list.GetValue(model, "PCLInf.X64"), "pcl.inf") << model;
    }
}

TEST_F(DriverInfCatalogTest, ModelNamesFromDriverNames) {
    // A word counts only after a space, so "PS Printer" and "M1100ps" stay whole. It may be the
    // start of a longer one, so " PCL" also cuts "PCL6", and with two words the earlier place
    // wins: "XL PCL" is cut before "XL".
    const struct {
        const char* driver;
        const char* model;
    } cases[] = {
        {"Vantrel M1100 PS", "Vantrel M1100"},
        {"Vantrel M1100 PCL6", "Vantrel M1100"},
        {"Vantrel M1100 XL PCL", "Vantrel M1100"},
        {"  Vantrel GDI  ", "Vantrel"},
        {"PS Printer", "PS Printer"},
        {"Vantrel M1100ps", "Vantrel M1100ps"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DriverInfCatalog::ModelNameFromDriverName(c.driver), c.model) << c.driver;
    }
}

TEST_F(DriverInfCatalogTest, StreamWordsComeFromTheProductDescription) {
    CStdStr word;
    EXPECT_TRUE(DriverInfCatalog::NextStreamWord(word));
    EXPECT_EQ(word, "PS");
    ASSERT_TRUE(
        WriteFile(std::string(kConfigDir) + "\\product.ini", "[GENERAL]\r\nStreams=KX, LX\r\n"));
    // One word of the old list has been handed out by now; reloading must also put the position
    // back, or the next call would not give "KX".
    DriverInfCatalog::LoadStreamWords();
    EXPECT_TRUE(DriverInfCatalog::NextStreamWord(word));
    EXPECT_EQ(word, "KX");
    // False comes together with a valid word here: it marks the last one, so a loop has to use the
    // word before it stops.
    EXPECT_FALSE(DriverInfCatalog::NextStreamWord(word));
    EXPECT_EQ(word, "LX");
    EXPECT_TRUE(DriverInfCatalog::NextStreamWord(word));
    EXPECT_EQ(word, "KX");
    // The shared position stands past "KX" at this point, and the name must still be cut
    // correctly.
    EXPECT_EQ(DriverInfCatalog::ModelNameFromDriverName("Vantrel A LX"), "Vantrel A");
}

TEST_F(DriverInfCatalogTest, ABuildMergesIntoADriverListReadFromDisk) {
    ASSERT_TRUE(
        WriteFile(std::string(kDrv) + "\\ps.inf", DriverInf("X64", kOneMfg, kPsModels, kPsInfo)));
    const std::string listPath = std::string(kConfigDir) + "\\DriverUnst.ini";
    // "Printer" differs from the built "PRINTER" only in case and must be taken for the same
    // manufacturer. "Old Model" is in no INF, so it is refreshed but not replaced; one of its two
    // INF references can be found and the other cannot.
    ASSERT_TRUE(WriteFile(listPath,
                          "[Manufacturer]\r\nM1=Printer\r\n[Printer]\r\nP1=Vantrel M1100\r\n"
                          "P2=Old Model\r\n[Vantrel M1100]\r\nOnlyInFile=1\r\n"
                          "[Old Model]\r\nStreams=PCL,PS\r\nPCLINF.X64=gone.inf\r\n"
                          "PSINF.X64=ps.inf\r\nPCL6Name=Old PCL6\r\nPSName=Old PS\r\n"));
    IniFile list(false);
    SortedList<PathObject> folders(SortedList<PathObject>::kNoDuplicates);
    // The closing backslash makes the whole text the directory part; without it "Drivers" would
    // count as a file name and the parent folder would be searched.
    folders.Add(PathObject(std::string(kDrv) + "\\"));
    DriverInfCatalog::BuildFromFolders(folders, listPath, list);

    // A listed model gets no second entry; a new one is numbered by its position.
    EXPECT_EQ(SectionText(list.GetSection("Printer")),
              "P1=Vantrel M1100\nP2=Old Model\nNewPrinter1=Vantrel M2200\n");
    EXPECT_EQ(SectionText(list.GetSection("Manufacturer")), "M1=Printer\n");
    // The model section is the one built: keys only the file had are gone.
    EXPECT_EQ(list.GetValue("Vantrel M1100", "OnlyInFile"), "");
    EXPECT_EQ(list.GetValue("Vantrel M1100", "PSName"), "Vantrel M1100 PS");
    // Only PSName is present, so Finish can settle on a single default stream.
    EXPECT_EQ(list.GetValue("Vantrel M1100", "DefaultDriver"), "PS");
    // Refreshed references: the INF found gets its path, the missing one is emptied with the
    // PCL names.
    EXPECT_EQ(SectionText(list.GetSection("Old Model")),
              "Streams=PCL,PS\nPCLINF.X64=\nPSINF.X64=ps.inf\nPCL6Name=\nPSName=Old PS\n"
              "PSInfPath.X64=C:\\Pkg\\Drivers\\ps.inf\n");
}

TEST_F(DriverInfCatalogTest, NewManufacturersAreNumberedOncePerBuild) {
    const char mfgs[] = "[Manufacturer]\r\nVantrel=Vantrel\r\nOther=Other\r\n";
    const char models[] =
        "[Vantrel]\r\n\"Vantrel A PS\"=M.Install\r\n\"Vantrel B PS\"=M.Install\r\n"
        "[Other]\r\n\"Other C PS\"=M.Install\r\n";
    ASSERT_TRUE(WriteFile(std::string(kDrv) + "\\a.inf",
                          DriverInf("X64", mfgs, models, "QK_DRV_TYPE=PS\r\n")));
    IniFile list(false);
    // The list is filled in memory and no file is read. "Other" is already known as M1, so only
    // Vantrel needs a new entry, and just one for its two models.
    list.SetValue("Manufacturer", "M1", "Other");
    list.SetValue("Other", "P1", "Other Z");
    DriverInfCatalog::BuildFromFolder(PathObject(std::string(kDrv) + "\\"), "", list);
    EXPECT_EQ(SectionText(list.GetSection("Manufacturer")), "M1=Other\nNewM1=Vantrel\n");
    EXPECT_EQ(SectionText(list.GetSection("Vantrel")),
              "NewPrinter0=Vantrel A\nNewPrinter1=Vantrel B\n");
    // The existing P1 stays, and the new model takes its build position, 2, after Vantrel's 0 and
    // 1.
    EXPECT_EQ(SectionText(list.GetSection("Other")), "P1=Other Z\nNewPrinter2=Other C\n");
}

TEST_F(DriverInfCatalogTest, TheInfOfTheLanguageAndPlatformIsPreferred) {
    UseLanguage("de", "[Global]\nLANG=DEU\n");
    // None of these files is written, so the choice rests on the paths alone. The preferred path
    // is second among its namesakes, so simply taking the first match would fail.
    const DriverInfCatalog::InfList infs = {
        PathObject("C:\\D\\ENU\\a.inf"), PathObject("C:\\D\\DEU\\a.inf"),
        PathObject("C:\\D\\X\\b.inf"), PathObject("C:\\D\\WIN_NT.40\\b.inf"),
        PathObject("C:\\D\\Y\\B.INF")};
    PathObject found;
    EXPECT_FALSE(DriverInfCatalog::FindInf(infs, "c.inf", "NT", found));
    ASSERT_TRUE(DriverInfCatalog::FindInf(infs, "A.inf", "X64", found));
    EXPECT_EQ(found.GetFullPath(), "C:\\D\\DEU\\a.inf");
    ASSERT_TRUE(DriverInfCatalog::FindInf(infs, "b.inf", "NT", found));
    EXPECT_EQ(found.GetFullPath(), "C:\\D\\WIN_NT.40\\b.inf");
    // No b.inf lies under a language or 2K folder, so the first in the list is used, not B.INF,
    // which also matches by name.
    ASSERT_TRUE(DriverInfCatalog::FindInf(infs, "b.inf", "2K", found));
    EXPECT_EQ(found.GetFullPath(), "C:\\D\\X\\b.inf");

    // A path holding the language's mark is kept.
    IniSection section("Model");
    // The stored path holds the mark DEU, so the ENU path offered next must not replace it.
    section.SetValue("PCLInfPath.X64", "C:\\D\\DEU\\old.inf");
    DriverInfCatalog::SetSectionInfPath(section, PathObject("C:\\D\\ENU\\a.inf"), "PCL", "X64");
    CStdStr value;
    section.GetValue("PCLInfPath.X64", value);
    EXPECT_EQ(value, "C:\\D\\DEU\\old.inf");
}

TEST_F(DriverInfCatalogTest, SubFoldersAreCollectedBeforeTheFolder) {
    // The text file checks the "*.inf" filter, and the two nested levels check that the deepest
    // folder comes first.
    for (const char* file : {"\\a.inf", "\\B\\b.inf", "\\B\\C\\c.inf", "\\x.txt"}) {
        ASSERT_TRUE(WriteFile(std::string(kDrv) + file, "[Version]\r\n"));
    }
    DriverInfCatalog::InfList infs;
    DriverInfCatalog::CollectInfFilesRecursive(PathObject(std::string(kDrv) + "\\"), infs);
    std::vector<std::string> names;
    for (const PathObject& inf : infs) {
        names.push_back(inf.GetName());
    }
    EXPECT_THAT(names, ElementsAre("c.inf", "b.inf", "a.inf"));
}

TEST_F(DriverInfCatalogTest, InitDriversIniBuildsFromTheDriverFolders) {
    UseProductIni("[GENERAL]\nDriverDirX64=Drivers\n");
    ASSERT_TRUE(
        WriteFile(std::string(kDrv) + "\\ps.inf", DriverInf("X64", kOneMfg, kPsModels, kPsInfo)));
    // InitDriversIni reaches the catalogue only through the registered builder, so this has to
    // come before it.
    DriverInfCatalog::Register();
    EXPECT_TRUE(InitDriversIni(false));
    EXPECT_EQ(DriversIni::GetGlobalList().GetValue("Vantrel M1100", "PSName"), "Vantrel M1100 PS");
    // The lookup takes the full driver name with its stream word, not the model name "Vantrel
    // M2200".
    EXPECT_TRUE(DriversIni::IsOurDriver("Vantrel M2200 PS", nullptr, nullptr));
}

TEST(TrimAndUnquoteTest, TrimsThenRemovesOnePairOfQuotes) {
    // Spaces inside the quotes survive because trimming is not repeated. A lone quote is not a
    // pair, nor is a quote at one end only.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"  \"a b\"  ", "a b"}, {"\" a \"", " a "}, {"\"", "\""}, {"x\"", "x\""}};
    for (const auto& c : cases) {
        CStdStr text = c.text;
        TrimAndUnquote(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

}  // namespace
