// The device entries of an uninstall script.
//
// An uninstall takes the entries of the script's "Devices" section whose count is exactly 2
// (any other count is logged "Value != 2, skip"). Each taken entry's device name is "Model" of
// the entry's section, else the default name: "Device0" for the first taken entry, then "Device"
// and the number of entries taken so far. An entry that product.ini's "Devices" section lists
// (the line: INF path, second field; split at "," with quotes allowed) is handed on with the
// line's second field; the INF path is not used.
#pragma once

#include <functional>

#include "core/CStdStr.h"
#include "core/IniFile.h"

// Calls take(device name, second field) for each taken entry that product.ini lists, in the
// section's order.
void ReadUninstallDevices(const IniFile& script,
                          const std::function<void(const CStdStr&, const CStdStr&)>& take);
