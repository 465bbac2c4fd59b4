/*
 * Turns script entries into driver, device and printer components and hands them over to the
 * engine's lists. The make methods share one path: select the entries with a positive count, work
 * out a name, reuse the component the engine has under that name or let a factory make one, then
 * attach a printer where one applies. The read methods make the components of an uninstall, from
 * names in the script, PrintKiller's driver map or the device entries. The passes share state only
 * through the engine, whose lists are searched so that a driver named twice gets one component.
 */
#include "engine/DriverObjects.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/DebugLog.h"
#include "core/InfFile.h"
#include "core/IniSection.h"
#include "core/OSInfo.h"
#include "core/Tokenizer.h"
#include "engine/DeviceEntries.h"
#include "engine/DriverInfLookup.h"
#include "printing/DeviceComponent.h"
#include "printing/DeviceFactory.h"
#include "printing/DriverComponent.h"
#include "printing/DriverFactory.h"
#include "printing/PrintKiller.h"
#include "printing/PrinterComponent.h"
#include "printing/PrinterFactory.h"
#include "script/DriversIni.h"
#include "script/ProductIni.h"

namespace {

// The entries of a script section whose count is above 0, in order. Taken before any component
// is made, so that the factories may read the script freely.
std::vector<CStdStr> SelectedEntries(const IniFile* script, const char* section) {
    std::vector<CStdStr> entries;
    // A null script is treated like a missing section: the result is empty, and the loops of the
    // make methods, which dereference the script, do not run.
    IniSection* lines = script != nullptr ? script->GetSection(section) : nullptr;
    if (lines == nullptr || !lines->First()) {
        return entries;
    }
    CStdStr name;
    CStdStr value;
    for (; lines->GetCurrentValue(name, value); lines->Next()) {
        // atoi gives 0 for an empty or non-numeric value, so such an entry is left out like a
        // count of 0 or below.
        if (std::atoi(value.c_str()) > 0) {
            entries.push_back(name);
        }
    }
    return entries;
}

// An entry of the "Drivers" section: an installed driver's name, or a model and its stream.
struct DriverEntry {
    // When this is set it decides the name, and the driver list is not asked for one.
    CStdStr existing;
    CStdStr model;
    CStdStr stream;
};

// Reads the entry's section; when both an existing driver and a model are named, logs that the
// existing one wins ("driver" or "device" objects of the maker, the model's label).
DriverEntry ReadDriverEntry(const IniFile& script, const CStdStr& entry, const char* maker,
                            const char* kind, const char* modelLabel) {
    DriverEntry read{script.GetValue(entry, "ExistingDriver"), script.GetValue(entry, "Model"),
                     script.GetValue(entry, "Stream")};
    if (!read.existing.empty() && !read.model.empty()) {
        GetDebugLog() << "Engine::" << maker << ": WARNING: both existing " << kind
                      << " and model name are specified." << std::endl
                      << "\t" << modelLabel << ": " << read.model << std::endl
                      << "\tExisting " << kind << ": " << read.existing << std::endl
                      << "\tThe existing " << kind << " name will be used." << std::endl;
    }
    return read;
}

// The driver name of the entry's model and stream from the driver list; false, logged, when the
// list has none.
bool ModelDriverName(const DriverEntry& read, const char* maker, const char* modelLabel,
                     CStdStr& driverName) {
    if (DriversIni::GetDriverName(read.model, read.stream, driverName)) {
        return true;
    }
    GetDebugLog() << "Engine::" << maker << ": Invalid driver name or stream." << std::endl
                  << "\t" << modelLabel << ": " << read.model << std::endl
                  << "\tDriver stream: " << read.stream << std::endl;
    return false;
}

// The component of that name in the list (names compared ignoring case), or null.
InstallComponent* Find(const std::vector<std::unique_ptr<InstallComponent>>& list,
                       const CStdStr& name) {
    for (const auto& component : list) {
        // An empty name is compared like any other and would match a component whose own name is
        // empty, so a caller that may have no name must test for that first.
        if (CompareIgnoreCase(component->GetName().c_str(), name.c_str()) == 0) {
            return component.get();
        }
    }
    return nullptr;
}

bool IsPrinterClass(const InfFile& inf) {
    return CompareIgnoreCase(inf.GetClass().c_str(), "Printer") == 0;
}

// product.ini's "Devices" line of the entry: the device INF path and the second field.
std::pair<CStdStr, CStdStr> DeviceLine(const CStdStr& entry) {
    CStdStr line;
    ProductIni::GetDevicesValue(entry, line);
    std::vector<CStdStr> fields;
    Tokenizer(line.c_str(), ',', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace)
        .GetAllTokens(fields);
    // Makes both fields exist whatever the line held: cam.inf alone gives an empty second field,
    // an entry that is not listed gives two empty ones, and fields after the second are dropped.
    fields.resize(2);
    return {fields[0], fields[1]};
}

}  // namespace

