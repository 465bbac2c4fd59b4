// DriverVer: the "DriverVer" value of a driver INF's [Version] section, "month/day/year,a.b.c.d",
// read into the driver record's date (a Windows file time) and version (a, b, c and d as the four
// 16-bit parts, from the highest).
//
// Missing or non-numeric parts read as 0. Pure apart from the log line of a date that does not
// convert; any thread.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"

namespace DriverVer {

// Reads the text (as written in the INF, no string substitution). The version is set when the
// text has a second field; the date when its first field converts (SystemTimeToFileTime), else it
// is left as it was and the failure is logged with the date text.
void Read(const CStdStr& driverVer, uint64_t& version, uint64_t& date);

}  // namespace DriverVer
