// UninstallLog: the record of every item that installs put on the machine, per component, and the
// tree of those components.
//
// The log is one INI-syntax file, VntFiles.ulf in the Windows system folder, shared by every
// product that installs through Engine. Each product writes under its installer name: the
// sections and child entries of a component that is not shared carry ",<installer>" after their
// names, so that two products can log components of the same name side by side; a shared
// component has unqualified sections and an InstalledBy list of the installers that use it.
//
// Sections of a component C (S = "" for a shared C, else ",<installer>"):
//   C<S>            its child list: one entry per child, "<child>,<installer>" or "<child>" = 1
//   C_Files<S>      files (value 1) and directories (value 2)
//   C_Reg<S>        registry values (1) and keys (2), "<root>,<key>[,<value name>]"
//   C_Start<S>      shortcuts (1) and start-menu folders (2)
//   C_Special<S>    bookkeeping: Shared, InstalledBy, RequiredBy, BaseDir, Version, TemplateMold
//   C_Service<S>    services (1)
// The root "Install" is always shared and lists the top-level components of every installer.
//
// Loading replaces the model with the file (a file that exists but cannot be read fails the load,
// and such a log refuses to save, so that this run never overwrites the other products' records
// with its own). Saving writes a temporary file in the log's folder and renames it over the log,
// so that the file on disk is always either the old or the new log. Walks over the tree keep a
// visited set, so that a damaged or hand-edited log with a cycle cannot make them loop.
//
// A run saves the log whole only at a few points; between them it keeps a record of its changes
// (LogRecord.h, VntFiles.ulr beside the log): from BeginRecord to EndRecord every entry that a
// component registration or a special value sets is appended to it, and every item that an action
// is about to make (RecordItem), so that a run killed at any moment leaves on record what it put
// on the machine. Every load folds into the model the record's lines that the log file does not
// hold; the run that ends with its log saved removes the record.
//
// One thread at a time. Failures return false or empty results and write one debug-log line;
// nothing throws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/CStdStr.h"
#include "core/CStdStringList.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/PathObject.h"
#include "uninstalllog/LogRecord.h"

class LogIndex;

// The kinds of logged items. Kinds 1 and 2, 3 and 4, 5 and 6 share one section each and are told
// apart by the entry's value.
enum UninstallItemKind : int {
    kItemComponent = 0,    // the child list, no suffix; AddItem writes an empty value
    kItemFile = 1,         // "_Files", value 1
    kItemDirectory = 2,    // "_Files", value 2
    kItemRegValue = 3,     // "_Reg", value 1
    kItemRegKey = 4,       // "_Reg", value 2
    kItemShortcut = 5,     // "_Start", value 1
    kItemStartFolder = 6,  // "_Start", value 2
    kItemSpecial = 7,      // "_Special", bookkeeping values
    kItemService = 8,      // "_Service", value 1
};

class UninstallLog : public IniFile {
  public:
    // The mode that builds an empty log without reading the file (the engine's global log).
    static constexpr int kModeNoRead = 2;

    // An empty log (both names empty, empty-log flag clear); unless mode is kModeNoRead it then
    // loads with both load arguments false.
    explicit UninstallLog(int mode);
    ~UninstallLog() override;

    // The name of the product that writes the log (ProductKey of its product.ini).
    CStdStr GetInstaller() const { return installer_; }
    void SetInstaller(const CStdStr& installer) { installer_ = installer; }
    // The component that every operation takes for an empty component name, and under which
    // components register.
    CStdStr GetCurrentGroup() const { return currentGroup_; }
    void SetCurrentGroup(const CStdStr& group) { currentGroup_ = group; }
    // Makes the next save delete the log file instead of writing it. Cleared by Load.
    void SetEmptyLog() { emptyLog_ = true; }

    // --- Section naming -------------------------------------------------------------------