std::unique_ptr<DriverFactory> DriverObjects::NewDriverFactory() {
    return std::make_unique<DriverFactory>();
}

std::unique_ptr<DeviceFactory> DriverObjects::NewDeviceFactory() {
    return std::make_unique<DeviceFactory>();
}

// The factory is given the script here because its Make is later called with just an entry's name.
std::unique_ptr<PrinterFactory> DriverObjects::NewPrinterFactory(IniFile* script) {
    return std::make_unique<PrinterFactory>(script);
}

// Takes each entry through three stages: find or make the driver, make the alternates for other
// systems, add the printer. A driver that cannot be made is reported but does not end the entry,
// so its alternates are still tried. Only an entry for which no driver name can be found is
// skipped whole.
void DriverObjects::makeDriverObjects(Engine& engine) {
    IniFile* script = engine.GetScript();
    const std::unique_ptr<DriverFactory> factory = NewDriverFactory();
    const std::unique_ptr<PrinterFactory> printers = NewPrinterFactory(script);
    const OSInfo os;
    for (const CStdStr& entry : SelectedEntries(script, "Drivers")) {
        const DriverEntry read =
            ReadDriverEntry(*script, entry, "makeDriverObjects", "driver", "Driver name");
        const CStdStr& existing = read.existing;
        const CStdStr& model = read.model;
        const CStdStr& stream = read.stream;
        CStdStr driverName = existing;
        if (existing.empty() &&
            !ModelDriverName(read, "makeDriverObjects", "Driver name", driverName)) {
            // There is no driver name to report yet, so the failure goes under the model, or under
            // the entry when the script names no model.
            engine.AddFailure(model.empty() ? entry : model);
            continue;
        }
        // The level is used twice, for the driver and for its printer; an empty value counts as 0.
        const int nwLevel = std::atoi(DriversIni::GetValue(model, "NWLevel").c_str());

        // Two entries for one driver, such as Vantrel A PCL and VANTREL A PCL, share a component,
        // and each can add its own printer to it.
        InstallComponent* driver = Find(engine.GetDrivers(), driverName);
        if (driver != nullptr) {
            GetDebugLog() << "Engine::makeDriverObjects: duplicate driver: " << driverName
                          << std::endl;
        } else {
            std::unique_ptr<DriverComponent> made;
            CStdStr infPath;
            if (!existing.empty()) {
                made = factory->MakeEmpty(existing);
            } else if (lookupDriverInf(model, stream, infPath, os, false)) {
                // The factory gets a pointer to a local object that ends with this branch, so what
                // it makes must not keep that pointer.
                InfFile inf(infPath);
                made = factory->Make(driverName, &inf, os, nwLevel);
            } else {
                GetDebugLog() << "Engine::makeDriverObjects: Inf not found for driver: " << model
                              << std::endl;
            }
            if (made) {
                // Taken before the move, which leaves made null; the printer is added through this
                // pointer further down.
                driver = made.get();
                engine.AddDriver(std::move(made));
            } else {
                engine.AddFailure(driverName);
            }
        }
        // Alternates are found through the model's INF, so an existing driver gets none even when
        // the entry names a model too. A duplicate entry does come here, as it may ask for other
        // systems than the first one did.
        if (existing.empty()) {
            makeAlternateDrivers(engine, *factory, entry, driverName, model, stream);
        }
        std::unique_ptr<PrinterComponent> printer = printers->Make(entry, 0, nwLevel);
        // Without a driver to hold it, the printer just made is destroyed at the end of this pass.
        if (driver != nullptr && printer) {
            driver->Add(std::move(printer));
        }
    }
}

