// Killer: removes from the machine what the uninstall log records for one component, in three
// passes: files and folders, registry values and keys, shortcuts and start-menu folders. Each
// kind's items are taken out of the component's section, in order, before that kind's removals;
// an item that another logged component still holds stays on the machine ("not yet removing
// shared" lines). Folders are removed only when they are empty once the logged files are gone,
// so a user's own files and another component's files stay. A registry value whose earlier state
// was recorded (RegistryRestore) gets that state back instead of being deleted.
//
// Every item handled advances the progress sink, when one is given, by one step;
// CountLoggedItems tells beforehand how many steps to expect. Used on the caller's thread.
#pragma once

#include "core/CStdStr.h"

class GuiEngineTransfer;
class UninstallLog;

class Killer {
  public:
    // The log and the sink are not owned; the sink may be null.
    Killer(UninstallLog* log, const CStdStr& component, GuiEngineTransfer* progress);

    // The three passes in order.
    void RemoveLoggedItems();
    // The number of distinct items (ignoring case) of kinds 1 to 6 of the component.
    int CountLoggedItems();

    // Splits a registry item "root,key,value" (quoted parts may hold commas); missing parts are
    // empty.
    static void splitRegEntry(const CStdStr& item, CStdStr& root, CStdStr& key, CStdStr& value);

  private:
    void removeLoggedFiles();
    void removeLoggedRegistry();
    void removeLoggedShortcuts();
    // The component's items of the kind: each taken out of the component's section of the log,
    // in order, then each that no other logged component holds any more handed to remove (false:
    // it stays after all); one that stays gets the debug line sharedLine and its name. Each
    // item but an empty one advances the progress.
    template <typename Remove>
    void removeItems(int kind, const char* sharedLine, Remove remove);
    void advance();

    CStdStr component_;
    UninstallLog* log_;
    GuiEngineTransfer* progress_;
};
