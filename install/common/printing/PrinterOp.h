// PrinterOp: printer operations without an object: a new printer's unique name, a unique share
// name Windows accepts, the local printers and their shares, sharing a printer, a printer's port,
// and whether a driver belongs to the product or to the maker's OEM INF files (DriverOwnership,
// whose NWLevel filter and OEM driver list are the process-wide state here).
//
// Runs on the caller's thread; nothing is locked. Spooler failures write one debug-log line with
// the Windows error code.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/CStdStr.h"
#include "platform/Spooler.h"

namespace PrinterOp {

// The printers EnumPrinters lists at level 2 for the flags: the size query, then the call when
// there is anything to list. False, the list empty and the Windows error in GetLastError, when the
// call fails.
bool EnumLevel2Printers(uint32_t flags, std::vector<platform::PrinterInfo2>& printers);

// Appends the local printers' names, and their share names that are not empty, in the spooler's
// order; false (lists untouched) when the spooler does not list them.
bool GetInstalledPrinters(std::vector<CStdStr>& names, std::vector<CStdStr>& shares);

// Printer names with the names of their ports, ordered by printer name.
using PrinterPortMap = std::map<CStdStr, CStdStr>;

// Appends the names of the printer drivers installed for this computer's environment, in the
// spooler's order. False when the spooler reports no driver data (none installed, or the size
// query failed); true once it did, even when the listing itself then fails and adds nothing.
// Spooler failures are not logged.
bool GetInstalledDrivers(std::vector<CStdStr>& drivers);
// Enters each local printer whose driver is one of the drivers (ignoring case) with its port;
// an entry of the same name is overwritten. True when any printer was entered.
bool GetPrintersUsingDrivers(PrinterPortMap& printers, const std::vector<CStdStr>& drivers);
// Whether a model of the driver list has its driver installed: the models of every manufacturer
// in order, each found by its "PCL" driver and, as long as no model at all is found, by its "PS"
// driver (driver names compared ignoring case). model becomes the one model found; of several,
// the first whose streams for the running system number more than one; else it stays empty. True
// when any model was found.
bool IsModelInstalled(CStdStr& model);
// The one local printer of the model: among the model's streams for the running system whose
// drivers are installed, the default stream's driver alone when it is one of them, else the
// only such driver; when exactly one local printer uses that driver, printer becomes its name
// and the result is true. False otherwise, printer untouched.
bool FindPrinterForModel(const CStdStr& model, CStdStr& printer);

// A printer name that no existing name equals ignoring case: the requested name without a copy
// suffix (" (<copy word> n)", the copy word being the message "Printer.CopyString"), then with
// copy numbers from 1 (Server 2003, XP, Vista) or 2 (other systems). Always true.
bool MakePrinterName(const std::vector<CStdStr>& existing, CStdStr requested, CStdStr& out);
// The base trimmed plus the suffix of copy n (none for n <= 0); on Windows 9x the whole name is
// kept within 31 characters (30 with a suffix) by cutting the base.
void makeNameCandidate(CStdStr base, int n, CStdStr& out);

// A share name that no existing share equals ignoring case: a taken name gets ".2", or its
// number after the last dot raised by one; a name over 80 characters starts again from the first
// 76 characters of the requested one (logged); a name over 12 characters is reported. Always
// true.
bool ValidateShareName(const std::vector<CStdStr>& existing, CStdStr requested, CStdStr& out);

// A share name for a new share of the printer that no name in use equals ignoring case: the
// printer name without blanks, cut to 8 characters, then that base with ".2", ".3" and so on.
// Always true.
bool MakeUniqueShareName(const std::vector<CStdStr>& existing, const CStdStr& printerName,
                         CStdStr& out);

// Shares the printer under the share name. A printer whose record cannot be read is left as it
// is (true); false when it does not open or the record cannot be written.
bool sharePrinter(const CStdStr& printerName, const CStdStr& shareName);
// Sets the printer's port and clears its work-offline bit only. A handle of 0 opens the printer
// by name (closed again at the end); a handle given stays open.
bool SetPrinterPort(platform::PrinterHandle handle, const CStdStr& printerName,
                    const CStdStr& portName);
// The Windows error code of the spooler call that made the latest sharePrinter or SetPrinterPort
// fail (process-wide); callers read it right after a false result.
uint32_t GetLastErrorCode();

// Makes the printer the default printer of every user hive (HKEY_USERS\<hive>) whose Devices key
// lists it: "Device" under Windows becomes "<printer>,<Devices value>" ("winspool,<port>"). Hives
// and keys that do not open are passed over. Broadcasts WM_WININICHANGE afterwards, unless
// HKEY_USERS cannot be read or has no hives.
void SetDefaultPrinterAllUsers(const CStdStr& printerName);

// Prints the printer's own Windows test page through the printer user interface of Windows 2000
// and later: the shell opens the system's rundll32.exe, hidden, with
// "printui.dll,PrintUIEntry /k /n"<printer>"", and nothing waits for it or looks at the outcome.
// Nothing on older systems. A name holding a double quote, which would end the quoted name and
// add switches of its own, is refused and logged, on every system: false then, true otherwise.
bool PrintTestPage(const CStdStr& printerName);

// The NWLevel filter and the driver-ownership questions of DriverOwnership.
void SetNWLevelFilter(int level);
void ClearNWLevelFilter();
bool IsProductDriver(const CStdStr& driverName);
bool IsOemInfDriver(const CStdStr& driverName);

}  // namespace PrinterOp
