// DeviceFactory: makes the DeviceComponents of Plug-and-Play printers: from a device INF and the
// hardware id it finds the install section, stages the files its CopyFiles lists into the
// product's device driver folder (keeping the package's folder layout) and reads the print
// processor. One thread.
//
// The staged folder is the media from which Windows later installs the device (the component
// copies the device INF there): each file is found through the INF's SourceDisks sections of this
// build's platform (InfStaging) and staged under its source name, below the device driver folder
// plus the disk path that led to it. The disk path keeps the package's language folder switched
// to the user's language: its occurrences of the INF's "LANG_PATH" string for the install
// language are replaced by the "LANG_PATH" of the user's default language's strings section, so
// that the copied INF finds its files under the folder names its own strings give there. The
// staging methods log as "PreTransfer".
#pragma once

#include <memory>

#include "actions/Action.h"
#include "actions/ActionSet.h"
#include "core/CStdStr.h"
#include "core/InfFile.h"
#include "core/PathObject.h"
#include "printing/InfCopyList.h"

class DeviceComponent;
class FileAction;

class DeviceFactory {
  public:
    // The device driver folder: program files, the product key and "Drivers".
    DeviceFactory();
    virtual ~DeviceFactory();
    DeviceFactory(const DeviceFactory&) = delete;
    DeviceFactory& operator=(const DeviceFactory&) = delete;

    virtual std::unique_ptr<DeviceComponent> MakeExisting(const CStdStr& driverName, bool switched);
    // Never null; an INF without a file name gives a component without files. The INF stays the
    // caller's.
    virtual std::unique_ptr<DeviceComponent> Make(const CStdStr& modelName, InfFile* inf,
                                                  const CStdStr& hardwareId, bool switched);
    // Replaces the device driver folder (a trailing backslash is allowed).
    void SetDriverDir(const CStdStr& folder);
    CStdStr GetDriverDir() const { return driverDir_; }

    // Adds the file actions of every CopyFiles line of the current INF's section to the set.
    void addCopyFiles(ActionSet& set, const CStdStr& section);
    // The action that stages the file, or null (logged) when its source is not found. The
    // section is not used.
    std::unique_ptr<Action> makeFileAction(const CStdStr& section, const CopyListEntry& file);
    // The device driver folder; when none is set, the system folder on Windows 9x and the
    // printer-driver folder elsewhere. True.
    bool getDestination(PathObject& destination) const;
    // True, with the file name replaced by the source's full path and the source disk path set,
    // when the package holds the file for this build's platform.
    bool getFileSource(CStdStr& file);
    // The copy of the source to the destination, moved below the source disk path with the
    // user's language folder when the source came from a disk path.
    std::unique_ptr<FileAction> makeCopyAction(const CStdStr& source,
                                               const PathObject& destination) const;

  private:
    InfFile* inf_ = nullptr;
    CStdStr sourceDiskPath_;
    CStdStr driverDir_;
};
