// MonitorAction: a "Monitor" line, a port monitor installed, deleted with the ports of it that no
// printer uses, or associated with (dissociated from) the printer drivers of one driver group.
//
// Fields after the keyword (padded with empty fields to four, cut to four): operation ("Create",
// "Delete", "Associate" or "Disassociate", any case), monitor name, then for Create the monitor's
// DLL and its environment (empty: none given), for Associate and Disassociate the group index (a
// decimal number; text that is no number gives 0).
//
// A driver belongs to group g when isDriverStillUsedBy(driver, g) is true. Associate stores the
// monitor in the group's slot of the monitor slot list, re-adds every driver of the group that
// names another monitor with this one, and turns on bidirectional printing
// (PRINTER_ATTRIBUTE_ENABLE_BIDI) of the local printers of the group's drivers; connections to
// printers of other servers are never rewritten. Disassociate empties the slot and re-adds the
// group's drivers that name this monitor without one. A negative group index touches nothing.
//
// Delete restarts printing to release the monitor, deletes the monitor's ports in enumeration
// order until one is used by a printer (a pooled printer's port field is a comma list; names
// compare ignoring case), and deletes the monitor only when no port of it stayed; a monitor that
// is not installed counts as deleted. Only Create can fail; Delete, Associate and Disassociate log
// their failures and report success. A line whose operation word is unknown logs
// "MonitorAction::ctor: Invalid operation: <word>" and fails.
//
// The monitor slot list (one monitor name per driver group, empty at load, never shrinking) is
// process-wide, as is the host-CD answer; both live as long as the library. Drivers are re-added
// through the driver updater, which the printer-driver component registers; until it does, the
// record is handed to the spooler's AddPrinterDriverEx as it is. Everything runs on the engine
// caller's thread and nothing is locked.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "actions/ActionEffect.h"
#include "core/CStdStr.h"
#include "platform/Spooler.h"

class UninstallLog;

class MonitorAction : public Action {
  public:
    enum Operation { kNone = -1, kCreate = 0, kDelete = 1, kAssociate = 2, kDisassociate = 3 };

    // Re-adds an installed driver from its record at the level (3 or 6); true on success.
    using DriverUpdater = bool (*)(platform::DriverInfo6& record, int level);

    // From the line's fields (consumed); weight 5.
    explicit MonitorAction(std::vector<CStdStr>& fields);
    ~MonitorAction() override;

    bool Perform() override;
    // Monitor lines are never merged: each one runs.
    void DescribeEffect(ActionEffect& effect) const override { effect.AlwaysRuns(); }

    // Re-adds the group's drivers with (or, dissociating, without) this monitor.
    bool associate(int level, bool dissociate);
    // Enables bidirectional printing on the local printers of the group's drivers.
    bool checkBidi();
    // Deletes the monitor's unused ports and then the monitor; false when a port stayed or a
    // deletion failed.
    bool deletePortMonitor();

    // The slot list.
    static void SetAssociatedMonitor(int groupIndex, const CStdStr& monitorName);
    static CStdStr GetAssociatedMonitor(int groupIndex);
    // True when the spooler lists an installed monitor of exactly this name (case counts).
    static bool monitorExists(const CStdStr& monitorName);

    // Registers the driver updater (null: the built-in re-add).
    static void SetDriverUpdater(DriverUpdater updater);

    // Empties the slot list, forgets the host-CD answer and the updater (tests).
    static void ResetForTests();

    Operation GetOperation() const { return operation_; }
    int GetGroupIndex() const { return groupIndex_; }

  private:
    CStdStr monitorName_;
    CStdStr dllName_;
    CStdStr environment_;
    Operation operation_ = kNone;
    int groupIndex_ = -1;
};

// Whether an installed driver belongs to the product: listed in the log's driver lists, a driver
// of Drivers.ini with an INF, or (on a host-CD install) a driver of the maker's OEM INF files or
// of the installed product's DriverUnst.ini. Clears the NWLevel filter.
bool isDriverStillUsed(const CStdStr& driverName, UninstallLog& log);
// The same for one driver group: listed in that group's driver list of the engine's log, a driver
// of Drivers.ini, or one of the group's drivers of the OEM INF files or of DriverUnst.ini. Leaves
// the NWLevel filter set to the group.
bool isDriverStillUsedBy(const CStdStr& driverName, int groupIndex);
// Whether the product key of product.ini contains "_HostCD" (case counts); asked once.
bool isHostCDInstall();
