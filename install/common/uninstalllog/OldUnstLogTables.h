// OldUnstLogTables: the fixed data that turns the older uninstall log into the current one.
//
// Every table is read from its first row up to its end row, whose first text is empty; texts are
// compared ignoring case. A text holding "%s" is a template that the import fills with the
// installer name. The rows that name the product family's own products and tools carry neutral
// stand-in names; the import does not depend on them.
//
// Constant data, complete before any code runs; any thread may read it.
#pragma once

struct OldUnstLogTables {
    // An old group name and the section it becomes.
    struct SectionRow {
        const char* oldName;
        const char* newName;
    };
    // A single entry that moves to another section under another key. An empty new section
    // deletes the entry and the section that the old key names.
    struct EntryMoveRow {
        const char* oldSection;
        const char* oldKey;
        const char* newSection;
        const char* newKey;
    };
    // What moving an entry into `section` also sets: `key` = `value` in `group`.
    struct GroupRow {
        const char* section;
        const char* group;
        const char* value;
    };
    // An entry of the old start-menu group: where its path goes, and as which kind ("1" a
    // shortcut, "2" a folder).
    struct ShortcutRow {
        const char* name;
        const char* section;
        const char* kind;
    };
    // An old scheduler key and its new name.
    struct KeyRow {
        const char* oldKey;
        const char* newKey;
    };

    // The old start-menu group and the old scheduler group.
    static const char* const kStartMenuGroup;
    static const char* const kSchedulerGroup;

    // 81 rows and the end row; the first match wins.
    static const SectionRow kOldSectionMap[];
    // Six prefixes and an empty end: a mapped section name that begins with one belongs to one
    // installer.
    static const char* const kInstallerComponentPrefixes[];
    // 26 rows and the end row, applied in order.
    static const EntryMoveRow kOldEntryMoves[];
    // Exactly one row: moving into "Tools" lists "Tools" = "1" in "Install".
    static const GroupRow kToolsGroupRow;
    // 23 rows and the end row.
    static const ShortcutRow kOldShortcutMap[];
    // Three rows and the end row.
    static const KeyRow kSchedulerKeyMap[];
    // Six names and an empty end: old start sections whose folder entries are dropped.
    static const char* const kOldStartSections[];
};
