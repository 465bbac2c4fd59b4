// OldUnstLog: the older form of the uninstall log, read into memory, rewritten into the current
// log's section names and merged into an UninstallLog.
//
// The older form is an INI file (Vntfiles.log beside the current log, or VntFiles.usr) and the
// registry key HKLM\Software\Vantrel\UnstLog, one subkey per group and one REG_SZ value per entry.
// Reading includes the preparation pass (PrepareEntries) that reshapes entries by the tables of
// OldUnstLogTables; ConvertInto then merges every section into the log without overwriting what
// the log holds, through the log's IniFile operations only.
//
// The import is best effort: nothing it meets fails UninstallLog::Load. It remembers what it
// could not read, and RemoveOldLog keeps a file or registry key of which something could not be
// read, so that no old record is lost.
//
// A short-lived object of one step of UninstallLog::Load; one thread.
#pragma once

#include <string>
#include <unordered_set>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/PathObject.h"
#include "platform/Registry.h"

class UninstallLog;

class OldUnstLog : public IniFile {
  public:
    // The registry key of the older form, under HKLM.
    static constexpr const char* kRegistryKey = "Software\\Vantrel\\UnstLog";

    // An empty model on the old log file at path; installer name "No_OEM".
    explicit OldUnstLog(const PathObject& path);
    // The same on Vntfiles.log in the system folder.
    OldUnstLog();
    ~OldUnstLog() override;

    CStdStr GetInstaller() const { return installer_; }
    void SetInstaller(const CStdStr& installer) { installer_ = installer; }
    PathObject GetPath() const { return path_; }

    // Adds every group of the registry key as a section under its mapped name. True in every
    // case; a missing key reads nothing.
    bool ReadFromRegistry();
    // Adds the REG_SZ values of an open key to the section (name trimmed, empty names skipped).
    // A value that cannot be read is logged and skipped. False when the section or key is null.
    bool ReadRegistryValues(IniSection* section, platform::RegKey key);
    // ReadFromRegistry, then the file, then PrepareEntries.
    void ReadRegistryAndFile();
    // The file alone, then PrepareEntries.
    void ReadFile();

    // Turns an old group name into the new section name: the section map, then the installer
    // suffix for names of one installer.
    void MapSectionName(CStdStr& name) const;
    // Appends "," and the installer name unless the name holds a comma or the installer name is
    // empty.
    void AddInstallerSuffix(CStdStr& name) const;
    // Reshapes the model: entry moves, shared components, start menu, scheduler, old start
    // folders.
    void PrepareEntries();
    // Marks the unqualified children ("1") listed by the group as shared, recursively; each
    // group is visited once.
    void MarkShared(const CStdStr& group);
    // convert for every section, in order.
    void ConvertInto(UninstallLog& log);
    // Merges one section into the log under its mapped name; DriverList_Special becomes the
    // per-host driver lists.
    void convert(IniSection& section, UninstallLog& log);

    // Deletes the registry key and the file, each unless something of it could not be read.
    void RemoveOldLog();

    // True when the file exists but could not be read.
    bool IsFileUnreadable() const { return fileUnreadable_; }
    // True when the registry key exists but a subkey or value could not be read.
    bool IsRegistryIncomplete() const { return registryIncomplete_; }

  private:
    // The text with its "%s" replaced by the installer name.
    CStdStr fill(const char* text) const;
    void readOwnFile();
    void markShared(const CStdStr& group, std::unordered_set<std::string>& visited);

    CStdStr installer_ = "No_OEM";
    PathObject path_;
    bool fileUnreadable_ = false;
    bool registryIncomplete_ = false;
};
