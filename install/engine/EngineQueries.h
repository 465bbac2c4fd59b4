// The list queries a front end asks before a run: the local host's IPv4 addresses, the running
// programs that keep printing busy, the installed printer drivers and the local printers.
//
// Each query empties its own process-wide list, fills it again and returns it; the pointer is the
// same on every call, and the list stays valid until the next call of that query. Failures give
// an empty list; only FindBusyPrinterApps logs (a missing system function, a failed snapshot).
// The queries run on the caller's thread and share their lists without locks.
#pragma once

#include <vector>

#include "core/CStdStr.h"

namespace EngineQueries {

// "%u.%u.%u.%u" for each address of the local host, in the resolver's order; empty when the
// sockets library does not start or the lookup fails.
const std::vector<CStdStr>* FindIPAddresses();

// arguments[0] names a key of product.ini's GENERAL section (the Config folder's product.ini is
// read again): a list of program file names. A running program is busy when its file name is a
// whole name of that list (bounded by the list's ends, commas, semicolons or blanks), ignoring
// case. With one argument the list gets the title of the first visible, titled top-level window
// of each busy program; with a second argument "NoWindowCheck" (ignoring case) the upper-cased
// file name of each busy program; with any other second argument nothing. Null for null
// arguments; the empty list, with nothing read, for no arguments.
const std::vector<CStdStr>* FindBusyPrinterApps(const std::vector<CStdStr>* arguments);

// The names of the installed printer drivers of the machine's environment, in the spooler's order.
const std::vector<CStdStr>* ListInstalledDrivers();

// "name|port|driver" for each local printer, in the spooler's order.
const std::vector<CStdStr>* ListPrinters();

// The model queries over the module's driver list (DriversIni's global list). Status codes: 0
// found, 2 nothing found. The caller copies the texts out (4 when a buffer is too small).

// Rebuilds the driver list from the driver INF files of infFolder (its sub-folders' first) and
// the Config folder's DriverUnst.ini; text is every model name followed by "\n", empty when there
// are none (status 2). An empty infFolder reads DriverUnst.ini alone.
int GetAvailableModels(const CStdStr& infFolder, CStdStr& text);
// The model's streams for the system of osKind (1 Windows 98, 2 NT 4.0, 3 Windows 2000, any other
// the running system), each followed by "\n", and the folder of its default stream's INFPath;
// *nwLevel (when not null) gets the leading number of its NWLevel (0 when none). Status 2, with
// empty texts and *nwLevel untouched, for a model or INF path the list lacks.
int GetModelInfo(const CStdStr& model, int osKind, int* nwLevel, CStdStr& streams,
                 CStdStr& infFolder);

// Empties the four lists.
void ResetForTests();

}  // namespace EngineQueries
