// The default image of a machine folder: what a Windows computer has from its setup.
//
// Windows setup leaves a computer with its system folders, the registry values of its version,
// folders and environment, the services it starts with (the RPC service and the print spooler),
// the spooler's two standard port monitors with their ports, a printer-driver folder and driver
// key for each print environment it serves, and the key that holds its printers. Every machine
// folder gets this one image however it is made: on first use by the library, by the machine
// tool, or as another computer of the network. Machine::CreateImage writes the folders and
// then the registry (CreateRegistryImage, Registry.h); a machine folder whose registry is
// missing gets the registry part on first use.
//
// This header says what the image holds; Machine.cpp and Registry.cpp write it, and the service
// manager and the spooler read it back as they read what they wrote themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MachineProfile.h"

namespace platform {

// Where Windows keeps these, below HKEY_LOCAL_MACHINE.
inline constexpr char kServicesKeyPath[] = "SYSTEM\\CurrentControlSet\\Services";
inline constexpr char kPrintMonitorsKeyPath[] =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr char kPrintEnvironmentsKeyPath[] =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Environments";
inline constexpr char kPrintersKeyPath[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

// A print environment of the spooler and its folder below spool\drivers.
struct PrintEnvironment {
    const char* name;
    const char* folder;
};
inline constexpr PrintEnvironment kPrintEnvironments[] = {
    {"Windows NT x86", "w32x86"}, {"Windows x64", "x64"}, {"Windows 4.0", "win40"}};

// An environment the computer serves drivers of, and the version its drivers have there.
struct ImageEnvironment {
    PrintEnvironment environment;
    uint32_t driverVersion;
};
// The NT family's own environment and, on 64-bit Windows, "Windows NT x86" for the 32-bit
// clients it serves; drivers of version 3, of version 2 on NT 4.0. None on Windows 9x, whose
// drivers live in its system folder.
std::vector<ImageEnvironment> ImageEnvironments(const MachineProfile& profile);

// A service of the image, as its key under kServicesKeyPath holds it.
struct ImageService {
    const char* name;
    const char* displayName;
    uint32_t type;
    uint32_t start;
    uint32_t errorControl;
    const char* imagePath;  // REG_EXPAND_SZ
    const char* group;
    const char* objectName;
    std::vector<std::string> dependencies;
};
// "RpcSs" (Remote Procedure Call) and "Spooler" (Print Spooler, depending on "RPCSS"), both
// started automatically.
const std::vector<ImageService>& ImageServices();

// A port monitor of the image with its ports (each a value of its "Ports" key).
struct ImageMonitor {
    const char* name;
    const char* dllName;
    std::vector<std::string> ports;
};
// "Local Port" (localspl.dll) with LPT1: to LPT3:, COM1: to COM4: and FILE:, and "Standard
// TCP/IP Port" (tcpmon.dll) without ports.
const std::vector<ImageMonitor>& ImageMonitors();

// The folders of the image, relative to the machine folder ("drive_c/Windows", ...).
std::vector<std::string> ImageFolders(const MachineProfile& profile);

}  // namespace platform
