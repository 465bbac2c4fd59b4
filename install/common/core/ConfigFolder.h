// The configuration folder of a run.
//
// Every configuration file of a run (product.ini, Drivers.ini, DriverUnst.ini, install.map, the
// uninstall CIF, the CIF files of the map, the GUI scripts and templates, and the nls folder of
// the language message files) lies in the folder "Config" inside the folder that holds the
// working directory. With the working directory D:\pkg\install\x64 it is D:\pkg\install\Config.
#pragma once

#include "core/PathObject.h"

// The working directory (SystemPath code 10: the folder set by SetWorkingDir, else the running
// program's folder) reduced to the folder that holds it (PathObject::FolderOf), with "Config"
// appended. The name part is empty. Reads the state afresh on every call; writes no log line.
PathObject GetConfigFolder();
