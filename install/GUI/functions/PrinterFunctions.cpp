/*
 * Carries out the script functions that name, share, test and look up printers, drivers and
 * models. Each handler reads its arguments through the FunctionCall, asks PrinterOp, DriversIni or
 * the platform's spooler calls, stores an output under a `ref` argument where it has one, and logs
 * the outcome. Failures reported by Windows go back to the script as the Windows error code
 * itself. MakePrinterName and MakeShareName share one procedure and work on lists kept by the
 * ScriptHost, so their results depend on the calls made before; the other handlers keep nothing
 * between calls.
 */
#include "functions/PrinterFunctions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/controls/PrintTestPage.h"
#include "functions/ScriptHost.h"
#include "platform/ErrorText.h"
#include "platform/LastError.h"
#include "platform/Spooler.h"
#include "printing/PrinterOp.h"
#include "script/DriversIni.h"

namespace scriptfunctions {

namespace {

// The option words of MakePrinterName and MakeShareName.
constexpr char kUseInstalled[] = "useInstalled";
constexpr char kCleanList[] = "cleanList";

// GetModelItem's kinds of item, and the model name that asks for every model.
constexpr char kItemStreams[] = "Streams";
constexpr char kItemDriver[] = "Driver";
// Accepted only together with the model name "All"; any other model name is refused.
constexpr char kItemModel[] = "Model";
constexpr char kAllModels[] = "All";
// The separator of the items of GetModelItem's value.
constexpr char kItemSeparator[] = "|";

constexpr char kBothRequired[] = "ERROR - One or both of the required parameters is empty.";
constexpr char kSystemTextLine[] = "ERROR - %s";

// Null means that PrintPictureTestPage prints the picture; a test can put its own function here.
PicturePrinter gPicturePrinter = nullptr;

// The system's text of the Windows error code in the user's language, without inserts, trimmed
// at both ends; empty for a code without a text.
CStdStr SystemText(uint32_t code) {
    std::string text;
    // Ignoring inserts leaves placeholders such as %1 in the text, since there are no values here
    // to fill them. System texts usually end in a line break, which the trimming below removes so
    // that the log line stays whole.
    platform::FormatMessage(
        platform::kFormatMessageFromSystem | platform::kFormatMessageIgnoreInserts, code,
        platform::kLangUserDefault, text);
    CStdStr trimmed(text);
    trimmed.TrimLeft();
    trimmed.TrimRight();
    return trimmed;
}

// The name of the Windows default printer; empty when there is none.
CStdStr DefaultPrinterName() {
    uint32_t size = 0;
    // The first call passes no buffer and only asks for the size needed, which counts the
    // terminating zero; "Lab" needs 4.
    platform::GetDefaultPrinter(nullptr, &size);
    if (size == 0) {
        return CStdStr();
    }
    std::string name(size, '\0');
    if (!platform::GetDefaultPrinter(name.data(), &size)) {
        return CStdStr();
    }
    // Going through c_str() drops the terminating zero that the buffer includes, which would
    // otherwise become part of the name.
    return CStdStr(name.c_str());
}

// ---- MakePrinterName and MakeShareName: one procedure over one of the host's lists ----

struct NameMaking {
    // Member function that picks which of the host's two lists the procedure reads and extends.
    std::vector<CStdStr>& (ScriptHost::*list)();
    const char* clearedText;
    // Gets the names already taken and the requested one, and writes the name to hand out; false
    // means that it failed.
    bool (*make)(const std::vector<CStdStr>& existing, const CStdStr& requested, CStdStr& out);
    const char* madeText;
    const char* notMadeText;
    int notMadeResult;
};

constexpr NameMaking kPrinterNameMaking{
    &ScriptHost::GetPrinterNames,
    "Clearing list of printer names",
    [](const std::vector<CStdStr>& existing, const CStdStr& requested, CStdStr& out) {
        return PrinterOp::MakePrinterName(existing, requested, out);
    },
    "PrinterOp::MakePrinterName was successful",
    "ERROR - PrinterOp::MakePrinterName was not successful",
    kPrinterNameNotMade,
};

constexpr NameMaking kShareNameMaking{
    &ScriptHost::GetShareNames,
    "Clearing list of share names",
    PrinterOp::MakeUniqueShareName,
    "PrinterOp::MakeShareName was successful",
    "ERROR - PrinterOp::MakeShareName was not successful",
    kShareNameNotMade,
};

// Arguments: the requested name, the `ref` for the made name, then the two option words. The order
// of the steps matters: the list is emptied first, then the installed printers are read, then the
// name is made against the result. With both options the name is therefore checked against a list
// started afresh, without the names handed out earlier.
int MakeName(FunctionCall& call, const NameMaking& making) {
    // Taken before PadTo, which raises a shorter call to four arguments.
    const bool optionsPassed = call.Count() == 4;
    // Must come before any reference from Arg is kept: growing the argument vector can move its
    // elements and leave such a reference dangling.
    call.PadTo(4);
    const CStdStr& requested = call.Arg(0);
    // An empty request counts as done: no option is applied, the list stays as it is and no output
    // is stored.
    if (requested.empty()) {
        return kSuccess;
    }
    ScriptHost* host = ScriptHost::Get();
    if (host == nullptr) {
        call.Log(kLogError, "ERROR - No application keeps the names handed out.");
        return kFailure;
    }
    // A reference to the host's own list, so what is cleared or added here is still so at the next
    // call.
    std::vector<CStdStr>& names = (host->*making.list)();
    int result = kSuccess;
    if (optionsPassed && EqualIgnoreCase(call.Arg(3), kCleanList)) {
        // Empties only the list of this kind of name; MakePrinterName leaves the share names
        // alone.
        names.clear();
        call.Log(kLogInfo, making.clearedText);
    }
    if (EqualIgnoreCase(call.Arg(2), kUseInstalled)) {
        // Both lists are passed whichever kind of name is being made. One of them is the list
        // behind names, so the make step below works with what this call leaves there.
        if (PrinterOp::GetInstalledPrinters(host->GetPrinterNames(), host->GetShareNames())) {
            call.Log(kLogInfo, "PrinterOp::GetInstalledPrinters was successful");
        } else {
            call.Log(kLogError, "ERROR - PrinterOp::GetInstalledPrinters was not successful");
            // A failed listing does not stop the work: the name is still made from the list as it
            // stands. This result stays unless making the name fails too, whose own code then
            // replaces it.
            result = kPrinterListingFailed;
        }
    }
    CStdStr made;
    if (making.make(names, requested, made)) {
        call.Log(kLogInfo, making.madeText);
    } else {
        call.Log(kLogError, making.notMadeText);
        result = making.notMadeResult;
    }
    // NOTE: the name goes to the list even when the operation failed: whatever it handed out is
    // never handed out again.
    names.push_back(made);
    // Stored on failure as well, so a script must look at the result before it uses the name.
    call.Store(1, made);
    return result;
}

// ---- GetModelItem's values ----

// The default stream, then "|" and each other stream of the model for the running system.
CStdStr StreamsItem(const CStdStr& model) {
    std::vector<CStdStr> streams;
    DriversIni::GetStreamsForCurrentOS(model, streams);
    const CStdStr defaultStream = DriversIni::GetDefaultStream(model);
    CStdStr value = defaultStream;
    for (const CStdStr& stream : streams) {
        // The default stream already leads the value, so it is skipped here in any letter case.
        // With default "A" and streams A, B and C the value is "A|B|C".
        if (!EqualIgnoreCase(stream, defaultStream.c_str())) {
            value += kItemSeparator + stream;
        }
    }
    return value;
}

// The default stream's driver, then "|" and the driver of each other stream.
CStdStr DriverItem(const CStdStr& model) {
    std::vector<CStdStr> streams;
    DriversIni::GetStreamsForCurrentOS(model, streams);
    const CStdStr defaultStream = DriversIni::GetDefaultStream(model);
    CStdStr value;
    // The drivers follow the same order as the streams of StreamsItem, so a script can pair the
    // two values item by item.
    DriversIni::GetDriverName(model, defaultStream, value);
    for (const CStdStr& stream : streams) {
        if (!EqualIgnoreCase(stream, defaultStream.c_str())) {
            // A new string for each stream, so no driver name carries over from the one before.
            CStdStr driver;
            DriversIni::GetDriverName(model, stream, driver);
            value += kItemSeparator + driver;
        }
    }
    return value;
}

// Every model of the driver list, in its order, joined by "|".
CStdStr ModelsItem() {
    std::vector<CStdStr> models;
    DriversIni::GetModels(models, "");
    CStdStr value;
    for (size_t i = 0; i < models.size(); ++i) {
        // The separator goes before each model but the first: two models give "A|B", and an empty
        // list gives an empty value.
        if (i > 0) {
            value += kItemSeparator;
        }
        value += models[i];
    }
    return value;
}

}  // namespace

int MakePrinterName(FunctionCall& call) {
    return MakeName(call, kPrinterNameMaking);
}

int MakeShareName(FunctionCall& call) {
    return MakeName(call, kShareNameMaking);
}

// A name is valid when ValidateShareName hands it back unchanged apart from letter case; a name it
// had to alter is not.
int IsSharedNameValid(FunctionCall& call) {
    // The shares of the local printers as they are now; the names handed out play no part.
    std::vector<CStdStr> printers;
    std::vector<CStdStr> shares;
    PrinterOp::GetInstalledPrinters(printers, shares);
    const CStdStr& requested = call.Arg(0);
    CStdStr valid;
    PrinterOp::ValidateShareName(shares, requested, valid);
    if (EqualIgnoreCase(valid, requested.c_str())) {
        call.Log(kLogInfo, "This is a valid share name.");
        return kSuccess;
    }
    call.Log(kLogInfo, "This is not a valid share name.");
    return kFailure;
}

// One argument prints the Windows test page, two print the given picture. The printer is checked
// first in both cases.
int PrintTestPage(FunctionCall& call) {
    // Has to be noted before PadTo, which makes a left-out picture look like an empty one; a call
    // with only a printer would then end in the empty-file error.
    const bool withPicture = call.Count() == 2;
    call.PadTo(2);
    const CStdStr& printer = call.Arg(0);
    if (printer.empty()) {
        call.Log(kLogError, "ERROR - The printer name is empty.");
        return kEmptyArgument;
    }
    platform::PrinterHandle handle = platform::kNullPrinterHandle;
    // Opened only to learn whether the printer can be reached; the handle is closed again before
    // anything is printed.
    if (!platform::OpenPrinter(printer, &handle, nullptr)) {
        // Read straight after the failed call, because later calls, logging among them, may
        // replace the last error.
        const uint32_t code = platform::GetLastError();
        call.Log(kLogError, "ERROR - Unable to print test page.  %s", SystemText(code));
        return static_cast<int>(code);
    }
    platform::ClosePrinter(handle);
    if (!withPicture) {
        call.Log(kLogInfo, "Printing standard windows test page on %s", printer);
        // A name the print dialog program cannot be given safely is refused there (logged).
        return PrinterOp::PrintTestPage(printer) ? kSuccess : kInvalidParameter;
    }
    const CStdStr& picture = call.Arg(1);
    if (picture.empty()) {
        call.Log(kLogError, "ERROR - The test image file name is empty.");
        return kEmptyArgument;
    }
    call.Log(kLogInfo, "Printing bitmap image: %s  on printer: %s", picture, printer);
    // The print data name the printer; the Windows default printer stays as it is.
    const PicturePrinter print =
        gPicturePrinter != nullptr ? gPicturePrinter : PrintPictureTestPage;
    switch (print(printer, picture)) {
        case wxPRINTER_NO_ERROR:
            call.Log(kLogInfo, "Print was successful");
            return kSuccess;
        case wxPRINTER_ERROR:
            call.Log(kLogError, "ERROR - Printer not setup properly");
            return kPrinterNotSetUp;
        case wxPRINTER_CANCELLED:
            // A cancelled job is the user's choice and not an error, so the script gets the same
            // result as for a finished print.
            call.Log(kLogInfo, "Print job was cancelled");
            return kSuccess;
    }
    // Reached only when the printing function returns a value outside the three cases above.
    call.Log(kLogError, "ERROR - An unknown print error has occurred");
    return kUnknownPrintError;
}

int SetDefaultPrt(FunctionCall& call) {
    const CStdStr& printer = call.Arg(0);
    if (!platform::SetDefaultPrinter(printer.c_str())) {
        // Kept in a variable before the two log lines, since the code is needed for the text and
        // again as the result.
        const uint32_t code = platform::GetLastError();
        call.Log(kLogError, "ERROR - Unable to set the default printer to: %s", printer);
        call.Log(kLogError, kSystemTextLine, SystemText(code));
        return static_cast<int>(code);
    }
    // An empty name lets Windows choose; the line names its choice.
    const CStdStr chosen = printer.empty() ? DefaultPrinterName() : printer;
    // Reached only after the change has succeeded, so for an empty argument the name looked up is
    // the new default.
    call.Log(kLogInfo, "Successfully set the default printer to: %s", chosen);
    return kSuccess;
}

int SharePrinter(FunctionCall& call) {
    const CStdStr& printer = call.Arg(0);
    const CStdStr& share = call.Arg(1);
    if (printer.empty() || share.empty()) {
        call.Log(kLogError, kBothRequired);
        return kEmptyArgument;
    }
    if (PrinterOp::sharePrinter(printer, share)) {
        call.Log(kLogInfo, "Printer %s shared successfully with share name %s", printer, share);
        return kSuccess;
    }
    // The code comes from PrinterOp, which made the system calls, and not from the platform's last
    // error as in SetDefaultPrt.
    const uint32_t code = PrinterOp::GetLastErrorCode();
    call.Log(kLogError, "ERROR - Could not share printer %s with share name %s", printer, share);
    call.Log(kLogError, kSystemTextLine, SystemText(code));
    return static_cast<int>(code);
}

int SetPrinterPort(FunctionCall& call) {
    // Empty names go to the spooler as they are; its answer decides.
    const CStdStr& printer = call.Arg(0);
    const CStdStr& port = call.Arg(1);
    if (PrinterOp::SetPrinterPort(platform::kNullPrinterHandle, printer, port)) {
        call.Log(kLogInfo, "Printer port changed successfully for %s to %s", printer, port);
        return kSuccess;
    }
    call.Log(kLogError, "ERROR - Could not change printer port for %s to %s", printer, port);
    const uint32_t code = PrinterOp::GetLastErrorCode();
    call.Log(kLogError, kSystemTextLine, SystemText(code));
    return static_cast<int>(code);
}

// Arguments: the model, the kind of item and the `ref` for the value. Every refusal returns before
// Store, so a failed call leaves no output.
int GetModelItem(FunctionCall& call) {
    const CStdStr& model = call.Arg(0);
    const CStdStr& what = call.Arg(1);
    if (model.empty() || what.empty()) {
        call.Log(kLogError, kBothRequired);
        return kEmptyArgument;
    }
    CStdStr value;
    if (EqualIgnoreCase(what, kItemStreams)) {
        call.Log(kLogInfo, "Case whatInfo=Streams ");
        value = StreamsItem(model);
    } else if (EqualIgnoreCase(what, kItemDriver)) {
        call.Log(kLogInfo, "Case whatInfo=Driver");
        value = DriverItem(model);
    } else if (EqualIgnoreCase(what, kItemModel)) {
        // The full list belongs to no single model, so the kind "Model" insists on "All" in place
        // of a model name.
        if (!EqualIgnoreCase(model, kAllModels)) {
            call.Log(kLogError,
                     "ERROR - The modelName parameter does not contain a valid value: %s", model);
            return kEmptyArgument;
        }
        call.Log(kLogInfo, "Case whatInfo=Model and modelName=All ");
        value = ModelsItem();
    } else {
        call.Log(kLogError, "ERROR - The whatInfo parameter does not contain a valid value: %s",
                 what);
        return kEmptyArgument;
    }
    call.Store(2, value);
    call.Log(kLogInfo, "Returning - %s: %s", call.Arg(2), value);
    return kSuccess;
}

int IsModelInstalled(FunctionCall& call) {
    CStdStr model;
    if (!PrinterOp::IsModelInstalled(model)) {
        call.Log(kLogInfo, "Model was not detected");
        return kFailure;
    }
    // Argument 0 is no input here; it only gives the name under which the detected model is
    // stored.
    call.Store(0, model);
    call.Log(kLogInfo, "Model was detected: %s: %s", call.Arg(0), model);
    return kSuccess;
}

// Looks for a printer of the model in argument 0 and stores its name under argument 1; the Windows
// default printer is not asked for.
int GetDefaultPrt(FunctionCall& call) {
    CStdStr printer;
    if (!PrinterOp::FindPrinterForModel(call.Arg(0), printer)) {
        call.Log(kLogError, "ERROR - Could not find default printer object.");
        return kNoPrinterOfModel;
    }
    call.Store(1, printer);
    call.Log(kLogInfo, "Printer Object was found - %s: %s", call.Arg(1), printer);
    return kSuccess;
}

int IsDriverInstalled(FunctionCall& call) {
    const CStdStr& driver = call.Arg(0);
    std::vector<CStdStr> installed;
    PrinterOp::GetInstalledDrivers(installed);
    const bool found = std::any_of(installed.begin(), installed.end(), [&](const CStdStr& name) {
        // Letter case is ignored, so the script may spell the driver differently from the system.
        return EqualIgnoreCase(name, driver.c_str());
    });
    if (!found) {
        call.Log(kLogInfo, "The driver is not installed.");
        return kFailure;
    }
    // The port of the printer whose name sorts first; none when no printer uses the driver.
    PrinterOp::PrinterPortMap printers;
    PrinterOp::GetPrintersUsingDrivers(printers, {driver});
    // A driver that no printer uses still counts as installed: the call succeeds, but stores no
    // port.
    if (!printers.empty()) {
        call.Store(1, printers.begin()->second);
    }
    call.Log(kLogInfo, "The driver is installed.");
    return kSuccess;
}

// Passing null brings back PrintPictureTestPage. The setting is global and lasts until it is
// changed, so a test should reset it when it ends.
void SetPicturePrinterForTests(PicturePrinter printer) {
    gPicturePrinter = printer;
}

}  // namespace scriptfunctions