// Makes the driver again, under the same name, for other Windows versions the entry asks for with
// a positive value. On NT 4 the keys Alt9xDrv and Alt2000Drv count, on Windows 2000 or later
// Alt9xDrv and AltNTDrv. Each target succeeds or fails by itself, so one driver name can be
// reported as failed more than once.
void DriverObjects::makeAlternateDrivers(Engine& engine, DriverFactory& factory,
                                         const CStdStr& entry, const CStdStr& driverName,
                                         const CStdStr& model, const CStdStr& stream) {
    const OSInfo os;
    // Leaving early on systems outside the NT line is what lets the first row of the table apply
    // without a condition.
    if (!os.IsNT()) {
        return;
    }
    const struct {
        const char* key;
        bool applies;
        int target;
    } alternates[] = {
        {"Alt9xDrv", true, OSInfo::kWin98},
        {"AltNTDrv", os.Is2000OrLater(), OSInfo::kWinNT4},
        {"Alt2000Drv", os.GetType() == OSInfo::kWinNT4, OSInfo::kWin2000},
    };
    const IniFile* script = engine.GetScript();
    for (const auto& alternate : alternates) {
        if (!alternate.applies || std::atoi(script->GetValue(entry, alternate.key).c_str()) <= 0) {
            continue;
        }
        const OSInfo target(alternate.target);
        CStdStr infPath;
        std::unique_ptr<DriverComponent> made;
        // Skips the pre-installed folder, because its registry value is the same whatever system
        // is asked for, while product.ini's folder is chosen by the target.
        if (lookupDriverInf(model, stream, infPath, target, true)) {
            InfFile inf(infPath);
            made = factory.Make(driverName, &inf, target, -1);
        }
        if (made) {
            engine.AddAlternateDriver(std::move(made));
        } else {
            engine.AddFailure(driverName);
        }
    }
}

// Takes the INF path and the second field from product.ini instead of the driver list. The share
// name and port are applied to a reused device as well, so a second entry for the same model can
// change the share name or add another printer.
void DriverObjects::makeDeviceObjects(Engine& engine) {
    IniFile* script = engine.GetScript();
    const std::unique_ptr<DeviceFactory> factory = NewDeviceFactory();
    for (const CStdStr& entry : SelectedEntries(script, "Devices")) {
        const CStdStr existing = script->GetValue(entry, "ExistingDriver");
        const CStdStr model = script->GetValue(entry, "Model");
        const CStdStr port = script->GetValue(entry, "Port");
        const CStdStr share = script->GetValue(entry, "Share");
        const CStdStr shareName = script->GetValue(entry, "ShareName");
        const auto [infPath, secondField] = DeviceLine(entry);
        InfFile inf(infPath);

        // An entry without a model has no name to be found by: it never reuses another device.
        DeviceComponent* device =
            model.empty() ? nullptr
                          : dynamic_cast<DeviceComponent*>(Find(engine.GetDevices(), model));
        // Also null when the component found is not a DeviceComponent; a new device is then made.
        if (device != nullptr) {
            GetDebugLog() << "Engine::makeDeviceObjects: duplicate device: " << model << std::endl;
        } else {
            std::unique_ptr<DeviceComponent> made =
                existing.empty() ? factory->Make(model, &inf, secondField, false)
                                 : factory->MakeExisting(existing, false);
            if (made) {
                device = made.get();
                engine.AddDevice(std::move(made));
            }
        }
        if (device == nullptr) {
            continue;
        }
        // Compared as text, not as a number: a value such as 01 or yes leaves the share name
        // unset.
        if (share == "1") {
            device->SetShareName(shareName);
        }
        // The port alone is not enough: a device whose INF has another class gets no printer.
        if (IsPrinterClass(inf) && !port.empty()) {
            device->addPrinter(port);
        }
    }
}

// Reads the same section as makeDriverObjects but makes devices from it, named after the driver.
// The hardware id comes from the driver list, and the last argument of the factory calls is the
// switched flag that readDevices passes on from its caller.
void DriverObjects::makeSwitchedDeviceObjects(Engine& engine) {
    IniFile* script = engine.GetScript();
    const std::unique_ptr<DeviceFactory> factory = NewDeviceFactory();
    const std::unique_ptr<PrinterFactory> printers = NewPrinterFactory(script);
    const OSInfo os;
    for (const CStdStr& entry : SelectedEntries(script, "Drivers")) {
        const DriverEntry read =
            ReadDriverEntry(*script, entry, "makeSwitchedDeviceObjects", "device", "Model name");
        const CStdStr& existing = read.existing;
        const CStdStr& model = read.model;
        // A copy, unlike the two references above, because an empty stream is replaced further
        // down.
        CStdStr stream = read.stream;
        CStdStr driverName;
        if (existing.empty() &&
            !ModelDriverName(read, "makeSwitchedDeviceObjects", "Model name", driverName)) {
            engine.AddFailure(model.empty() ? entry : model);
            continue;
        }
        // The INF of the model's driver; an existing driver needs none.
        CStdStr infPath;
        const bool infFound =
            existing.empty() && lookupDriverInf(model, stream, infPath, os, false);
        // The class test at the end of the loop needs an InfFile in every case, so an empty path
        // is used when no INF was looked up or found.
        InfFile inf(infFound ? infPath : CStdStr());
        // Comes after the name and INF lookups, which get the stream as the script gives it; the
        // default serves the hardware id's key.
        if (stream.empty()) {
            stream = DriversIni::GetDefaultStream(model);
        }
        // The key is the stream followed by the suffix: the stream PCL reads PCLPNPId.
        const CStdStr hardwareId = DriversIni::GetValue(model, stream + "PNPId");

        const CStdStr name = existing.empty() ? driverName : existing;
        InstallComponent* device = Find(engine.GetDevices(), name);
        if (device != nullptr) {
            GetDebugLog() << "Engine::makeSwitchedDeviceObjects: duplicate device: " << name
                          << std::endl;
        } else {
            std::unique_ptr<DeviceComponent> made;
            if (!existing.empty()) {
                made = factory->MakeExisting(existing, true);
            } else if (infFound) {
                made = factory->Make(driverName, &inf, hardwareId, true);
            } else {
                GetDebugLog() << "Engine::makeSwitchedDeviceObjects: Inf not found for driver: "
                              << model << std::endl;
            }
            if (made) {
                device = made.get();
                engine.AddDevice(std::move(made));
            } else {
                engine.AddFailure(driverName);
            }
        }
        // An existing device has no INF here to take a class from, so it is let through without
        // the class test.
        if (device != nullptr && (IsPrinterClass(inf) || !existing.empty())) {
            if (std::unique_ptr<PrinterComponent> printer = printers->Make(entry, 0, 0)) {
                device->Add(std::move(printer));
            }
        }
    }
}

