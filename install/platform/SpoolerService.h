// The pieces that the spooler's calls share, for the spooler's own files only (Spooler.h is the
// interface): the service's gate with the faults tests inject, the table of printer handles,
// the state that tests script, the sizing of enumerations, and the driver folders that seeding
// fills as AddPrinterDriverEx does.
//
// The calls are split by what they serve: SpoolerPrinters.cpp (printers, the default printer,
// connections, printer data, queues), SpoolerDrivers.cpp (drivers and print processors),
// SpoolerPorts.cpp (ports, monitors and the transceive channel) and SpoolerSeeding.cpp (what
// tests and the machine tool put in place, and the faults they inject).
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/ServiceManager.h"
#include "platform/Spooler.h"

namespace platform::spooler {

struct PrinterObject {
    bool isServer = false;
    std::string printer;     // as the key is named
    std::string xcvMonitor;  // the monitor of a transceive channel, as its key is named
    uint32_t access = 0;
};

struct AddPortAnswer {
    std::filesystem::path root;
    std::string monitor;  // folded
    std::string port;
    uint32_t error = 0;
};

struct XcvScript {
    std::filesystem::path root;
    std::string monitor;  // folded
    std::string command;
    uint32_t status = 0;
    int remaining = 0;  // -1: for ever
};

struct Fault {
    std::filesystem::path root;
    std::string function;
    std::string printer;  // folded; empty: any
    uint32_t error = 0;
    int remaining = 0;  // -1: for ever
};

struct SpoolerState {
    std::mutex mutex;
    std::vector<Fault> faults;
    std::vector<AddPortAnswer> answers;
    std::vector<XcvScript> xcvScripts;
    std::vector<XcvCall> xcvCalls;
    std::vector<std::string> calls;
};

SpoolerState& State();
// Appends a call to the record that SpoolerCalls returns.
void Record(std::string call);
HandleTable<PrinterHandle, PrinterObject>& Handles();
// Sets the last error; false.
bool Fail(uint32_t error);

// Consumes an injected fault for the call; 0 when none applies.
uint32_t TakeFault(std::string_view function, std::string_view printer);
// The spooler's answer before any work: 1722 while it is not running, else an injected fault.
uint32_t Gate(std::string_view function, std::string_view printer);
bool LookupPrinter(PrinterHandle handle, PrinterObject* object);
uint32_t TextBytes(const std::string& text);

// The answer of a sized enumeration: *needed is the size of everything found; when that does not
// fit the buffer, or a fault asks for it (forceShort), 122 and nothing returned.
template <typename T, typename SizeOf>
bool Deliver(std::vector<T> found, SizeOf sizeOf, bool forceShort, std::vector<T>* out,
             uint32_t bufferSize, uint32_t* needed, uint32_t* returned) {
    uint64_t size = 0;
    for (const T& item : found) {
        size += sizeOf(item);
    }
    *needed = static_cast<uint32_t>(size);
    if (forceShort || size > bufferSize) {
        *returned = 0;
        return Fail(kErrorInsufficientBuffer);
    }
    *returned = static_cast<uint32_t>(found.size());
    if (out != nullptr) {
        *out = std::move(found);
    }
    return true;
}

// Only the local machine is served: an empty name or "\\<this computer>".
bool IsLocalServer(std::string_view name);

// Gate, then the server named: only the local machine is served (123 for another).
uint32_t ServerGate(std::string_view function, std::string_view object,
                    std::string_view serverName);

bool KnownEnvironment(std::string_view environment);

// The spooler's answer before a server-wide enumeration does its work: false (last error set)
// unless it goes on. An injected 122 lets it go on with *forceShort set. An enumeration of one
// environment names it (1805 for an unknown one).
template <typename T>
bool EnumGate(std::string_view function, std::string_view serverName, bool levelKnown,
              const std::vector<T>* out, uint32_t bufferSize, const uint32_t* needed,
              const uint32_t* returned, bool* forceShort, std::string_view environment = {}) {
    const uint32_t error = Gate(function, "");
    *forceShort = error == kErrorInsufficientBuffer;
    if (error != kErrorSuccess && !*forceShort) {
        return Fail(error);
    }
    if (!levelKnown) {
        return Fail(kErrorInvalidLevel);
    }
    if (needed == nullptr || returned == nullptr || (out == nullptr && bufferSize != 0)) {
        return Fail(kErrorInvalidParameter);
    }
    if (!IsLocalServer(serverName)) {
        return Fail(kErrorInvalidName);
    }
    return KnownEnvironment(environment) || Fail(kErrorInvalidEnvironment);
}

// The driver environments and their folders (SpoolerDrivers.cpp).
// The environment as the spooler names it (empty: the machine's); false for an unknown one.
bool CanonicalEnvironment(std::string_view environment, std::string* canonical);
// The printer-driver folder of a known environment.
std::string DriverFolder(const std::string& environment);
std::string VersionFolder(const std::string& environment, uint32_t version);
std::string::size_type FolderEnd(const std::string& name);
std::string PlainName(const std::string& name);
// The record's file fields that name a file: driver, data, configuration and help file, then the
// dependent files.
std::vector<std::string*> DriverFiles(DriverInfo6& record);
bool IsFile(const std::string& path);

}  // namespace platform::spooler
