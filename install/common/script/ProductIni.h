// ProductIni: the product description, product.ini, as one process-wide IniFile with free
// accessors over it; and InitDriversIni, which makes the driver list available.
//
// product.ini lies in the Config folder (GetConfigFolder). Section GENERAL holds ProductKey,
// OEMDisplay, LogName, the driver folders DriverDir9X, DriverDirNT, DriverDir2K, DriverDirXP and
// DriverDirX64 (below the package root, with message references and system variables), Platform
// (comma-separated platform names the product installs on), UseDriversIni, ConvertOldLog,
// UninstCIF and Streams; any other key of GENERAL is a list of program file names for the
// busy-program query. Section Devices holds the device entries, section ARP_INFORMATION the values
// of the product's Add/Remove-Programs entry, section Variables the uninstaller's script variables.
//
// Every accessor returns false, leaving its output alone, when its section or key is absent; none
// logs. Before a successful Read every accessor fails and IsOSSupported answers true. Everything
// runs on the thread of the engine call; nothing is locked.
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "core/SortedList.h"

namespace ProductIni {

// Reads the file at path into the model, replacing what it held. False, with the model unchanged,
// when the file cannot be read (logged by the file reader).
bool Read(const CStdStr& path);

// GENERAL ProductKey, OEMDisplay, LogName, UninstCIF.
bool GetProductKey(CStdStr& out);
bool GetOEMDisplay(CStdStr& out);
bool GetLogName(CStdStr& out);
bool GetUninstCIF(CStdStr& out);
// Any value.
bool GetValue(const CStdStr& section, const CStdStr& key, CStdStr& out);
// Devices, the key.
bool GetDevicesValue(const CStdStr& key, CStdStr& out);
// GENERAL Platform, split at commas (blanks around a name dropped; an empty value gives no
// names); platforms is emptied first.
bool GetPlatforms(std::vector<CStdStr>& platforms);
// The driver folder of that OS, as written: DriverDir9X on 9x; DriverDirX64 on any 64-bit
// system; from 2000 on DriverDirXP for XP when present, else DriverDir2K; otherwise DriverDirNT.
// False without a GENERAL section or without the chosen key.
bool GetDriverDirForOS(CStdStr& out, const OSInfo& os);
// GetDriverDirForOS for the running system.
bool GetDriverDir(CStdStr& out);
// True when GENERAL has no Platform, or when one of its names, upper-cased, equals one of the
// running system's platform names (service-pack names included). An empty Platform gives false.
bool IsOSSupported();
// Adds each ARP_INFORMATION entry, in file order, to map: the value trimmed, then every %key%
// replaced by its message text (empty when the language files lack it); text between a closing
// and the next "%" is copied, a "%" without partner is dropped with what follows it. An entry of
// a name already in the map replaces its value. False, map unchanged, when the section is missing
// or empty.
bool GetArpInformation(NameValueMap& map);
// Appends "name=value" for each name of section Variables, in file order (a name given twice
// once, with its last value); nothing when the section is missing or empty.
void GetVariables(std::vector<CStdStr>& variables);
// The busy-program list named by key: its value in GENERAL. False for a key that GENERAL uses
// for something else (the keys above), as for a missing one.
bool GetBusyProgramList(const CStdStr& key, CStdStr& out);
// Fills folders with the driver folder of each of Windows 98, NT 4.0, 2000 and 64-bit (the keys
// DriverDir9X, DriverDirNT, DriverDir2K, DriverDirX64), each resolved as a message text and
// appended below the package root; a kind without its key gives the package root itself. The
// list should refuse duplicates.
void GetDriverFolders(SortedList<PathObject>& folders);

// Returns the model to its state at load (empty) and removes any driver-list builder.
void ResetForTests();

}  // namespace ProductIni

// Builds the driver list in memory from the driver INF files of the given folders, first reading
// the file at listPath into list when that path is not empty. Provided by the driver catalogue,
// which lives in a higher layer and registers it with SetDriverListBuilder.
using DriverListBuilder = void (*)(const SortedList<PathObject>& folders, const CStdStr& listPath,
                                   IniFile& list);
// Registers (or, with null, removes) the driver-list builder.
void SetDriverListBuilder(DriverListBuilder builder);

// Makes the global driver list available. With useFile, or while no driver-list builder is
// registered, reads Drivers.ini of the Config folder into it (DriversIni::Initialize; a failure is
// logged there and not passed on). Otherwise the builder fills it from the driver folders of
// GetDriverFolders, reading no file first. Always true.
bool InitDriversIni(bool useFile);
