// SpoolerPrinting: the toolkit's printing carried to the machine's print spooler.
//
// The toolkit's printer (wxPrinter) takes its implementation from the print factory;
// InstallSpoolerPrinting makes that factory ours, so that a document printed without a dialog
// becomes a job in the queue of a printer of the machine (platform/Spooler.h), as Windows printing
// makes one. NOTE: the toolkit's GTK module installs a factory of its own once the application is
// made, so the program's printing calls install this one just before they print:
// 1. The printer is the one the print data name, else the Windows default printer; it must open
//    (OpenPrinter), else the printing fails with wxPRINTER_ERROR.
// 2. The page: the print data's paper (A4, the printer's own paper, when they name none), turned
//    for landscape, at kPrinterDpi dots per inch: a white memory DC of that size in device pixels.
// 3. The printout gets the usual calls (OnPreparePrinting, GetPageInfo, OnBeginPrinting,
//    OnBeginDocument, OnPrintPage for each page of the range that it has, OnEndDocument,
//    OnEndPrinting). A printout that refuses to begin the document, or a page that reports
//    false, ends the printing with wxPRINTER_CANCELLED and queues nothing.
// 4. The pages, each as a PNG picture, make one job in the printer's queue (AddPrintJob): the
//    printout's title as document name, the paper's Windows number (DMPAPER_...; 0 for a paper
//    Windows does not number) and the print quality as the print data hold it. A job that cannot
//    be queued fails with wxPRINTER_ERROR.
// Print with a prompt shows no dialog either; the print and setup dialogs are not offered.
//
// GUI thread only.
#pragma once

// The printer's resolution, in dots per inch, in both directions.
inline constexpr int kPrinterDpi = 150;

// Makes the toolkit print through the spooler (see above), unless it does already.
void InstallSpoolerPrinting();