// Uses the entry's key itself as the driver's name, where makeDriverObjects follows the key to a
// section. A name the engine already has is skipped, so running this after readPrinters leaves
// that method's components, with their printers, in place.
void DriverObjects::readDriverNames(Engine& engine) {
    const std::unique_ptr<DriverFactory> factory = NewDriverFactory();
    for (const CStdStr& name : SelectedEntries(engine.GetScript(), "Drivers")) {
        if (Find(engine.GetDrivers(), name) != nullptr) {
            continue;
        }
        // The -1 stands where readPrinters passes the system's driver version.
        if (std::unique_ptr<DriverComponent> made = factory->MakeExisting(name, -1)) {
            engine.AddDriver(std::move(made));
        }
    }
}

// Starts from PrintKiller's driver map and not from the script: a driver marked for uninstall gets
// a component of the running system's driver version, and the script then decides which of its
// printers go with it. The script must not be null once a marked driver has printers.
void DriverObjects::readPrinters(Engine& engine) {
    const IniFile* script = engine.GetScript();
    const std::unique_ptr<DriverFactory> factory = NewDriverFactory();
    const std::unique_ptr<PrinterFactory> printers = NewPrinterFactory(engine.GetScript());
    const int version = OSInfo().GetDriverVersion();
    for (const auto& [driverName, usage] : PrintKiller::GetDriverMap()) {
        if (!usage.markedForUninstall) {
            continue;
        }
        std::unique_ptr<DriverComponent> made = factory->MakeExisting(driverName, version);
        if (!made) {
            continue;
        }
        // Stays valid while ownership passes to component and then to the engine, since the moves
        // hand on the same object.
        InstallComponent* driver = made.get();
        // The driver-name reader may have made a component of this driver already, of a version
        // that takes no printers: this one replaces it, so the driver is removed once.
        std::unique_ptr<InstallComponent> component = std::move(made);
        // Component is passed by reference and must still hold the driver when the result is
        // false, because it is then added as a new one.
        if (!engine.ReplaceDriver(driverName, component)) {
            engine.AddDriver(std::move(component));
        }
        for (const CStdStr& printerName : usage.printers) {
            // Selects printer by printer: with Office=1 and Lab=0 in the script, a driver used by
            // both gets a component for Office alone.
            if (std::atoi(script->GetValue("Printers", printerName).c_str()) <= 0) {
                continue;
            }
            if (std::unique_ptr<PrinterComponent> printer = printers->MakeNamed(printerName)) {
                driver->Add(std::move(printer));
            }
        }
    }
}

// Leaves selection and naming to ReadUninstallDevices, so a count must be exactly 2 here, where
// the other passes take anything above 0. The engine's list is not searched first: two entries
// with the same model give two devices. The script must not be null.
void DriverObjects::readDevices(Engine& engine, bool switched) {
    const std::unique_ptr<DeviceFactory> factory = NewDeviceFactory();
    // The reader hands on no INF path, so one InfFile with an empty path serves all the devices
    // made here.
    InfFile none{CStdStr()};
    ReadUninstallDevices(*engine.GetScript(), [&](const CStdStr& name, const CStdStr& second) {
        if (std::unique_ptr<DeviceComponent> made = factory->Make(name, &none, second, switched)) {
            engine.AddDevice(std::move(made));
        }
    });
}
