/*
 * Prints the toolkit's printouts by drawing their pages to a bitmap and queuing them with the
 * platform's spooler as PNG pictures. InstallSpoolerPrinting sets the factory from which a
 * wxPrinter gets its SpoolerPrinter, so it has to run before that wxPrinter is created. Print
 * checks the printer, works out the page size, lets the printout draw page after page on the same
 * bitmap and then queues one job. As the job is added only after the last page, a cancelled
 * printout leaves nothing in the queue.
 */
#include "framework/controls/SpoolerPrinting.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <string>
#include <utility>
#include <vector>

#include "core/DebugLog.h"
#include "framework/base/WxBridge.h"
#include "platform/Spooler.h"

namespace {

// The screen's resolution that the printout scales its drawing against.
constexpr int kScreenDpi = 96;
// Tenths of a millimetre in an inch.
constexpr double kTenthsMmPerInch = 254.0;

// The toolkit's papers with their Windows numbers.
constexpr std::pair<wxPaperSize, int32_t> kPaperNumbers[] = {
    {wxPAPER_LETTER, platform::kPaperLetter},
    {wxPAPER_LETTERSMALL, 2},
    {wxPAPER_TABLOID, 3},
    {wxPAPER_LEDGER, 4},
    {wxPAPER_LEGAL, platform::kPaperLegal},
    {wxPAPER_STATEMENT, 6},
    {wxPAPER_EXECUTIVE, 7},
    {wxPAPER_A3, 8},
    {wxPAPER_A4, platform::kPaperA4},
    {wxPAPER_A4SMALL, 10},
    {wxPAPER_A5, 11},
    {wxPAPER_B4, 12},
    {wxPAPER_B5, 13},
};

// Gives 0 for a paper that is not in the table, and the job then carries 0 as its paper size.
int32_t WindowsPaperNumber(wxPaperSize paper) {
    for (const auto& [known, number] : kPaperNumbers) {
        if (known == paper) {
            return number;
        }
    }
    return 0;
}

// The Windows default printer's name; empty when there is none.
CStdStr DefaultPrinter() {
    char name[256] = {};
    uint32_t size = sizeof name;
    return platform::GetDefaultPrinter(name, &size) ? CStdStr(name) : CStdStr();
}

// The picture on the DC's bitmap as PNG bytes; empty when it cannot be made.
std::string PngOf(const wxBitmap& bitmap) {
    // The toolkit can save PNG only with its handler registered. The check avoids adding a second
    // one, and AddHandler takes ownership of the new handler.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    wxMemoryOutputStream out;
    if (!bitmap.ConvertToImage().SaveFile(out, wxBITMAP_TYPE_PNG)) {
        return {};
    }
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Works without dialogs: Setup reports false and PrintDialog gives no DC, so printer, paper and
// orientation come from the print data alone, whatever the prompt argument says.
class SpoolerPrinter : public wxPrinterBase {
  public:
    explicit SpoolerPrinter(wxPrintDialogData* data) : wxPrinterBase(data) {}

    bool Setup(wxWindow* /*parent*/) override { return false; }
    wxDC* PrintDialog(wxWindow* /*parent*/) override { return nullptr; }

    bool Print(wxWindow* /*parent*/, wxPrintout* printout, bool /*prompt*/) override {
        // The toolkit's static error field is where a caller of wxPrinter::GetLastError can tell a
        // cancelled printout from a failed one after Print gave false.
        sm_lastError = print(*printout);
        return sm_lastError == wxPRINTER_NO_ERROR;
    }

  private:
    wxPrinterError print(wxPrintout& printout) {
        const wxPrintData& data = m_printDialogData.GetPrintData();
        CStdStr printer = FromWxString(data.GetPrinterName());
        if (printer.empty()) {
            printer = DefaultPrinter();
        }
        platform::PrinterHandle handle = platform::kNullPrinterHandle;
        if (printer.empty() || !platform::OpenPrinter(printer, &handle, nullptr)) {
            GetDebugLog() << "SpoolerPrinter::Print: cannot open the printer " << printer
                          << std::endl;
            return wxPRINTER_ERROR;
        }
        // Opening only shows that the printer can be reached. The job is added by printer name
        // later, so the handle is not kept while the pages are drawn.
        platform::ClosePrinter(handle);

        const wxPaperSize paper =
            data.GetPaperId() == wxPAPER_NONE ? wxPAPER_A4 : data.GetPaperId();
        wxSize tenthsMm = wxThePrintPaperDatabase->GetSize(paper);
        // The paper database gives an empty size for a paper it does not know; the page then gets
        // the size of A4.
        if (tenthsMm.x <= 0 || tenthsMm.y <= 0) {
            tenthsMm = wxThePrintPaperDatabase->GetSize(wxPAPER_A4);
        }
        if (data.GetOrientation() == wxLANDSCAPE) {
            // A4 goes from 2100 by 2970 tenths of a millimetre to 2970 by 2100.
            tenthsMm = wxSize(tenthsMm.y, tenthsMm.x);
        }
        // Tenths of a millimetre over 254 are inches, times the dots per inch. At 100 dpi, A4's
        // 2100 would give 826.77 and so 826 pixels, as the cast drops the fraction.
        const wxSize pixels(static_cast<int>(tenthsMm.x * kPrinterDpi / kTenthsMmPerInch),
                            static_cast<int>(tenthsMm.y * kPrinterDpi / kTenthsMmPerInch));

        wxBitmap page(pixels.x, pixels.y, 24);
        wxMemoryDC dc(page);
        // The DC, the resolutions and the sizes are set before printPages, because a printout may
        // lay out its pages from them as early as OnPreparePrinting.
        printout.SetDC(&dc);
        printout.SetPPIScreen(kScreenDpi, kScreenDpi);
        printout.SetPPIPrinter(kPrinterDpi, kPrinterDpi);
        printout.SetPageSizePixels(pixels.x, pixels.y);
        // Whole millimetres, rounded down: a letter page's 2159 tenths become 215.
        printout.SetPageSizeMM(tenthsMm.x / 10, tenthsMm.y / 10);
        printout.SetPaperRectPixels(wxRect(0, 0, pixels.x, pixels.y));

        std::vector<std::string> pages;
        const wxPrinterError result = printPages(printout, dc, page, pages);
        // The DC is a local of this function, so the printout must not keep its address; this
        // comes before the result is looked at and so covers a cancelled printout too.
        printout.SetDC(nullptr);
        if (result != wxPRINTER_NO_ERROR) {
            return result;
        }
        platform::PrintJobScript job;
        job.document = FromWxString(printout.GetTitle());
        job.paperSize = WindowsPaperNumber(paper);
        job.printQuality = data.GetQuality();
        job.pagePngs = std::move(pages);
        if (platform::AddPrintJob(printer, job) == 0) {
            GetDebugLog() << "SpoolerPrinter::Print: the job could not be queued on " << printer
                          << std::endl;
            return wxPRINTER_ERROR;
        }
        return wxPRINTER_NO_ERROR;
    }

    // The printout's calls for its pages; each page drawn goes into pages as PNG.
    static wxPrinterError printPages(wxPrintout& printout, wxMemoryDC& dc, wxBitmap& page,
                                     std::vector<std::string>& pages) {
        // The calls follow the order a wxPrintout expects: prepare, page range, begin printing,
        // begin document, the pages, end document, end printing.
        printout.OnPreparePrinting();
        int minPage = 0;
        int maxPage = 0;
        int fromPage = 0;
        int toPage = 0;
        printout.GetPageInfo(&minPage, &maxPage, &fromPage, &toPage);
        printout.OnBeginPrinting();
        wxPrinterError result = wxPRINTER_NO_ERROR;
        if (!printout.OnBeginDocument(fromPage, toPage)) {
            result = wxPRINTER_CANCELLED;
        }
        // A range of 2 to 4 draws pages 2, 3 and 4, and ends sooner at the first number that
        // HasPage denies.
        for (int number = fromPage;
             result == wxPRINTER_NO_ERROR && number <= toPage && printout.HasPage(number);
             ++number) {
            // The bitmap and DC are reused, so scale and origin left by the previous page are
            // reset before its picture is cleared to white.
            dc.SetUserScale(1.0, 1.0);
            dc.SetDeviceOrigin(0, 0);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            if (!printout.OnPrintPage(number)) {
                result = wxPRINTER_CANCELLED;
                break;
            }
            // A bitmap has to be out of the memory DC before it is read; it is selected again for
            // the next page.
            dc.SelectObject(wxNullBitmap);
            pages.push_back(PngOf(page));
            dc.SelectObject(page);
        }
        // OnEndDocument is called only when no step was cancelled, while OnEndPrinting follows in
        // either case to match OnBeginPrinting.
        if (result == wxPRINTER_NO_ERROR) {
            printout.OnEndDocument();
        }
        printout.OnEndPrinting();
        return result;
    }
};

// Replaces only the making of printers; the rest, such as the dialogs, stays with the toolkit's
// native factory.
class SpoolerPrintFactory : public wxNativePrintFactory {
  public:
    wxPrinterBase* CreatePrinter(wxPrintDialogData* data) override {
        return new SpoolerPrinter(data);
    }
};

}  // namespace

void InstallSpoolerPrinting() {
    // A repeated call finds this factory in place and does nothing. SetPrintFactory takes
    // ownership of the new factory and deletes the one before it.
    if (dynamic_cast<SpoolerPrintFactory*>(wxPrintFactory::GetFactory()) == nullptr) {
        wxPrintFactory::SetPrintFactory(new SpoolerPrintFactory);
    }
}
