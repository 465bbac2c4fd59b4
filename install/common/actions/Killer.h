// Killer: removes from the machine what the uninstall log records for one component, in three
// passes: files and folders, registry values and keys, shortcuts and start-menu folders. Each
// kind's items are taken out of the component's section, in order, before that kind's removals;
// an item that another logged component still holds stays on the machine ("not yet removing
// shared" lines). Folders are removed only when they are empty once the logged files are gone,
// so a user's own files and another component's files stay. A registry value whose earlier state
// was recorded (RegistryRestore) gets that state back instead of being deleted.
//
// An item that is not on the machine any more (an uninstall cut short and run again, an item that
// a killed install put on record before it made it) is passed over; so are the empty keys above
// a value whose key is gone already. An item that stays although it was to go (a file or value
// that cannot be deleted, and is not left for a restart either) is a failure: logged, and
// answered by RemoveLoggedItems.
//
// Every item handled advances the progress sink, when one is given, by one step;
// CountLoggedItems tells beforehand how many steps to expect. Used on the caller's thread.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"

class GuiEngineTransfer;
class UninstallLog;

class Killer {
  public:
    // The log and the sink are not owned; the sink may be null.
    Killer(UninstallLog* log, const CStdStr& component, GuiEngineTransfer* progress);

    // The three passes in order: 0 when every item that was to go is gone (or goes at the next
    // start of Windows), else the Windows error code of the first that stays.
    uint32_t RemoveLoggedItems();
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
    // in order, then each that no other logged component holds any more handed to remove, which
    // answers 0 (gone), kKept (it stays on purpose) or the error code of a removal that failed;
    // one that is kept gets the debug line sharedLine and its name, one that failed is noted.
    // Each item but an empty one advances the progress.
    template <typename Remove>
    void removeItems(int kind, const char* sharedLine, Remove remove);
    void advance();
    // 0 when the file is gone, else the code (never 0) of the deletion that left it.
    static uint32_t fileLeft(const CStdStr& path, uint32_t code);

    // What a removal answers for an item that stays on purpose.
    static constexpr uint32_t kKept = ~0u;

    CStdStr component_;
    UninstallLog* log_;
    GuiEngineTransfer* progress_;
    // The code of the first removal that failed; 0 while none did.
    uint32_t failure_ = 0;
};
