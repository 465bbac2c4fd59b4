// Run-time lookup of the spooler functions that callers take from "WINSPOOL.DRV".
//
// Some callers load "WINSPOOL.DRV" at run time and look a function up by name (LoadLibrary,
// GetProcAddress, FreeLibrary), because older systems lack it: "XcvDataW" (the transceive call of
// a port monitor), "AddPrinterDriverExA", "GetDefaultPrinterA", "SetDefaultPrinterA", and the
// print-processor calls "EnumPrintProcessorsA", "AddPrintProcessorA" and "DeletePrintProcessorA".
// Loading a missing library fails with error 126; looking up a missing function gives no address
// and error 127.
//
// Here the library is a table of this layer's functions under their Windows export names, with the
// signatures of Spooler.h (XcvDataFunction, AddPrinterDriverExFunction, GetDefaultPrinterFunction,
// SetDefaultPrinterFunction, EnumPrintProcessorsFunction, AddPrintProcessorFunction,
// DeletePrintProcessorFunction). Tests can make the library, or single functions, missing; the
// switches are process-wide and stay until reset.
//
// All functions may be called from any thread.
#pragma once

#include <string_view>

#include "platform/FunctionTable.h"
#include "platform/Spooler.h"

namespace platform {

// The loaded library for the life of the object (see TableLibrary).
class WinspoolLibrary : public TableLibrary {
  public:
    WinspoolLibrary();
};

// Test switches: the whole library missing, or one function missing.
void SetWinspoolLibraryMissing(bool missing);
void SetMissingWinspoolFunction(std::string_view name, bool missing = true);
// Every switch off again.
void ResetWinspoolFaults();

}  // namespace platform
