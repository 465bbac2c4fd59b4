// PrintKiller: removes printers, print processors, printer drivers and the drivers' own files,
// each only when nothing else on the machine still uses it.
//
// Three process-wide maps describe the machine: which printers each driver serves (with the
// driver's uninstall mark), which drivers use each driver file, and which printers use each
// print processor that is not a system one. CreateDriverMap fills them from the spooler at the
// start of an uninstall; the removals keep them up to date.
//
// Drivers and print processors are matched by name ignoring case, as the spooler matches them.
// The driver files live in the dependent-file map of the removal of logged items
// (DependentFileMap), so that a file a driver still lists survives the removal of a component
// that logged it too. A driver's files go with the driver only when no other driver lists them
// and no logged component holds them; only the files the spooler listed for the driver (and the
// files a listed ".ZIP" archive holds beside it) are deleted, never a file of the same name in
// another folder.
//
// Removals answer 0 or the Windows error code of the spooler call that failed. A spooler that
// keeps a driver or processor in use is stopped and started again once (waiting 5 seconds on the
// layer's clock) before the one retry. Runs on the thread that called into Engine; nothing is
// locked.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "platform/Spooler.h"

namespace PrintKiller {

// One driver of the driver map: the printers that use it and its uninstall mark.
struct DriverUsage {
    std::vector<CStdStr> printers;
    bool markedForUninstall = false;
};

// Empties the three maps and reads the drivers of every environment of this system and the
// local printers and connections.
void CreateDriverMap();
// Records the driver's dependent, help, configuration, data and driver files. A file given
// without a folder lies in the folder of the driver's version on this system.
void AddDependentFiles(const platform::DriverInfo6& record);
// Records each file for the driver, a name without a folder placed in the folder.
void addDependentFileList(const std::vector<std::string>& files, const CStdStr& driverName,
                          const PathObject& folder);
void addDependentFile(const PathObject& file, const CStdStr& driverName);
void MarkDriverForUninstall(const CStdStr& driverName);
// True when the driver's record lists at least one printer (a missing record is created).
bool IsDriverInUse(const CStdStr& driverName);
// Takes the printer off the driver's printer list (names compared ignoring case).
void DetachPrinter(const CStdStr& driverName, const CStdStr& printerName);
// True when any driver of the map carries the uninstall mark.
bool IsAnyDriverMarkedForUninstall();
// The drivers of the map in map order, with their printers and marks.
std::vector<std::pair<CStdStr, DriverUsage>> GetDriverMap();
// The non-system print processors that printers use, in map order, with their printers.
std::vector<std::pair<CStdStr, std::vector<CStdStr>>> GetProcessorMap();

bool isConnection(const CStdStr& printerName);
// Deletes the printer (a connection, or a local printer moved to "FILE:" first, so that its port
// is free) and then what the uninstall log records for it (a logged item that stays gives its
// code). When the spooler refuses to delete a local printer, it gets its port back and its log
// items stay.
unsigned int RemovePrinter(const CStdStr& printerName);
bool isSystemProcessor(const CStdStr& processorName);
// Deletes the printer's print processor once no other printer uses it.
unsigned int RemovePrintProcessor(const CStdStr& printerName);
// Deletes the driver in this system's environment and "Windows 4.0", its files that no other
// driver uses, its Plug-and-Play entries and what the uninstall log records for it (a logged item
// that stays gives its code). The driver's files go on the uninstall log's record first, as items
// of its own component, so that an uninstall killed meanwhile and run again removes them; a
// driver that is not installed any more is passed over, its logged items still removed.
unsigned int RemoveDriver(const CStdStr& driverName);
void removeDepFiles(const CStdStr& driverName);
// False while another driver than the named one lists the file.
bool canRemoveDepFile(const CStdStr& path, const CStdStr& driverName);

// Empties the maps.
void ResetForTests();

}  // namespace PrintKiller
