/*
 * Tests the test page at two levels. The printout is first driven directly, with an SVG or memory
 * DC in place of the printer, to check scale, origin and pixels. Then whole prints go to printers
 * seeded in the platform's spooler, and the resulting jobs are read back for title, paper, quality
 * and page size. Pictures are written as BMP files by the fixture before the code under test loads
 * them.
 */
#include "framework/controls/PrintTestPage.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcsvg.h>
#include <wx/image.h>

#include <string>
#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "platform/Spooler.h"

namespace {

class PrintTestPageTest : public guitest::GuiTest {
  protected:
    // Writes a picture of the size, all of the colour, as a BMP file at the Windows path.
    static void WritePicture(const std::string& path, int width, int height,
                             const wxColour& colour = *wxRED) {
        // A failed ASSERT here leaves this helper only; the calling test goes on, and then fails
        // as well for want of the picture.
        ASSERT_TRUE(MakeDirs(path.substr(0, path.rfind('\\'))));
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        ASSERT_TRUE(image.SaveFile(ToWxPath(path), wxBITMAP_TYPE_BMP));
    }

    static void SeedPrinter(const std::string& name) {
        platform::PrinterInfo2 info;
        info.printerName = name;
        info.portName = "LPT1:";
        info.driverName = "Vantrel Driver";
        info.printProcessor = "WinPrint";
        info.datatype = "RAW";
        info.attributes = platform::kPrinterAttributeLocal;
        ASSERT_EQ(platform::SeedPrinter(info), 0u);
    }

    static std::string DefaultPrinter() {
        char name[256] = {};
        // Passed in as the buffer's capacity; when the call fails the helper answers with an empty
        // name.
        uint32_t size = sizeof name;
        return platform::GetDefaultPrinter(name, &size) ? name : "";
    }
};

// One picture on one page, with the scale and device origin expected after OnPrintPage.
struct ScaleCase {
    int pictureWidth;  // 0: no picture file
    int pictureHeight;
    int pageWidth;
    int pageHeight;
    double scale;
    wxPoint origin;
};

// The origins are truncated, not rounded. In the second case the scale is 5000 / 800 = 6.25, so
// the margin is 312.5 and x becomes 312; y is (6000 - 3750) / 2 + 312.5 = 1437.5 and becomes 1437.
// In the third, 600 / 100 = 6 is smaller than 800 / 100 = 8, which leaves 200 units of height to
// halve: y = 100 + 300.
const ScaleCase kScales[] = {
    // The smaller of 5000 / 600 and 6000 / 800.
    {500, 700, 5000, 6000, 7.5, {625, 375}},
    {700, 500, 5000, 6000, 6.25, {312, 1437}},
    // Without a picture the page holds a 100 by 100 area.
    {0, 0, 600, 800, 6.0, {300, 400}},
};

TEST_F(PrintTestPageTest, ThePictureIsScaledToFitThePageWithAMarginAndCentred) {
    for (const ScaleCase& c : kScales) {
        const std::string picture = "C:\\Pictures\\page.bmp";
        if (c.pictureWidth > 0) {
            WritePicture(picture, c.pictureWidth, c.pictureHeight);
        }
        // The case of width 0 names a file that was not written, to take the path of a failed
        // load.
        PrintTestPage page("Laser", c.pictureWidth > 0 ? picture : "C:\\Pictures\\none.bmp");
        wxSVGFileDC dc(ToWxPath("C:\\Temp\\page.svg"), c.pageWidth, c.pageHeight);
        page.SetDC(&dc);
        EXPECT_TRUE(page.OnPrintPage(1)) << c.pictureWidth;
        double x = 0;
        double y = 0;
        dc.GetUserScale(&x, &y);
        EXPECT_DOUBLE_EQ(x, c.scale) << c.pictureWidth;
        EXPECT_DOUBLE_EQ(y, c.scale) << c.pictureWidth;
        EXPECT_EQ(dc.GetDeviceOrigin(), c.origin) << c.pictureWidth;
        // The height decides the scale here (8 pixel-hundreds times 7.5 fill all 6000 units), so
        // the vertical margins are exactly 375 and the horizontal ones 625.
        if (c.pictureWidth == 500) {
            // Drawn 3750 by 5250 device units, with equal margins at both sides.
            EXPECT_EQ(dc.LogicalToDeviceXRel(500), 3750);
            EXPECT_EQ(dc.LogicalToDeviceYRel(700), 5250);
            EXPECT_EQ(dc.LogicalToDeviceX(0), 5000 - dc.LogicalToDeviceX(500));
            EXPECT_EQ(dc.LogicalToDeviceY(0), 6000 - dc.LogicalToDeviceY(700));
        }
        // The DC is destroyed before the page, at the end of each pass, so the page must not keep
        // its pointer.
        page.SetDC(nullptr);
    }
    // The missing picture must not leave a log line either.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PrintTestPageTest, ThePictureIsDrawnWhereTheScaleAndOriginPutIt) {
    WritePicture("C:\\Pictures\\red.bmp", 10, 10);
    PrintTestPage page("Laser", "C:\\Pictures\\red.bmp");
    // Scale 1: the picture stands at (50, 105) on a 110 by 220 page.
    wxBitmap surface(110, 220, 24);
    // The picture with margins is 110 by 110, so the width gives 110 / 110 = 1 and the height 2; y
    // is (220 - 110) / 2 + 50 = 105.
    wxMemoryDC dc(surface);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    page.SetDC(&dc);
    ASSERT_TRUE(page.OnPrintPage(1));
    page.SetDC(nullptr);
    // The bitmap has to be out of the DC before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = surface.ConvertToImage();
    // The picture covers x 50 to 59 and y 105 to 114: the first point lies inside it, the second
    // left of it and the third above it.
    EXPECT_EQ(wxColour(image.GetRed(55, 110), image.GetGreen(55, 110), image.GetBlue(55, 110)),
              *wxRED);
    EXPECT_EQ(wxColour(image.GetRed(45, 110), image.GetGreen(45, 110), image.GetBlue(45, 110)),
              *wxWHITE);
    EXPECT_EQ(wxColour(image.GetRed(55, 100), image.GetGreen(55, 100), image.GetBlue(55, 100)),
              *wxWHITE);
}

TEST_F(PrintTestPageTest, APrintoutHasOnePageAndNeedsADeviceContext) {
    PrintTestPage page("Laser", "C:\\Pictures\\page.bmp");
    EXPECT_EQ(page.GetTitle(), "Laser");
    EXPECT_TRUE(page.HasPage(1));
    EXPECT_FALSE(page.HasPage(2));
    EXPECT_FALSE(page.HasPage(0));
    int info[4] = {-1, -1, -1, -1};
    page.GetPageInfo(&info[0], &info[1], &info[2], &info[3]);
    EXPECT_EQ(std::vector<int>(info, info + 4), (std::vector<int>{1, 1, 1, 1}));
    // No SetDC call came before, so GetDC gives null.
    EXPECT_FALSE(page.OnPrintPage(1));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"PrintOut::OnPrintPage: Invalid Printer"});
}