    // The name of the component's section of the kind: the component, the kind's suffix and,
    // for a component that is not shared, ",<installer>". Empty, logged, for a kind outside 0
    // to 8. An empty component is not replaced here.
    CStdStr getSection(int kind, const CStdStr& component) const;
    // Appends "," and the installer name when the installer name is not empty.
    void qualifyName(CStdStr& name) const;
    // True for "Install" (any case) and for a component whose unqualified "_Special" section
    // holds Shared with a value that reads as 1. An empty component is the current group.
    bool IsShared(const CStdStr& component) const;
    // The component's section of the kind, created at the end of the section list when absent
    // and asked; null for an invalid kind or an absent section.
    IniSection* findSection(int kind, const CStdStr& component, bool create);
    // Joins the section <component><suffix>,<installer> into <component><suffix> without
    // overwriting, then deletes it; nothing happens unless both exist and the kind is valid.
    void mergeQualifiedSection(int kind, const CStdStr& component, const CStdStr& installer);
    // Splits a child entry: name = the text before the first comma, right-trimmed; installer =
    // the text between the first and a second comma, trimmed (empty without a comma).
    static void splitEntry(const CStdStr& entry, CStdStr& name, CStdStr& installer);

    // --- Items ----------------------------------------------------------------------------
    // An empty component is the current group in every operation below.

    // Sets item = the kind's entry value ("1", "2", or empty for kinds 0 and 7) in the
    // component's section of the kind, creating it. False for an invalid kind.
    bool AddItem(int kind, const CStdStr& component, const CStdStr& item);
    // Removes the item; a section left empty is deleted. False when the section is absent.
    bool RemoveItem(int kind, const CStdStr& component, const CStdStr& item);
    // True when the component's section of the kind holds the item, whatever its value.
    bool HasItem(int kind, const CStdStr& component, const CStdStr& item);
    // Adds the component's items of the kind to the list (SortedList::AddAll: as Add of each in
    // section order): every entry for kinds 0 and 7, else those whose value reads as the kind's
    // entry value.
    void GetItems(int kind, const CStdStr& component, CStdStringList& list);

    // --- Special values and comma lists ---------------------------------------------------

    // The key's value in the component's special section; empty when absent.
    CStdStr GetSpecialValue(const CStdStr& component, const CStdStr& key);
    // Sets key = value in the component's special section, creating it.
    void SetSpecialValue(const CStdStr& component, const CStdStr& key, const CStdStr& value);
    // Comma lists: names split at commas, trimmed; compared ignoring case; written with bare
    // commas. Adding a name already present writes nothing.
    void AddToSpecialList(const CStdStr& component, const CStdStr& key, const CStdStr& item);
    // Rewrites the list without the item (the key stays, maybe empty); written only when the
    // new value differs ignoring case.
    void RemoveFromSpecialList(const CStdStr& component, const CStdStr& key, const CStdStr& item);
    bool IsInSpecialList(const CStdStr& component, const CStdStr& key, const CStdStr& item);
    // Records that requirer needs the component (its RequiredBy list).
    void AddRequiredBy(const CStdStr& component, const CStdStr& requirer);
    // Appends the non-empty names of the component's RequiredBy at the end of the list, in order.
    void GetRequiredBy(const CStdStr& component, CStdStringList& list);
    // True when InstalledBy is not empty and, as a whole, differs from this installer's name.
    bool HasOtherInstallers(const CStdStr& component);

    // --- File -----------------------------------------------------------------------------

    // VntFiles.ulf in the system folder.
    static PathObject GetLogPath();
    // 0 when the file at the Windows path exists and opens for reading; 2 or 3 when it is
    // absent; another Windows code when it exists but cannot be read (a folder of that name, a
    // file that another program holds without sharing, a file that does not open).
    static uint32_t probeFile(const CStdStr& path);

    // Replaces the model with VntFiles.ulf (a missing file gives an empty model), merges
    // VntFiles.usr and, with convertOld, the older log (registry key and Vntfiles.log), folds in
    // the lines of the record (VntFiles.ulr) that the file does not hold, then applies the
    // built-in parent moves. With saveAfter it then saves and, only when the save succeeded,
    // deletes the imported old logs. Clears the empty-log flag. False, with the model unchanged
    // and saving refused until a later load succeeds, when the file exists but cannot be read. An
    // unreadable record is logged and left out.
    bool Load(bool convertOld, bool saveAfter);
    // The key's value in the component's special section of the log on disk, as a log built with
    // mode 0 and then given the installer name answers GetSpecialValue (an empty component is
    // the empty current group). Reads only the sections that the answer depends on, unless an
    // import or a parent move needs the whole log.
    static CStdStr ReadSpecialValue(const CStdStr& installer, const CStdStr& component,
                                    const CStdStr& key);
    // SaveTo the log path; refused (false, logged) while the last load failed.
    bool Save();
    // With the empty-log flag: removes the file at path and returns true. Otherwise writes the
    // whole log to a temporary file in the path's folder and renames it over the path; false,
    // logged, with the file at path untouched, when any step fails.
    bool SaveTo(const PathObject& path);

