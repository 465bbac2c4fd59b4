// DriverFactory: makes the DriverComponent of a printer driver from the driver's INF (the model
// entry of the models section decorated for the running Windows, the install section, the file
// actions that stage the driver's files and the spooler's level-6 record), and the INF-less
// components of an installed driver.
//
// Make reads the INF's strings ([Strings], then [Strings.<low byte of the language id>], then
// [Strings.<language id>], a later section overriding an earlier one key by key) and resolves
// names and source folders with them (DriverResolver). The file actions copy each file of the
// install section's CopyFiles lists from the package into the driver folder (InfStaging); files
// of the sections that the install section needs from an include INF (Include and Needs, the
// system's printer INF) that the package lacks are taken from the system's driver cabinets, or
// on Windows Vista from its driver store.
//
// Every staged file is recorded in the factory's file list (for the record's dependent files)
// and, on NT-family systems, in the process-wide temporary driver file list: adding the driver
// copies the staged files into the spooler's version folder, so RemoveTempFiles deletes them
// after the driver installs.
//
// A factory lives for one building pass of the engine; the include INFs it reads stay loaded for
// its life. Components made are the caller's; the factory keeps no pointer to them. One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionSet.h"
#include "core/CStdStr.h"
#include "core/InfResolver.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "core/SortedList.h"
#include "platform/Spooler.h"
#include "printing/InfCopyList.h"

class DriverComponent;

// The %name% resolver over the strings a driver factory gathered from a driver INF.
using DriverResolver = InfResolver;

class DriverFactory {
  public:
    // No current INF, driver version 0, the running system as target.
    DriverFactory();
    // Destroys the include INFs; components made earlier are not touched.
    virtual ~DriverFactory();
    DriverFactory(const DriverFactory&) = delete;
    DriverFactory& operator=(const DriverFactory&) = delete;

    // A component for a printer that uses an installed driver.
    virtual std::unique_ptr<DriverComponent> MakeEmpty(const CStdStr& driverName);
    // The driver's component from its INF for the target system; null on failure (logged). The
    // INF stays the caller's; monitorGroup is the model's NWLevel, handed to the component.
    virtual std::unique_ptr<DriverComponent> Make(const CStdStr& driverName, IniFile* inf,
                                                  const OSInfo& target, int monitorGroup);
    // A component that removes an installed driver of that version (-1: any).
    virtual std::unique_ptr<DriverComponent> MakeExisting(const CStdStr& driverName,
                                                          int driverVersion);

    // The level-6 record of the install section for the driver, or null: a missing DataSection
    // key or data section is logged; a missing driver, data or config file gives null silently.
    // With includes, the data section may come from an include INF.
    std::unique_ptr<platform::DriverInfo6> GetDriverInfo(const IniSection& install,
                                                         const CStdStr& driverName,
                                                         const CStdStr& manufacturer,
                                                         bool includes);
    // The record's dependent files: the names of the file list that lie in the destination
    // folder, without the driver, data, config and help files from version 3 on.
    void setDependentFiles(platform::DriverInfo6& record) const;

    // The folder the driver's files are staged to: the system folder on Windows 9x, the printer
    // driver folder for NT drivers, its "Win40" neighbour for Windows 95-family drivers. True.
    bool getDestination(PathObject& destination) const;
    // Adds the file actions of every CopyFiles line of the section of the INF. With the cabinet
    // fall-back a file the package lacks is taken from the system's driver cabinets.
    void addCopyFiles(ActionSet& set, const CStdStr& section, bool cabinetFallback,
                      const IniFile& inf);
    // The action that stages one copy-list entry (its source name found in the package, its
    // destination name in the destination folder), or null (logged) when the source is not found
    // and there is no fall-back. A made action's destination is recorded in the file list and,
    // on NT, in the temporary driver file list. The section is not used.
    std::unique_ptr<Action> makeFileAction(const CStdStr& section, const CopyListEntry& file,
                                           bool cabinetFallback, const IniFile& inf);
    // True, with the file name replaced by the source's full path, when the package holds the
    // file for the target system (decorated SourceDisks sections before plain ones).
    bool getFileSource(CStdStr& file, const IniFile& inf) const;
    // Loads the INFs that the install section includes and adds the file actions of the sections
    // it needs from them; false when the section lacks Include or Needs.
    bool findIncludeInf(const IniSection& install, ActionSet& set);

    // The factory's strings: [Strings] and its language variants of the current INF.
    void loadStrings();
    void readStrings(const CStdStr& section);
    // The text with the current INF's %strings% and the $system variables$ replaced.
    CStdStr resolve(const CStdStr& text) const;

    // The full destination paths of the files staged by the current Make, in the order made.
    const std::vector<CStdStr>& GetFileList() const { return fileList_; }

    // Deletes the staged driver files of every factory of the process. The list keeps its paths.
    static void RemoveTempFiles();
    // The process-wide temporary driver file list (each path once).
    static const SortedList<PathObject>& GetTempFiles();

  private:
    // The install section's decorated form for the target system when the INF has it with a
    // value, else the section itself.
    CStdStr decorateInstallSection(const CStdStr& section) const;
    // The include INF of that path, loaded (in INF syntax) when not loaded yet.
    IniFile& includeInf(const PathObject& path);
    // The path of the system's printer INF on Windows Vista: in the driver store when it is there,
    // else in the system INF folder (each fall-back logged).
    static PathObject findDriverStoreInf(const CStdStr& name);
    static SortedList<PathObject>& TempFiles();
    static void ResetTempFiles();

    IniFile* inf_ = nullptr;
    int32_t driverVersion_ = 0;
    std::vector<CStdStr> fileList_;
    NameValueMap strings_;
    std::vector<std::unique_ptr<IniFile>> includes_;
    OSInfo target_;
};

// The current language id's four hexadecimal digits (empty before a language is loaded).
CStdStr GetLangIdText();
