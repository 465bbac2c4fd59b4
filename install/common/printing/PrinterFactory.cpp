/*
 * Turns one section of the install script into a PrinterComponent that holds a level 2 printer
 * record and its options. Make first settles what can fail, in order: script, section, Name and
 * Port, then the driver name; a failure there is logged and ends in null. The keys read after that
 * are optional and cannot stop the printer from being made. DriversIni is consulted only for a
 * section without ExistingDriver, so it has to be initialized before such a section is read.
 * MakeNamed does not use the script.
 */
#include "printing/PrinterFactory.h"

#include <cstdlib>
#include <ostream>

#include "core/DebugLog.h"
#include "platform/Spooler.h"
#include "printing/PrinterComponent.h"
#include "script/DriversIni.h"

namespace {

// A flag key counts only when its value is "1".
bool IsSet(const IniSection& section, const char* key) {
    CStdStr value;
    return section.GetValue(key, value) && CompareIgnoreCase(value.c_str(), "1") == 0;
}

// The result of the lookup is dropped, so a caller cannot tell a missing key from an empty one.
CStdStr ValueOrEmpty(const IniSection& section, const char* key) {
    CStdStr value;
    section.GetValue(key, value);
    return value;
}

}  // namespace

std::unique_ptr<PrinterComponent> PrinterFactory::Make(const CStdStr& section, int, int NWLevel) {
    if (script_ == nullptr) {
        GetDebugLog() << "PrinterFactory::Make: Script file is invalid." << std::endl;
        return nullptr;
    }
    const IniSection* keys = script_->GetSection(section);
    if (keys == nullptr) {
        GetDebugLog() << "PrinterFactory::Make: Script file missing section for printer: "
                      << section << std::endl;
        return nullptr;
    }
    CStdStr name;
    CStdStr port;
    // The test stops at the first missing key: without Name, Port is not looked at and only Name
    // is logged.
    if (!logGetValue(*keys, "Name", name) || !logGetValue(*keys, "Port", port)) {
        return nullptr;
    }
    CStdStr driver;
    // Presence decides here, not content: "ExistingDriver=" gives an empty driver name and Model
    // is not read.
    if (!keys->GetValue("ExistingDriver", driver)) {
        CStdStr model;
        if (!logGetValue(*keys, "Model", model)) {
            return nullptr;
        }
        const CStdStr stream = ValueOrEmpty(*keys, "Stream");
        if (!DriversIni::GetDriverName(model, stream, driver)) {
            GetDebugLog() << "PrinterFactory::Make: Driver not found in Drivers.ini." << std::endl;
            GetDebugLog() << "\tName: " << model << std::endl;
            GetDebugLog() << "\tStream: " << stream << std::endl;
            return nullptr;
        }
    }

    PrinterOptions options;
    options.NWLevel = NWLevel;
    // A missing Monitor does not stop the printer: the port options keep their defaults and the
    // gap is logged.
    if (IsSet(*keys, "CreatePort")) {
        CStdStr monitor;
        if (logGetValue(*keys, "Monitor", monitor)) {
            options.createPort = true;
            options.monitor = monitor;
        } else {
            GetDebugLog() << "PrinterFactory::Make: Create Port was specified, but no monitor was "
                             "specified."
                          << std::endl;
            GetDebugLog() << "\tPrinter: " << section << std::endl;
            GetDebugLog() << "\tDriver: " << driver << std::endl;
        }
    }
    options.moveExisting = IsSet(*keys, "MoveExistingPrinterToPort");
    options.defaultPrinter = IsSet(*keys, "Default");
    options.published = IsSet(*keys, "Published");
    options.configFile = ValueOrEmpty(*keys, "CfgFile");
    options.configEntry = ValueOrEmpty(*keys, "CfgEntry");

    auto record = std::make_unique<platform::PrinterInfo2>();
    record->location = ValueOrEmpty(*keys, "Location");
    record->comment = ValueOrEmpty(*keys, "Comment");
    // Share is read as a number, unlike the flags above: "2" shares the printer, while "yes"
    // parses as 0 and does not.
    CStdStr shareName;
    // An empty share name would make the spooler refuse the printer: it leaves it unshared.
    if (std::strtol(ValueOrEmpty(*keys, "Share").c_str(), nullptr, 10) > 0 &&
        keys->GetValue("ShareName", shareName) && !shareName.empty()) {
        record->attributes = platform::kPrinterAttributeShared;
        record->shareName = shareName;
    }
    record->printerName = name;
    record->portName = port;
    record->driverName = driver;
    record->printProcessor = "winprint";
    record->datatype = "RAW";
    return std::make_unique<PrinterComponent>(std::move(record), options);
}

std::unique_ptr<PrinterComponent> PrinterFactory::MakeNamed(const CStdStr& printerName) {
    return std::make_unique<PrinterComponent>(printerName);
}

// value is written only on success, so the caller's string keeps its content when the key is
// missing or empty.
bool PrinterFactory::logGetValue(const IniSection& section, const CStdStr& key, CStdStr& value) {
    CStdStr found;
    if (section.GetValue(key, found) && !found.empty()) {
        value = found;
        return true;
    }
    GetDebugLog() << "PrinterFactory::logGetValue: Script missing '" << key
                  << "' in printer section." << std::endl;
    return false;
}
