// RegistryRestore: the state a registry value had before an install replaced it, kept in the
// uninstall log so that the removal can put it back instead of deleting a value that existed
// before the install.
//
// The state is kept in the special section of each component that logs the value, under the name
// "PreviousValue:" followed by the value's uninstall-log item (RegistryAction::MakeItem):
//   "-"               the value did not exist;
//   "1:<number>"      a DWORD, in decimal;
//   "2:<hex>"         a string, its bytes as hexadecimal digits (so blanks at either end, line
//   "3:<hex>"         breaks and quotes survive the log file); 3 for an expandable string.
// Only the first state recorded for a value stays: a second change in the same install does not
// hide what the value was before the install.
//
// The removal of a component's registry values asks Restore first for each value item it is about
// to delete, once no other component holds the item; Restore answers false when nothing was
// recorded, and the value is then deleted as usual.
#pragma once

#include <vector>

#include "core/CStdStr.h"

class RegistryRestore {
  public:
    RegistryRestore() = delete;

    // The prefix of the special-section names.
    static constexpr const char* kPrefix = "PreviousValue:";

    // The state of the value now, encoded as above; empty (logged) when the value exists in a form
    // that cannot be written back (binary, multi-string, empty data).
    static CStdStr Capture(const CStdStr& root, const CStdStr& key, const CStdStr& valueName);

    // Keeps the captured state for the item under each component (empty: the uninstall log's
    // current group) that has no state for it yet. An empty state records nothing, nor does an
    // item holding "=" (logged), which the log file could not give back.
    // With ahead, the same goes on the uninstall log's record of the run only
    // (UninstallLog::RecordSpecialValue), before the value changes, so that the uninstall of a
    // run killed meanwhile puts the value back too.
    static void Record(const std::vector<CStdStr>& components, const CStdStr& item,
                       const CStdStr& state, bool ahead = false);

    // Puts back the value that the component recorded for the item: writes it (creating its key),
    // or, when it did not exist, deletes the value and the keys that this leaves empty. False when
    // the component recorded nothing for the item, or the record cannot be read (logged).
    static bool Restore(const CStdStr& component, const CStdStr& item);
};
