// The printer functions of CGF scripts: unique printer and share names for new printers, a
// share-name check, sharing a printer, its port, the Windows default printer, test pages, the
// models, streams and drivers of the driver list, and the installed models, printers and drivers.
//
// MakePrinterName and MakeShareName (group ScriptAppFncts) keep the names they hand out in the
// host's printer-name and share-name lists (ScriptHost), so that no name is handed out twice;
// without a host they log that and give kFailure. The other functions belong to the group
// ScriptFncts and keep nothing. A spooler call that fails gives its Windows error code, logged
// with the function's own line and then "ERROR - " and the system's text of the code.
//
// GUI thread only; the spooler calls and a picture test page's printing block it.
#pragma once

#include <wx/print.h>

#include "core/CStdStr.h"
#include "functions/FunctionCall.h"

namespace scriptfunctions {

// Results of their own.
inline constexpr int kPrinterNameNotMade = 1801;
inline constexpr int kShareNameNotMade = 1215;
// The 32-bit patterns 0xE0000001 to 0xE0000004 as the scripts see them.
inline constexpr int kPrinterNotSetUp = -536870911;
inline constexpr int kUnknownPrintError = -536870910;
inline constexpr int kNoPrinterOfModel = -536870909;
inline constexpr int kPrinterListingFailed = -536870908;

// requested name, ref name, "useInstalled", "cleanList" (the fourth argument only).
int MakePrinterName(FunctionCall& call);
int MakeShareName(FunctionCall& call);
// share name: 0 when no local printer is shared under it (ignoring case), else 1.
int IsSharedNameValid(FunctionCall& call);
// printer[, picture file]: the printer's own Windows test page, or the picture printed on it.
int PrintTestPage(FunctionCall& call);
// printer: made the Windows default printer.
int SetDefaultPrt(FunctionCall& call);
// printer, share name.
int SharePrinter(FunctionCall& call);
// printer, port.
int SetPrinterPort(FunctionCall& call);
// model, "Streams" | "Driver" | "Model" (with the model "All"), ref value.
int GetModelItem(FunctionCall& call);
// ref model.
int IsModelInstalled(FunctionCall& call);
// model, ref printer.
int GetDefaultPrt(FunctionCall& call);
// printer-driver name, ref port.
int IsDriverInstalled(FunctionCall& call);

// How PrintTestPage prints a picture page: PrintPictureTestPage (framework/PrintTestPage.h),
// unless a test replaces it to give the toolkit's rarer answers; null restores it.
using PicturePrinter = wxPrinterError (*)(const CStdStr& printer, const CStdStr& picture);
void SetPicturePrinterForTests(PicturePrinter printer);

}  // namespace scriptfunctions
