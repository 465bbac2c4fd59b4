/*
 * Derives from a profile what a new machine folder holds, and returns it as data for the callers
 * that write it. The folders and print environments vary with the Windows family, version and
 * architecture, while the services and port monitors are fixed tables built on first use.
 * ImageFolders asks ImageEnvironments which driver version folders are needed, so the two lists
 * agree.
 */
#include "platform/MachineImage.h"

#include "platform/ServiceManager.h"

namespace platform {

std::vector<ImageEnvironment> ImageEnvironments(const MachineProfile& profile) {
    // This test comes before the version is chosen because Windows 9x also has major version 4 and
    // would otherwise be taken for NT 4.0.
    if (profile.platformId == kPlatformWin32Windows) {
        return {};
    }
    const uint32_t version = profile.osMajor == 4 ? 2 : 3;
    // The indexes depend on the order of kPrintEnvironments: entry 0 is x86 and entry 1 is x64.
    // Reordering that table would swap the two here.
    const PrintEnvironment& x86 = kPrintEnvironments[0];
    const PrintEnvironment& x64 = kPrintEnvironments[1];
    if (profile.architecture == kArchitectureAmd64) {
        // The computer's own environment comes first, then the one for 32-bit clients.
        return {{x64, version}, {x86, version}};
    }
    return {{x86, version}};
}

const std::vector<ImageService>& ImageServices() {
    // The spooler's dependency is spelled "RPCSS" and the service "RpcSs", so the two match only
    // when compared ignoring case. The image paths keep %SystemRoot% unexpanded.
    static const std::vector<ImageService> services = {
        {"RpcSs",
         "Remote Procedure Call (RPC)",
         kServiceWin32ShareProcess,
         kServiceAutoStart,
         kServiceErrorNormal,
         "%SystemRoot%\\system32\\svchost -k rpcss",
         "COM Infrastructure",
         "NT Authority\\NetworkService",
         {}},
        {"Spooler",
         "Print Spooler",
         kServiceWin32OwnProcess | kServiceInteractiveProcess,
         kServiceAutoStart,
         kServiceErrorNormal,
         "%SystemRoot%\\system32\\spoolsv.exe",
         "SpoolerGroup",
         "LocalSystem",
         {"RPCSS"}},
    };
    return services;
}

const std::vector<ImageMonitor>& ImageMonitors() {
    static const std::vector<ImageMonitor> monitors = {
        {"Local Port",
         "localspl.dll",
         {"LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:", "FILE:"}},
        {"Standard TCP/IP Port", "tcpmon.dll", {}},
    };
    return monitors;
}

std::vector<std::string> ImageFolders(const MachineProfile& profile) {
    const bool x64 = profile.architecture == kArchitectureAmd64;
    const std::string windows = "drive_c/Windows";
    // Paths are relative and use forward slashes; Machine::CreateImage joins them to the root and
    // creates missing parents, so a deep path needs no entries for the folders above it. The
    // w32x86 folders are listed for every architecture.
    std::vector<std::string> folders = {
        windows,
        windows + "/System32",
        windows + "/System32/drivers",
        windows + "/System32/spool/drivers/w32x86",
        windows + "/System32/spool/PRINTERS",
        windows + "/System32/spool/prtprocs/w32x86",
        windows + "/Fonts",
        windows + "/Inf",
        windows + "/Temp",
        "drive_c/Program Files",
        "drive_c/Program Files/Common Files",
    };
    if (x64) {
        folders.push_back(windows + "/SysWOW64");
        folders.push_back(windows + "/System32/spool/drivers/x64");
        folders.push_back(windows + "/System32/spool/prtprocs/x64");
        folders.push_back("drive_c/Program Files (x86)");
        folders.push_back("drive_c/Program Files (x86)/Common Files");
    }
    // Drivers sit in a subfolder named after their version. A 64-bit profile with osMajor 6 adds
    // x64/3 and w32x86/3, a 32-bit NT 4.0 profile adds w32x86/2, and Windows 9x adds none.
    for (const ImageEnvironment& served : ImageEnvironments(profile)) {
        folders.push_back(windows + "/System32/spool/drivers/" + served.environment.folder + "/" +
                          std::to_string(served.driverVersion));
    }
    const std::string& user = profile.userName;
    // From major version 6 on, user folders are under Users, and the shared ones are split between
    // Users/Public and ProgramData. Earlier versions keep both kinds under "Documents and
    // Settings", the shared ones in "All Users".
    if (profile.osMajor >= 6) {
        const std::string home = "drive_c/Users/" + user;
        const std::string roaming = home + "/AppData/Roaming";
        folders.insert(folders.end(),
                       {
                           home + "/Desktop",
                           home + "/Documents",
                           roaming + "/Microsoft/Windows/Start Menu/Programs",
                           roaming + "/Microsoft/Windows/SendTo",
                           home + "/AppData/Local/Temp",
                           "drive_c/Users/Public/Desktop",
                           "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs",
                       });
    } else {
        const std::string home = "drive_c/Documents and Settings/" + user;
        const std::string all = "drive_c/Documents and Settings/All Users";
        folders.insert(folders.end(), {
                                          home + "/Desktop",
                                          home + "/My Documents",
                                          home + "/Start Menu/Programs",
                                          home + "/SendTo",
                                          home + "/Application Data",
                                          home + "/Local Settings/Temp",
                                          all + "/Desktop",
                                          all + "/Start Menu/Programs",
                                          all + "/Application Data",
                                      });
    }
    return folders;
}

}  // namespace platform