    // --- Record of a run ------------------------------------------------------------------

    // VntFiles.ulr, beside the log file.
    static PathObject GetRecordPath();
    // Starts the record of a run: until EndRecord, every entry that AddComponent and
    // SetSpecialValue set (with AddToSpecialList, RemoveFromSpecialList and AddRequiredBy) is
    // appended to the record too. Call it after the run's load.
    void BeginRecord();
    // Appends the item that is about to be made, as AddItem of the same arguments will set it, to
    // the record without setting it; nothing outside a record, for an invalid kind or an empty
    // item. An item on record that the run then does not make is passed over by the uninstall
    // of a killed run, as any logged item that is not on the machine.
    void RecordItem(int kind, const CStdStr& component, const CStdStr& item);
    // The same for a special value (SetSpecialValue of the same arguments).
    void RecordSpecialValue(const CStdStr& component, const CStdStr& key, const CStdStr& value);
    // Writes the record's lines to the disk (a component of the run ended).
    void SyncRecord();
    // Ends the record of a run: when the log was saved after the record's last line, the record
    // goes (the log holds it), and so do the temporary files that a save cut short left beside
    // the log (SaveTo's, "ulf*.tmp"); otherwise the record is written to the disk and kept for
    // the next load.
    void EndRecord();

    // --- Component tree -------------------------------------------------------------------

    // Registers the component under the parent: a shared component as "<component>" (and marks
    // it Shared with this installer in InstalledBy), else "<component>,<installer>", value "1",
    // in the parent's child list. True also for an empty parent (nothing written); false,
    // logged, when the component equals its parent.
    bool AddComponent(const CStdStr& component, const CStdStr& parent, bool shared);
    // Moves the component's entry from the old parent to the new one; with removeOrphan an old
    // parent left without children of any installer is removed. False when the old parent does
    // not list it.
    bool ChangeComponent(const CStdStr& component, const CStdStr& oldParent,
                         const CStdStr& newParent, bool removeOrphan);
    // With onlyThisInstaller: takes this installer out of the component's InstalledBy, true.
    // Otherwise removes the component's entry from every section of the tree that lists it and
    // deletes the component's own sections (for this installer, or the shared ones); children
    // and other installers' sections stay. False when the tree does not list it.
    bool RemoveComponent(const CStdStr& component, bool onlyThisInstaller);
    // Appends the component's children at the end of the list, in case-insensitive order: those
    // of this installer (shared ones whose InstalledBy names it), or with all every child,
    // installer parts dropped.
    void GetSubComponents(const CStdStr& component, CStdStringList& list, bool all);
    // True when the candidate lies anywhere below the parent (this installer's view, or every
    // installer's).
    bool IsSubComponent(const CStdStr& parent, const CStdStr& candidate, bool onlyThisInstaller);
    // True when the component lies below "Install".
    bool IsComponentLogged(const CStdStr& component, bool onlyThisInstaller);
    // True when "Install" holds at least one entry.
    bool HasComponents();
    // The parent of the component in this installer's view ("Install" for a top-level one), or
    // an empty text.
    CStdStr FindParent(const CStdStr& component);
    // Replaces the list by the sorted, duplicate-free installer parts of the root's entries (the
    // empty name for an unqualified entry).
    void GetInstallers(CStdStringList& list);
    // Appends the installers under which the component is listed below the section.
    void collectInstallers(const CStdStr& section, const CStdStr& component, CStdStringList& list);
    // The number of (installer, component) pairs, the root included, whose section of the kind
    // holds the item, over every installer that the log names: in the root's entries and in any
    // InstalledBy list, plus each printer's and printer driver's section ("Driver <name>", outside
    // the tree) of the kind that holds it. 0 means no logged component holds the item any more.
    int GetItemRefCount(int kind, const CStdStr& item);
    // Turns a component logged separately by several installers into the one shared component:
    // each installer's sections join the shared ones and its root entry goes.
    void ShareComponent(const CStdStr& component);
    // Applies the built-in parent moves of older layouts; Load calls it.
    void FixParents();

    // --- Process-wide log -----------------------------------------------------------------

    // Replaces the engine's log by a new one of kModeNoRead.
    static void ResetForTests();

