/*
 * Keeps the spooler functions in one process-wide table, keyed by export name, which both the
 * library object and the fault switches use.
 */
#include "platform/Winspool.h"

namespace platform {

namespace {

FunctionTable& Table() {
    // Built on the first call and then shared by the functions below, so a switch outlives the
    // call that set it. The inner static_cast ties each entry to its alias in Spooler.h: a
    // function whose signature no longer matches stops compiling, whereas the reinterpret_cast
    // alone would accept it.
    static FunctionTable table({
        {"XcvDataW", reinterpret_cast<ProcAddress>(static_cast<XcvDataFunction>(&XcvData))},
        {"AddPrinterDriverExA", reinterpret_cast<ProcAddress>(
                                    static_cast<AddPrinterDriverExFunction>(&AddPrinterDriverEx))},
        {"GetDefaultPrinterA",
         reinterpret_cast<ProcAddress>(static_cast<GetDefaultPrinterFunction>(&GetDefaultPrinter))},
        {"SetDefaultPrinterA",
         reinterpret_cast<ProcAddress>(static_cast<SetDefaultPrinterFunction>(&SetDefaultPrinter))},
        {"EnumPrintProcessorsA",
         reinterpret_cast<ProcAddress>(
             static_cast<EnumPrintProcessorsFunction>(&EnumPrintProcessors))},
        {"AddPrintProcessorA",
         reinterpret_cast<ProcAddress>(static_cast<AddPrintProcessorFunction>(&AddPrintProcessor))},
        {"DeletePrintProcessorA",
         reinterpret_cast<ProcAddress>(
             static_cast<DeletePrintProcessorFunction>(&DeletePrintProcessor))},
    });
    return table;
}

}  // namespace

WinspoolLibrary::WinspoolLibrary() : TableLibrary(Table()) {}

void SetWinspoolLibraryMissing(bool missing) {
    Table().SetLibraryMissing(missing);
}

void SetMissingWinspoolFunction(std::string_view name, bool missing) {
    Table().SetFunctionMissing(name, missing);
}

void ResetWinspoolFaults() {
    Table().ResetFaults();
}

}  // namespace platform
