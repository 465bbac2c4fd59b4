/*
 * Manages printer ports and port monitors on the machine's spooler database, and answers the
 * XcvData commands that add or delete a port through a monitor. Every public call passes a gate
 * before it touches the database, then checks its arguments, and the calls that change something
 * log themselves before they write. The two listing calls share one path, EnumGate and then
 * Deliver, and differ only in how they measure an entry. AddPort and XcvData also read answers
 * prepared in the shared SpoolerState, under its mutex, and take those meant for the current
 * machine root.
 */
#include "platform/Spooler.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Machine.h"
#include "platform/SpoolerDatabase.h"
#include "platform/SpoolerService.h"

namespace platform {

using spooler::AddPortAnswer;
using spooler::Deliver;
using spooler::EnumGate;
using spooler::Fail;
using spooler::Gate;
using spooler::KnownEnvironment;
using spooler::LookupPrinter;
using spooler::PrinterObject;
using spooler::Record;
using spooler::ServerGate;
using spooler::SpoolerState;
using spooler::State;
using spooler::TextBytes;

namespace {

namespace fs = std::filesystem;

// Converts text up to the first zero UTF-16 unit or the end of the field, whichever comes first,
// so a field filled to the brim needs no terminator. The loop steps two bytes at a time and wants
// a whole unit: with size 5 and no zero unit it stops at end = 4 and drops the odd last byte.
std::string Utf16Text(const uint8_t* bytes, size_t size) {
    size_t end = 0;
    while (end + 1 < size && (bytes[end] != 0 || bytes[end + 1] != 0)) {
        end += 2;
    }
    return Utf16LeToAnsi(std::string_view(reinterpret_cast<const char*>(bytes), end));
}

// Reads a little-endian value byte by byte, so the input needs no alignment: 34 12 00 00 gives
// 0x1234. Nothing is checked here, so the caller must already know that offset + 3 lies inside the
// input.
uint32_t Dword(const uint8_t* bytes, uint32_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The monitor is recognized by its DLL, not by its display name, and the result decides which
// input layout XcvAddPort and XcvDeletePort expect.
bool IsTcpMonitor(const MonitorInfo2& monitor) {
    return SpoolerDatabase::Fold(monitor.dllName) == "TCPMON.DLL";
}

// The monitor's answer to "AddPort".
uint32_t XcvAddPort(SpoolerDatabase& db, const MonitorInfo2& monitor, const uint8_t* input,
                    uint32_t size) {
    std::string port;
    std::vector<SpoolerDatabase::PortValue> values;
    if (IsTcpMonitor(monitor)) {
        // The order matters: the size test comes first, and the short circuit keeps both Dword
        // reads from running on null or short input.
        if (input == nullptr || size < kPortData1Size || Dword(input, kPortData1Version) != 1 ||
            Dword(input, kPortData1CbSize) != kPortData1Size) {
            return kErrorInvalidParameter;
        }
        port = Utf16Text(input + kPortData1PortName, kPortData1PortNameChars * 2);
        const auto text = [&](const char* name, uint32_t offset, uint32_t chars) {
            // Character counts are doubled because each UTF-16 unit takes two bytes; the 16
            // characters of "IPAddress" span 32 bytes.
            values.push_back({name, Utf16Text(input + offset, chars * 2)});
        };
        const auto number = [&](const char* name, uint32_t offset) {
            values.push_back({name, {}, Dword(input, offset), true});
        };
        text("HostName", kPortData1HostAddress, kPortData1HostAddressChars);
        text("IPAddress", kPortData1IpAddress, 16);
        text("Queue", kPortData1Queue, 33);
        text("SNMP Community", kPortData1SnmpCommunity, kPortData1SnmpCommunityChars);
        number("Protocol", kPortData1Protocol);
        number("Version", kPortData1Version);
        number("PortNumber", kPortData1PortNumber);
        number("Double Spool", kPortData1DoubleSpool);
        number("SNMP Enabled", kPortData1SnmpEnabled);
        number("SNMP Index", kPortData1SnmpDevIndex);
    } else {
        // Any other monitor gets the bare port name as its whole input, so one UTF-16 unit is the
        // least that can be accepted.
        if (input == nullptr || size < 2) {
            return kErrorInvalidParameter;
        }
        port = Utf16Text(input, size);
    }
    // Input that begins with a zero unit passes the size tests and is turned away here.
    if (port.empty()) {
        return kErrorInvalidParameter;
    }
    PortInfo2 existing;
    // The lookup takes no monitor, so a name held by a port of another monitor also counts as
    // taken.
    if (db.FindPort(port, &existing)) {
        return kErrorAlreadyExists;
    }
    // The code is returned without Fail because XcvData hands it to its caller through *status,
    // not as the error of the call.
    return db.WritePort(monitor.name, port, values);
}

// The monitor's answer to "DeletePort".
uint32_t XcvDeletePort(SpoolerDatabase& db, const MonitorInfo2& monitor, const uint8_t* input,
                       uint32_t size) {
    // The TCP monitor needs its full structure with version 1, while the others need only one
    // UTF-16 unit. As in XcvAddPort, the size is tested before the version is read.
    if (input == nullptr || size < 2 ||
        (IsTcpMonitor(monitor) &&
         (size < kDeletePortData1Size || Dword(input, kDeletePortData1Version) != 1))) {
        return kErrorInvalidParameter;
    }
    // The name starts at offset 0 in both layouts. Taking the smaller bound keeps the read inside
    // the input and, for the larger structure, inside its name field.
    const std::string port =
        Utf16Text(input, std::min<uint32_t>(size, kPortData1PortNameChars * 2));
    PortInfo2 existing;
    // A port's description holds the name of the monitor that owns it. A port owned by another
    // monitor is answered as unknown, so one monitor cannot delete another's port.
    if (!db.FindPort(port, &existing) ||
        SpoolerDatabase::Fold(existing.description) != SpoolerDatabase::Fold(monitor.name)) {
        return kErrorUnknownPort;
    }
    return db.DeletePort(monitor.name, existing.portName);
}

}  // namespace

bool EnumPorts(std::string_view serverName, uint32_t level, std::vector<PortInfo2>* ports,
               uint32_t bufferSize, uint32_t* needed, uint32_t* returned) {
    bool forceShort = false;
    if (!EnumGate("EnumPorts", serverName, level == 1 || level == 2, ports, bufferSize, needed,
                  returned, &forceShort)) {
        return false;
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    // The level changes only the bytes counted for an entry. Deliver is not told the level, so the
    // same PortInfo2 records are handed over for levels 1 and 2.
    const auto size = [level](const PortInfo2& port) -> uint64_t {
        return level == 1 ? kPortInfo1Size + TextBytes(port.portName)
                          : kPortInfo2Size + TextBytes(port.portName) +
                                TextBytes(port.monitorName) + TextBytes(port.description);
    };
    // The forceShort value set by EnumGate must reach Deliver unchanged, since that is its only
    // way from the gate to the delivery.
    return Deliver(db.Ports(), size, forceShort, ports, bufferSize, needed, returned);
}

bool EnumMonitors(std::string_view serverName, uint32_t level, std::vector<MonitorInfo2>* monitors,
                  uint32_t bufferSize, uint32_t* needed, uint32_t* returned) {
    bool forceShort = false;
    if (!EnumGate("EnumMonitors", serverName, level == 1 || level == 2, monitors, bufferSize,
                  needed, returned, &forceShort)) {
        return false;
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    // Follows the scheme of EnumPorts: level 1 counts the name alone, level 2 adds the environment
    // and the DLL name.
    const auto size = [level](const MonitorInfo2& monitor) -> uint64_t {
        return level == 1 ? kMonitorInfo1Size + TextBytes(monitor.name)
                          : kMonitorInfo2Size + TextBytes(monitor.name) +
                                TextBytes(monitor.environment) + TextBytes(monitor.dllName);
    };
    return Deliver(db.Monitors(), size, forceShort, monitors, bufferSize, needed, returned);
}

bool AddMonitor(std::string_view serverName, uint32_t level, const MonitorInfo2& info) {
    if (const uint32_t error = ServerGate("AddMonitor", info.name, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 2) {
        return Fail(kErrorInvalidLevel);
    }
    if (info.name.empty() || info.dllName.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    if (!KnownEnvironment(info.environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    MonitorInfo2 existing;
    if (!db.Ok()) {
        return false;
    }
    if (db.FindMonitor(info.name, &existing)) {
        return Fail(kErrorPrintMonitorAlreadyInstalled);
    }
    // Logged only after every check has passed and before the write, so a refused request leaves
    // no entry here but a failed write does.
    Record("AddMonitor " + info.name);
    const uint32_t error = db.WriteMonitor(info);
    return error == kErrorSuccess || Fail(error);
}

bool DeleteMonitor(std::string_view serverName, std::string_view environment,
                   std::string_view monitorName) {
    if (const uint32_t error = ServerGate("DeleteMonitor", monitorName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (!KnownEnvironment(environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    MonitorInfo2 monitor;
    if (!db.Ok()) {
        return false;
    }
    if (!db.FindMonitor(monitorName, &monitor)) {
        return Fail(kErrorUnknownPrintMonitor);
    }
    // Only a port that is in use holds the monitor back; idle ports do not. The search ends before
    // anything is logged or deleted.
    for (const PortInfo2& port : db.Ports()) {
        if (port.description == monitor.name && db.PortInUse(port.portName)) {
            return Fail(kErrorPrintMonitorInUse);
        }
    }
    Record("DeleteMonitor " + monitor.name);
    const uint32_t error = db.DeleteMonitor(monitor.name);
    return error == kErrorSuccess || Fail(error);
}

bool AddPort(std::string_view serverName, uint64_t window, std::string_view monitorName) {
    if (const uint32_t error = ServerGate("AddPort", monitorName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    SpoolerDatabase db;
    MonitorInfo2 monitor;
    if (!db.Ok()) {
        return false;
    }
    if (!db.FindMonitor(monitorName, &monitor)) {
        return Fail(kErrorUnknownPrintMonitor);
    }
    Record("AddPort " + monitor.name);
    // The default is a cancelled dialog: when no answer was prepared for this monitor, the call
    // fails with kErrorCancelled and adds no port.
    AddPortAnswer answer{{}, {}, {}, kErrorCancelled};
    {
        SpoolerState& state = State();
        // The lock covers only the search of the shared answers and is released before the
        // database work below.
        std::lock_guard lock(state.mutex);
        const fs::path& root = Machine::Local().Root();
        const std::string folded = SpoolerDatabase::Fold(monitor.name);
        for (auto it = state.answers.begin(); it != state.answers.end(); ++it) {
            if (it->root == root && it->monitor == folded) {
                // The answer is copied before erase invalidates the iterator, and the loop must
                // end at once for the same reason. Each call uses up one answer, so two answers
                // for the same monitor serve two calls in list order.
                answer = *it;
                state.answers.erase(it);
                break;
            }
        }
    }
    if (answer.error != kErrorSuccess) {
        return Fail(answer.error);
    }
    PortInfo2 existing;
    if (db.FindPort(answer.port, &existing)) {
        return Fail(kErrorAlreadyExists);
    }
    const uint32_t error = db.WritePort(monitor.name, answer.port, {});
    return error == kErrorSuccess || Fail(error);
}

bool DeletePort(std::string_view serverName, uint64_t window, std::string_view portName) {
    if (const uint32_t error = ServerGate("DeletePort", portName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    SpoolerDatabase db;
    PortInfo2 port;
    if (!db.Ok()) {
        return false;
    }
    if (!db.FindPort(portName, &port)) {
        return Fail(kErrorUnknownPort);
    }
    Record("DeletePort " + port.portName);
    // The description supplies the owning monitor's name, which the caller of DeletePort does not
    // give.
    const uint32_t error = db.DeletePort(port.description, port.portName);
    return error == kErrorSuccess || Fail(error);
}

// Reports on two levels: the return value tells whether the call reached the monitor, and *status
// carries the monitor's own answer. A denied or unknown command therefore still returns true, and
// callers must look at both.
bool XcvData(PrinterHandle handle, std::string_view command, const uint8_t* input,
             uint32_t inputSize, uint8_t* output, uint32_t outputSize, uint32_t* outputNeeded,
             uint32_t* status) {
    PrinterObject object;
    if (!LookupPrinter(handle, &object)) {
        return false;
    }
    // Only handles that OpenPrinter made from a ",XcvMonitor " name carry a monitor; printer and
    // plain server handles stop here.
    if (object.xcvMonitor.empty()) {
        return Fail(kErrorInvalidHandle);
    }
    if (const uint32_t error = Gate("XcvData", object.xcvMonitor); error != kErrorSuccess) {
        return Fail(error);
    }
    if (status == nullptr || outputNeeded == nullptr || (output == nullptr && outputSize != 0) ||
        (input == nullptr && inputSize != 0)) {
        return Fail(kErrorInvalidParameter);
    }
    *outputNeeded = 0;
    const std::string folded = SpoolerDatabase::Fold(object.xcvMonitor);
    {
        SpoolerState& state = State();
        std::lock_guard lock(state.mutex);
        state.calls.push_back("XcvData " + std::string(command) + " " + object.xcvMonitor);
        state.xcvCalls.push_back(
            {object.xcvMonitor, std::string(command),
             std::string(reinterpret_cast<const char*>(input), input == nullptr ? 0 : inputSize)});
        const fs::path& root = Machine::Local().Root();
        // A prepared script wins over the access check and the database, so a scripted command
        // returns its status and changes no port.
        for (auto it = state.xcvScripts.begin(); it != state.xcvScripts.end(); ++it) {
            if (it->root != root || it->monitor != folded || it->command != command) {
                continue;
            }
            *status = it->status;
            // A positive count is used up: with 2 the first call leaves 1, and the second reaches
            // 0 and removes the script. A count that starts at 0 is never lowered, so that script
            // keeps answering. The status is read before the erase.
            if (it->remaining > 0 && --it->remaining == 0) {
                state.xcvScripts.erase(it);
            }
            return true;
        }
    }
    if ((object.access & kServerAccessAdminister) == 0) {
        *status = kErrorAccessDenied;
        return true;
    }
    SpoolerDatabase db;
    MonitorInfo2 monitor;
    if (!db.Ok()) {
        return false;
    }
    if (!db.FindMonitor(object.xcvMonitor, &monitor)) {
        *status = kErrorUnknownPrintMonitor;
    } else if (command == "AddPort") {
        *status = XcvAddPort(db, monitor, input, inputSize);
    } else if (command == "DeletePort") {
        *status = XcvDeletePort(db, monitor, input, inputSize);
    } else {
        *status = kErrorNotSupported;
    }
    return true;
}

}  // namespace platform
