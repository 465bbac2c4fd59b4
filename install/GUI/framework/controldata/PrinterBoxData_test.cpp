/*
 * Loads one small driver list and compares the items, filters and log lines that the printer and
 * manufacturer lists give for it. Each test sets a filter or parameters where it needs them,
 * fills, and reads the items back. Where only the choice and order of models matter, ModelsOf
 * reduces the items to their first field.
 */
#include "framework/controldata/PrinterBoxData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/ManufacturerBoxData.h"
#include "script/DriversIni.h"

namespace {

// M has the streams PCL and PS, PS its default, both with an INF; N's default stream PS has no
// INF; Bare names no streams. The default machine is a 64-bit XP.
constexpr char kPrinterDriversIni[] = R"([Manufacturer]
M1=Vantrel
M2=Fax Co

[Vantrel]
P1=M
P2=N
P3=Laser Fax 1
P4=Bare

[Fax Co]
P1=FaxJet

[M]
Streams=PCL,PS
DefaultDriver=PS
PCLName=M PCL
PSName=M PS
PCLDisplay=M (PCL)
PSDisplay=M (PS)
PCL.INF=m_pcl.inf
PSINF.X64=m_ps.inf

[N]
Streams=PCL,PS
DefaultDriver=PS
PCLName=N PCL
PSName=N PS
PCL.INF=n_pcl.inf
PSDisplay=N (PS)

[Laser Fax 1]
Streams=PCL
DefaultDriver=PCL
PCLName=LF PCL
PCL.INF=lf.inf

[Bare]
DefaultDriver=PCL
PCLName=Bare PCL
PCL.INF=bare.inf

[FaxJet]
Streams=GDI
DefaultDriver=GDI
GDIName=FaxJet GDI
GDI.INF=fj.inf
)";

class PrinterBoxDataTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(WriteFile("C:\\Config\\Drivers.ini", kPrinterDriversIni));
        // The driver list is global and has to be loaded before a test fills its data;
        // ManufacturerBoxData reads it as early as its constructor.
        ASSERT_TRUE(DriversIni::Initialize("C:\\Config\\Drivers.ini", nullptr));
    }

    // The model of each item (its first field).
    static std::vector<std::string> ModelsOf(const BoxData& data) {
        std::vector<std::string> models;
        for (const CStdStr& item : data.GetItems()) {
            // "M|M (PS)|PS|M PS|Printer0" gives "M".
            models.push_back(item.substr(0, item.find('|')));
        }
        return models;
    }
};

// M names PCL,PS but lists PS first, as its default. N's default PS has no INF and gives no item,
// so its PCL gets Printer0. Bare names no streams, which is logged and gives no item.
TEST_F(PrinterBoxDataTest, AllStreamsListsEachStreamWithAnInfTheDefaultFirst) {
    PrinterBoxData data(PrinterBoxData::kAllStreams);
    data.Fill();
    EXPECT_EQ(data.GetItems(), (std::vector<CStdStr>{
                                   "M|M (PS)|PS|M PS|Printer0",
                                   "M|M (PCL)|PCL|M PCL|Printer1",
                                   "N||PCL|N PCL|Printer0",
                                   "Laser Fax 1||PCL|LF PCL|Printer0",
                                   "FaxJet||GDI|FaxJet GDI|Printer0",
                               }));
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "PrinterBoxData::ListModels: no driver streams for model Bare"});
}

// N drops out: only its default PS is tried, and PCL does not stand in for it. Bare is listed
// here, because this kind does not ask for the streams of a model, and so nothing is logged
// either.
TEST_F(PrinterBoxDataTest, DefaultStreamListsAModelOnlyWhenItsDefaultStreamHasAnInf) {
    PrinterBoxData data(PrinterBoxData::kDefaultStream);
    data.Fill();
    EXPECT_EQ(data.GetItems(), (std::vector<CStdStr>{
                                   "M|M (PS)|PS|M PS|Printer0",
                                   "Laser Fax 1||PCL|LF PCL|Printer0",
                                   "Bare||PCL|Bare PCL|Printer0",
                                   "FaxJet||GDI|FaxJet GDI|Printer0",
                               }));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(PrinterBoxDataTest, IncludeAndExcludeParameters) {
    const struct {
        std::vector<CStdStr> parameters;
        std::vector<std::string> models;
    } cases[] = {
        // An exclude entry is found in the name with exact case.
        {{"~Fax"}, {"M", "Bare"}},
        {{"~fax"}, {"M", "Laser Fax 1", "Bare", "FaxJet"}},
        // "~" alone and empty parameters add nothing to either list.
        {{"~", ""}, {"M", "Laser Fax 1", "Bare", "FaxJet"}},
        // Include entries compare whole names ignoring case.
        {{"m", "FAXJET", "Laser"}, {"M", "FaxJet"}},
        {{"m", "faxjet", "~Jet"}, {"M"}},
        {{}, {"M", "Laser Fax 1", "Bare", "FaxJet"}},
    };
    // One object serves all cases, so each SetParameters has to empty both lists: the last case,
    // without parameters, would otherwise still be limited by "m", "faxjet" and "~Jet". N is in no
    // result, as its default stream has no INF.
    PrinterBoxData data(PrinterBoxData::kDefaultStream);
    for (const auto& c : cases) {
        data.SetParameters(c.parameters);
        data.Fill();
        EXPECT_EQ(ModelsOf(data), c.models) << testing::PrintToString(c.parameters);
    }
}

TEST_F(PrinterBoxDataTest, AddItemReplacesTheManufacturerFilter) {
    PrinterBoxData data(PrinterBoxData::kDefaultStream);
    // The manufacturer is found ignoring case: this reaches section "Fax Co".
    data.AddItem("fax co");
    EXPECT_TRUE(data.GetItems().empty()) << "the filter is not an item";
    data.Fill();
    EXPECT_EQ(ModelsOf(data), std::vector<std::string>{"FaxJet"});
    data.AddItem("Vantrel");
    data.Fill();
    EXPECT_EQ(ModelsOf(data), (std::vector<std::string>{"M", "Laser Fax 1", "Bare"}));
    EXPECT_EQ(data.GetManufacturerFilter(), std::vector<CStdStr>{"Vantrel"});

    // Several manufacturers list in the filter's order.
    data.FillModels({"Fax Co", "Vantrel", "No such maker"});
    // The unknown manufacturer adds no item but stays in the filter.
    EXPECT_EQ(ModelsOf(data), (std::vector<std::string>{"FaxJet", "M", "Laser Fax 1", "Bare"}));
    EXPECT_EQ(data.GetManufacturerFilter(),
              (std::vector<CStdStr>{"Fax Co", "Vantrel", "No such maker"}));
}

TEST_F(PrinterBoxDataTest, TheManufacturerListComesBackWholeOnEverySetItems) {
    ManufacturerBoxData data;
    EXPECT_EQ(data.GetItems(), (std::vector<CStdStr>{"Vantrel", "Fax Co"}));
    // The argument would leave one item if it were used; both manufacturers come back.
    data.SetItems({"Vantrel"});
    EXPECT_EQ(data.GetItems(), (std::vector<CStdStr>{"Vantrel", "Fax Co"}));

    // A driver list without the section has the one manufacturer "Printer".
    DriversIni::ClearGlobalList();
    // Clearing the driver list does not touch items already loaded, so it takes this call to show
    // the change.
    data.SetItems({});
    EXPECT_EQ(data.GetItems(), std::vector<CStdStr>{"Printer"});
}

}  // namespace
