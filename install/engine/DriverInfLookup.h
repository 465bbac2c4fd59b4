// lookupDriverInf: the INF file of a printer model's stream for a Windows version.
//
// The INF file name is the stream's "INF" value of the model in the driver list (Drivers.ini)
// for that system. The candidate folders, in order: the pre-installed driver folder (the value
// "DriverPreInstallDir" of HKLM\Software\Vantrel\Install), unless skipped; then the product's
// driver folder for that system (product.ini), with %name% references resolved from the message
// files, taken relative to the package root, the folder two levels above the working directory
// (with the working directory D:\pkg\install\x64 that is D:\pkg). The first folder that holds the
// file gives its full path.
#pragma once

#include "core/CStdStr.h"
#include "core/OSInfo.h"

// True and the INF file's full path in path when a candidate folder holds it; path is untouched
// otherwise. A missing pre-installed folder value and a missing driver folder are logged.
bool lookupDriverInf(const CStdStr& model, const CStdStr& stream, CStdStr& path, const OSInfo& os,
                     bool skipPreinstalled);
