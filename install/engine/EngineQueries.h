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

// Empties the four lists.
void ResetForTests();

}  // namespace EngineQueries
