// PrintTestPage: the printout of a picture test page, and the printing of one without a dialog.
//
// The printout has one page, which shows one Windows bitmap (BMP) file scaled to fit the page
// with a margin and centred: the picture of W by H pixels, with 50 of its pixels of margin on
// every side, is scaled by the smaller of w / (W + 100) and h / (H + 100) for a page of w by h
// device units. A picture that does not load draws nothing (its page is still printed).
//
// PrintPictureTestPage prints such a printout on a named printer through the toolkit's printer
// without a dialog (SpoolerPrinting.h carries it to the spooler).
//
// GUI thread only.
#pragma once

#include <wx/print.h>

#include "core/CStdStr.h"

class PrintTestPage : public wxPrintout {
  public:
    // title: the document's name in the print queue; imagePath: the picture's Windows path.
    PrintTestPage(const CStdStr& title, const CStdStr& imagePath);
    ~PrintTestPage() override;

    // True for page 1 to the page count (1).
    bool HasPage(int page) override;
    // Draws the picture on the printing framework's DC (see the top of this file). Without a DC:
    // logs "PrintOut::OnPrintPage: Invalid Printer" and gives false.
    bool OnPrintPage(int page) override;
    // Pages 1 to the page count, all of them selected.
    void GetPageInfo(int* minPage, int* maxPage, int* selectedFrom, int* selectedTo) override;

  private:
    CStdStr imagePath_;
    int pageCount_;
};

// The print quality of a picture test page: DMRES_MEDIUM.
inline constexpr int kTestPageQuality = -3;

// Whether the locale (a code such as "en_US", compared ignoring case) prints on Letter paper: the
// locales of the Americas that use it, en_US, en_JM, en_CA, en_029, en_TT, fr_CA, es_MX, es_GT,
// es_CR, es_PA, es_DO, es_VE, es_CO, es_AR, es_CL, es_UY, es_PY, es_BO, es_SV, es_HN, es_NI and
// es_PR. Every other locale prints on the printer's own paper.
bool UsesLetterPaper(const CStdStr& localeCode);

// Prints a PrintTestPage of the picture, titled with the printer's name, on the printer without a
// dialog and without parent window: the print data name the printer (the Windows default printer
// stays as it is), print quality kTestPageQuality, and Letter paper (215.9 by 279.4 mm) when the
// user's locale (GetUserLocaleCode) uses it. The toolkit's answer: wxPRINTER_NO_ERROR when the
// page was printed, wxPRINTER_ERROR when the printer cannot print (it is not there, the spooler
// is down), wxPRINTER_CANCELLED when the printing stopped.
wxPrinterError PrintPictureTestPage(const CStdStr& printer, const CStdStr& picture);