  private:
    // What tells whether the log changed: the section layout's stamp and the newest version of
    // any section. Equal stamps mean no section was added, removed, renamed or changed between.
    struct ContentStamp {
        uint64_t layout = 0;
        uint64_t newestSection = 0;
        bool operator==(const ContentStamp&) const = default;
    };
    ContentStamp contentStamp() const;

    // The section suffix of a valid kind.
    static const char* kindSuffix(int kind);
    // A comma list's names, each without white space at either end; an empty part between two
    // commas is an empty name, a comma at the very end adds none.
    static std::vector<CStdStr> splitList(const CStdStr& value);
    // An empty component replaced by the current group.
    const CStdStr& orGroup(const CStdStr& component) const;
    // The component's special section ("<component>_Special"), or null.
    const IniSection* specialSection(const CStdStr& component) const;
    // The section name of the kind for the component as the given installer sees it (kind
    // already checked).
    CStdStr sectionFor(int kind, const CStdStr& component, const CStdStr& installer) const;
    // True when the shared component's InstalledBy names the installer.
    bool isInstalledBy(const CStdStr& component, const CStdStr& installer) const;
    // The entries of a section, sorted ignoring case, the first of equal names kept.
    static std::vector<CStdStr> sortedEntries(IniSection* section);
    // The children of the component as the installer sees them (all: every child), in
    // GetSubComponents order.
    std::vector<CStdStr> childrenFor(const CStdStr& component, const CStdStr& installer, bool all);
    // Deletes the component's own sections for this installer (or the shared ones).
    void removeOwnSections(const CStdStr& component, bool shared);
    // The number of components in one installer's (folded) view whose section of the kind has
    // one of the holders' (folded) names.
    int countInView(int kind, const std::unordered_set<std::string>& holders,
                    const std::string& installer);
    // Reads the log file into the (cleared) model, with only (when given) just the sections of
    // those names, and clears the empty-log flag; false, with saving refused, when the file exists
    // but cannot be read. *found (when given) tells whether the file was there and read.
    bool readLogFile(const std::vector<CStdStr>* only, bool* found);
    // VntFiles.usr, beside the log file.
    static PathObject usrPath();
    // Load(false, false) of only the named sections of the file. False, with a model that cannot
    // stand for the whole log, when the usr import or a parent move applies.
    bool loadSections(const std::vector<CStdStr>& sections);
    // Appends the names of the sections that FixParents reads before it changes anything: each
    // move's old parent's child list and special section.
    static void parentMoveSections(std::vector<CStdStr>& sections);
    // Sets name = value in the section and, while a record is kept, appends it to the record.
    void setRecorded(IniSection& section, const CStdStr& name, const CStdStr& value);
    // Appends an entry to the record while one is kept.
    void record(const CStdStr& section, const CStdStr& name, const CStdStr& value);
    // Sets the entries of the record that the log file does not hold in the model.
    void foldRecord();

    // The last section of a kind that findSection found for a named component, and what its name
    // hung on: valid while the model's layout, the installer and the component's special section
    // (its Shared value) are as they were.
    struct FoundSection {
        IniSection* section = nullptr;
        CStdStr component;
        CStdStr installer;
        uint64_t layout = 0;
        const IniSection* special = nullptr;
        uint64_t specialVersion = 0;
    };
    // The remembered section when it is still what findSection would find, else null.
    IniSection* foundBefore(int kind, const CStdStr& component) const;
    void rememberFound(IniSection* section, int kind, const CStdStr& component);

    // What GetItemRefCount knows of the sections; made on first use, dropped by Load.
    std::unique_ptr<LogIndex> index_;
    // One for each kind: a walk over one kind's items often looks up another kind's section
    // in between (the special section of the component).
    std::array<FoundSection, kItemService + 1> found_;
    LogRecord record_;
    // The record's path from BeginRecord to EndRecord; empty outside a record.
    CStdStr recordPath_;
    // The log file holds every line of the record: set by a save, cleared by a line appended or
    // folded in.
    bool recordSaved_ = false;
    bool emptyLog_ = false;
    // Set by a load that failed; Save refuses while it is set.
    bool loadFailed_ = false;
    CStdStr installer_;
    CStdStr currentGroup_;
};

// The engine's log, built with kModeNoRead on first use and kept for the life of the process.
UninstallLog& GetUninstallLog();
