// DriverObjects: the engine's makers of printer-driver and Plug-and-Play device objects.
//
// The install makers read the script's "Drivers" and "Devices" sections (entry=count; only a
// count above 0 selects an entry, whose own section names the model, stream, existing driver,
// port and share), the driver list (Drivers.ini), product.ini's "Devices" lines and the driver
// INF files, and fill the Engine's lists of drivers, devices and alternate drivers through the
// driver, device and printer factories, one factory of each kind per call. Printer components
// made from the entries' printer sections are attached to their driver or device. A component
// of a name already in the list is reused (logged as a duplicate).
//
// The uninstall readers make components that remove installed drivers, the printers of the
// drivers the driver map marks for removal, and the devices of the "Devices" section.
//
// Every failure is one debug-log line (or a few) and leaves the entry out; nothing stops the run.
// Used on the thread of the engine call.
#pragma once

#include <memory>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "engine/Engine.h"

class DeviceFactory;
class DriverFactory;
class PrinterFactory;

class DriverObjects : public DriverObjectMakers {
  public:
    DriverObjects() = default;
    ~DriverObjects() override = default;

    void makeDriverObjects(Engine& engine) override;
    void makeDeviceObjects(Engine& engine) override;
    void makeSwitchedDeviceObjects(Engine& engine) override;
    void readDriverNames(Engine& engine) override;
    void readPrinters(Engine& engine) override;
    void readDevices(Engine& engine, bool switched) override;

    // Adds to the alternate drivers, only on an NT-family system, the drivers of other Windows
    // versions that the entry's section asks for: "Alt9xDrv" Windows 98; "AltNTDrv" Windows NT
    // 4.0 when running 2000 or later; "Alt2000Drv" Windows 2000 when running NT 4.0; in that
    // order. Their INF files are never taken from the pre-installed driver folder.
    void makeAlternateDrivers(Engine& engine, DriverFactory& factory, const CStdStr& entry,
                              const CStdStr& driverName, const CStdStr& model,
                              const CStdStr& stream);

  protected:
    // The factories of one call; tests give their own.
    virtual std::unique_ptr<DriverFactory> NewDriverFactory();
    virtual std::unique_ptr<DeviceFactory> NewDeviceFactory();
    virtual std::unique_ptr<PrinterFactory> NewPrinterFactory(IniFile* script);
};
