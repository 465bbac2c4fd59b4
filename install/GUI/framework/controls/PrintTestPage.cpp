/*
 * Prints one bitmap, fitted to the page, without showing a dialog. The printing function fills in
 * the print data and hands a printout to the toolkit's printer, which calls back for the page
 * range and the drawing. The drawing sets scale and origin on the DC first, so that the bitmap
 * itself can go to (0, 0). The user's locale decides whether Letter paper is asked for.
 */
#include "framework/controls/PrintTestPage.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/log.h>

#include <algorithm>
#include <array>

#include "core/DebugLog.h"
#include "core/LanguageTable.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/SpoolerPrinting.h"
#include "platform/AsciiText.h"

namespace {

// The picture's margin on every side, in its own pixels.
constexpr int kMargin = 50;

constexpr std::array<const char*, 22> kLetterLocales = {
    "en_US", "en_JM", "en_CA", "en_029", "en_TT", "fr_CA", "es_MX", "es_GT",
    "es_CR", "es_PA", "es_DO", "es_VE",  "es_CO", "es_AR", "es_CL", "es_UY",
    "es_PY", "es_BO", "es_SV", "es_HN",  "es_NI", "es_PR",
};

}  // namespace

PrintTestPage::PrintTestPage(const CStdStr& title, const CStdStr& imagePath)
    : wxPrintout(ToWxString(title)), imagePath_(imagePath), pageCount_(1) {}

PrintTestPage::~PrintTestPage() = default;

bool PrintTestPage::HasPage(int page) {
    return page >= 1 && page <= pageCount_;
}

bool PrintTestPage::OnPrintPage(int /*page*/) {
    wxDC* dc = GetDC();
    if (dc == nullptr) {
        GetDebugLog() << "PrintOut::OnPrintPage: Invalid Printer" << std::endl;
        return false;
    }
    wxBitmap picture;
    {
        // A picture that does not load is an empty page, not a message box of the toolkit.
        wxLogNull quiet;
        picture.LoadFile(ToWxPath(imagePath_), wxBITMAP_TYPE_BMP);
    }
    // Size 0 stands for a picture that did not load; the two margins still keep the divisors below
    // at 100.
    const int width = picture.IsOk() ? picture.GetWidth() : 0;
    const int height = picture.IsOk() ? picture.GetHeight() : 0;
    int pageWidth = 0;
    int pageHeight = 0;
    dc->GetSize(&pageWidth, &pageHeight);
    const float scale =
        std::min(static_cast<float>(pageWidth) / static_cast<float>(width + 2 * kMargin),
                 static_cast<float>(pageHeight) / static_cast<float>(height + 2 * kMargin));
    dc->SetUserScale(scale, scale);
    // Half the space left over, plus the scaled margin. A 500 by 700 picture on a 5000 by 6000
    // page has scale 7.5: with margins it is 4500 wide, so x is 250 + 375 = 625.
    const int x = static_cast<int>(
        (static_cast<float>(pageWidth) - scale * static_cast<float>(width + 2 * kMargin)) * 0.5f +
        scale * kMargin);
    const int y = static_cast<int>(
        (static_cast<float>(pageHeight) - scale * static_cast<float>(height + 2 * kMargin)) * 0.5f +
        scale * kMargin);
    dc->SetDeviceOrigin(x, y);
    if (picture.IsOk()) {
        dc->DrawBitmap(picture, 0, 0, false);
    }
    return true;
}

void PrintTestPage::GetPageInfo(int* minPage, int* maxPage, int* selectedFrom, int* selectedTo) {
    *minPage = 1;
    *maxPage = pageCount_;
    *selectedFrom = 1;
    *selectedTo = pageCount_;
}

// The whole code has to match, so "en" alone gives false.
bool UsesLetterPaper(const CStdStr& localeCode) {
    return std::any_of(kLetterLocales.begin(), kLetterLocales.end(), [&](const char* locale) {
        return platform::EqualIgnoringCase(localeCode, locale);
    });
}

wxPrinterError PrintPictureTestPage(const CStdStr& printer, const CStdStr& picture) {
    InstallSpoolerPrinting();
    wxPrintData data;
    data.SetPrinterName(ToWxString(printer));
    data.SetQuality(kTestPageQuality);
    if (UsesLetterPaper(GetUserLocaleCode())) {
        data.SetPaperId(wxPAPER_LETTER);
    }
    // Takes a copy of the data, so name, quality and paper must be set before this line.
    wxPrintDialogData dialogData(data);
    wxPrinter toolkitPrinter(&dialogData);
    PrintTestPage page(printer, picture);
    toolkitPrinter.Print(nullptr, &page, false);
    // Print itself gives just a bool; the last error tells a cancelled print from a failed one.
    return wxPrinter::GetLastError();
}
