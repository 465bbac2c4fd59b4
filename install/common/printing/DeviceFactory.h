// DeviceFactory: makes the DeviceComponents of Plug-and-Play printers: from a device INF and the
// hardware id it finds the install section, stages the files its CopyFiles lists into the
// product's device driver folder (keeping the package's folder layout) and reads the print
// processor. One thread.
#pragma once

#include <memory>

#include "core/CStdStr.h"
#include "core/InfFile.h"

class DeviceComponent;

class DeviceFactory {
  public:
    DeviceFactory();
    virtual ~DeviceFactory();
    DeviceFactory(const DeviceFactory&) = delete;
    DeviceFactory& operator=(const DeviceFactory&) = delete;

    virtual std::unique_ptr<DeviceComponent> MakeExisting(const CStdStr& driverName, bool switched);
    // Never null; an INF without a file name gives a component without files.
    virtual std::unique_ptr<DeviceComponent> Make(const CStdStr& modelName, InfFile* inf,
                                                  const CStdStr& hardwareId, bool switched);
    void SetDriverDir(const CStdStr& folder);
};