TEST_F(PrintTestPageTest, TheLocalesOfTheAmericasThatUseLetterPaper) {
    const struct {
        const char* locale;
        bool letter;
    } cases[] = {
        {"en_US", true},  {"EN_us", true},  {"en_029", true}, {"es_PR", true}, {"fr_CA", true},
        {"en_GB", false}, {"fr_FR", false}, {"es_ES", false}, {"en", false},   {"", false},
    };
    // Covers a different letter case, a language without a region and an empty code; the last two
    // must not match.
    for (const auto& c : cases) {
        EXPECT_EQ(UsesLetterPaper(c.locale), c.letter) << c.locale;
    }
}

// The default is a printer other than the target, so a job sent to the default, or a changed
// default, would show.
TEST_F(PrintTestPageTest, ATestPageBecomesAJobOnThePrinterWithoutChangingTheDefault) {
    SeedPrinter("Office Laser");
    SeedPrinter("Other");
    ASSERT_TRUE(platform::SetDefaultPrinter("Other"));
    WritePicture("C:\\Pictures\\page.bmp", 50, 70);
    const struct {
        uint32_t languageId;
        int32_t paper;
    } cases[] = {
        {0x0409, platform::kPaperLetter},  // en_US
        {0x0809, platform::kPaperA4},      // en_GB: the printer's own paper
    };
    for (const auto& c : cases) {
        ChangeProfile(
            [&](platform::MachineProfile& profile) { profile.languageId = c.languageId; });
        ASSERT_EQ(PrintPictureTestPage("Office Laser", "C:\\Pictures\\page.bmp"),
                  wxPRINTER_NO_ERROR);
        const std::vector<platform::SpooledJob> jobs = platform::GetSpooledJobs("Office Laser");
        ASSERT_FALSE(jobs.empty());
        // Both passes print to the same printer, so the newest job is the one to look at.
        EXPECT_EQ(jobs.back().document, "Office Laser");
        EXPECT_EQ(jobs.back().paperSize, c.paper) << c.languageId;
        EXPECT_EQ(jobs.back().printQuality, -3);
        ASSERT_EQ(jobs.back().pageFiles.size(), 1u);
        // The page is the printer's page at 150 dots per inch.
        wxImage printed;
        ASSERT_TRUE(printed.LoadFile(ToWxPath(jobs.back().pageFiles[0]), wxBITMAP_TYPE_PNG));
        // Letter is 8.5 inches wide: 8.5 * 150 = 1275. A4 is 210 mm: 210 / 25.4 * 150 is about
        // 1240.
        EXPECT_EQ(printed.GetWidth(), c.paper == platform::kPaperLetter ? 1275 : 1240);
        EXPECT_EQ(DefaultPrinter(), "Other");
    }
    EXPECT_TRUE(platform::GetSpooledJobs("Other").empty());
}

// The picture exists, so the unknown printer name is what makes the print fail.
TEST_F(PrintTestPageTest, AnUnknownPrinterGivesThePrinterError) {
    WritePicture("C:\\Pictures\\page.bmp", 50, 70);
    EXPECT_EQ(PrintPictureTestPage("Nowhere", "C:\\Pictures\\page.bmp"), wxPRINTER_ERROR);
    EXPECT_TRUE(platform::GetSpooledJobs("Nowhere").empty());
}

}  // namespace
