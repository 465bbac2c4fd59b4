#include "uninstalllog/OldUnstLogTables.h"

// Stand-in names of the product family's own products and tools:
//   Manager           the printer-management product (ManagerWeb: its intranet edition, with the
//                     new components WebClient and WebServer and the server parts PartA..PartD;
//                     ConsoleA..ConsoleD: its plug-ins for other makers' management consoles)
//   Comm              the printer-communication component
//   NetProto          the family's own network protocol
//   NetAgent          a network server agent
//   PlugPrint         the network plug-and-print tool
//   AdapterSetup      the network adapter setup utility (older names AdapterCfg, NetAdapter),
//                     which became ServerSetup, the print-server setup utility
//   ConfigTool        the driver-configuration tool, which became Profiler, the driver profiler
//   PrinterSetupTool  the printer-setup tool (PrinterSetupOEM: its edition for the OEM firm),
//                     which became PrinterSetup, the printer-setup utility
//   ToolsAlpha..ToolsDelta  four tools whose sections lose the "Tools" prefix (ToolsDelta
//                     becomes Epsilon)
//   TrayTool          the tray tool
//   Scheduler         the scheduler component
// The names shared with the script upgrade are the same there.

const char* const OldUnstLogTables::kStartMenuGroup = "StartMenu";
const char* const OldUnstLogTables::kSchedulerGroup = "Scheduler_DIR";

const OldUnstLogTables::SectionRow OldUnstLogTables::kOldSectionMap[] = {
    {"Uninstaller Files", "Uninstaller_FILES"},  // 0
    {"Uninstaller Registries", "Uninstaller_REG"},
    {"Uninstaller Registries_REG", "Uninstaller_REG"},
    // 3 to 11: the management product and its console plug-ins.
    {"Manager Files", "Manager_FILES"},
    {"Manager Registry Entries", "Manager_REG"},
    {"Manager Registries", "Manager_REG"},
    {"Manager Sound Files", "Manager_FILES"},
    {"ConsoleA PlugIn Files", "Manager_FILES"},
    {"ConsoleB PlugIn Files", "Manager_FILES"},
    {"ConsoleC PlugIn Files", "Manager_FILES"},
    {"ConsoleD PlugIn Files", "Manager_FILES"},
    {"ConsoleA PlugIn Registry Entries", "Manager_REG"},
    // 12 to 23: its intranet edition.
    {"ManagerWeb", "Manager"},
    {"ManagerWebClient_FILES", "WebClient_FILES"},
    {"ManagerWebClient_REG", "WebClient_REG"},
    {"ManagerWebClient_SPECIAL", "WebClient_SPECIAL"},
    {"ManagerWebClient_START", "WebClient_START"},
    {"ManagerWebServer_FILES", "WebServer_FILES"},
    {"ManagerWebServer_REG", "WebServer_REG"},
    {"ManagerWebServer_SPECIAL", "WebServer_SPECIAL"},
    {"ManagerWebPartA Files", "PartA_FILES"},
    {"ManagerWebPartB Files", "PartB_FILES"},
    {"ManagerWebPartC Files", "PartC_FILES"},
    {"ManagerWebPartD Files", "PartD_FILES"},
    // 24 and 25: the printer-communication component.
    {"Comm Files", "Comm_FILES"},
    {"Comm Registry Entries", "Comm_REG"},
    {"Network Registry Entries", "network_REG"},  // 26
    {"Network Files", "network_FILES"},
    {"Network TCPIP Files", "tcpip_FILES"},
    {"Network IPX Files", "ipx_FILES"},
    {"Network NetProto Files", "netproto_FILES"},  // 30
    {"Network P2P Client Files", "p2pclient_FILES"},
    {"Network P2P Server Files", "p2pserver_FILES"},
    {"Network DLC Files", "dlc_FILES"},
    {"Network NetAgent Files", "netagent_FILES"},  // 34
    {"Network NetAgent Registry Entries", "netagent_REG"},
    {"Network Netware Files", "Netware_FILES"},  // 36
    {"Network UPS Files", "UPS_FILES"},
    {"Network Tivoli Files", "tivoli_FILES"},
    // 39 to 41: the plug-and-print tool.
    {"PlugPrint_FILES", "PlugPrint_FILES"},
    {"PlugPrint Drivers Registry Entries", "PlugPrint_REG"},
    {"PlugPrint Drivers Registries", "PlugPrint_REG"},
    // 42 to 48: the adapter setup utility under three names.
    {"AdapterSetup_FILES", "ServerSetup_FILES"},
    {"AdapterCfg_FILES", "ServerSetup_FILES"},
    {"NetAdapter Files", "ServerSetup_FILES"},
    {"AdapterSetup_REG", "ServerSetup_REG"},
    {"AdapterCfg_REG", "ServerSetup_REG"},
    {"AdapterSetup_SPECIAL", "ServerSetup_SPECIAL"},
    {"AdapterSetup_START", "ServerSetup_START"},
    {"IconPath", "StartMenu"},  // 49
    // 50 to 53: the driver-configuration tool.
    {"ConfigTool_FILES", "Profiler_FILES"},
    {"ConfigTool_REG", "Profiler_REG"},
    {"ConfigTool_SPECIAL", "Profiler_SPECIAL"},
    {"ConfigTool_START", "Profiler_START"},
    // 54 to 61: the printer-setup tool and its OEM edition.
    {"PrinterSetupTool_FILES", "PrinterSetup_FILES"},
    {"PrinterSetupTool_REG", "PrinterSetup_REG"},
    {"PrinterSetupTool_SPECIAL", "PrinterSetup_SPECIAL"},
    {"PrinterSetupTool_START", "PrinterSetup_START"},
    {"PrinterSetupOEM_FILES", "PrinterSetup_FILES"},
    {"PrinterSetupOEM_REG", "PrinterSetup_REG"},
    {"PrinterSetupOEM_SPECIAL", "PrinterSetup_SPECIAL"},
    {"PrinterSetupOEM_START", "PrinterSetup_START"},
    // 62 to 77: four tools lose their "Tools" prefix.
    {"ToolsAlpha_FILES", "Alpha_FILES"},
    {"ToolsAlpha_REG", "Alpha_REG"},
    {"ToolsAlpha_SPECIAL", "Alpha_SPECIAL"},
    {"ToolsAlpha_START", "Alpha_START"},
    {"ToolsBeta_FILES", "Beta_FILES"},
    {"ToolsBeta_REG", "Beta_REG"},
    {"ToolsBeta_SPECIAL", "Beta_SPECIAL"},
    {"ToolsBeta_START", "Beta_START"},
    {"ToolsGamma_FILES", "Gamma_FILES"},
    {"ToolsGamma_REG", "Gamma_REG"},
    {"ToolsGamma_SPECIAL", "Gamma_SPECIAL"},
    {"ToolsGamma_START", "Gamma_START"},
    {"ToolsDelta_FILES", "Epsilon_FILES"},
    {"ToolsDelta_REG", "Epsilon_REG"},
    {"ToolsDelta_SPECIAL", "Epsilon_SPECIAL"},
    {"ToolsDelta_START", "Epsilon_START"},
    {"SnapIns", "Tools"},  // 78
    {"Drivers_Files", "Uninstaller_Files"},
    {"Drivers_Reg", "Uninstaller_Reg"},
    {"", ""},
};

const char* const OldUnstLogTables::kInstallerComponentPrefixes[] = {
    "Profiler", "Uninstaller", "Tools", "PrinterSetup", "ServerSetup", "TrayTool", "",
};

const OldUnstLogTables::EntryMoveRow OldUnstLogTables::kOldEntryMoves[] = {
    // 0 to 5: a product's folder entry becomes BaseDir of its special section.
    {"Manager Files", "ManagerDir", "Manager_SPECIAL", "BaseDir"},
    {"Comm Files", "CommDir", "Comm_SPECIAL", "BaseDir"},
    {"PlugPrint_FILES", "PlugPrintDir", "PlugPrint_SPECIAL", "BaseDir"},
    {"ConfigTool_FILES", "ConfigToolDir", "ConfigTool_SPECIAL", "BaseDir"},
    {"AdapterSetup_FILES", "AdapterSetupDir", "AdapterSetup_SPECIAL", "BaseDir"},
    {"PrinterSetupTool_FILES", "PrinterSetupToolDir", "PrinterSetupTool_SPECIAL", "BaseDir"},
    // 6 and 7: old product groups listed in Install.
    {"Install", "Manager Files", "Install", "Manager"},
    {"Install", "PrinterSetupTool", "Install", "PrinterSetup,%s"},
    // 8 to 13: the intranet edition's components under the new management components.
    {"ManagerWeb", "Client", "Manager", "WebClient"},
    {"ManagerWeb", "Server", "Manager", "WebServer"},
    {"ManagerWebServer", "PartA", "WebServer", "PartA"},
    {"ManagerWebServer", "PartB", "WebServer", "PartB"},
    {"ManagerWebServer", "PartC", "WebServer", "PartC"},
    {"ManagerWebServer", "PartD", "WebServer", "PartD"},
    // 14: the adapter setup utility leaves group Network for Tools.
    {"Network", "AdapterSetup", "Tools", "ServerSetup,%s"},
    {"Install", "SnapIns", "Install", "Tools,%s"},  // 15
    // 16 to 23: the tools of group SnapIns become entries of Tools.
    {"SnapIns", "ConsoleA PlugIn", "Tools", "ConsoleA"},
    {"SnapIns", "ConsoleB PlugIn", "Tools", "ConsoleB"},
    {"SnapIns", "ToolsAlpha", "Tools", "Alpha,%s"},
    {"SnapIns", "ToolsBeta", "Tools", "Beta,%s"},
    {"SnapIns", "ToolsGamma", "Tools", "Gamma,%s"},
    {"SnapIns", "ToolsDelta", "Tools", "Epsilon"},
    {"SnapIns", "ConfigTool", "Tools", "Profiler"},
    {"SnapIns", "PlugPrint", "Tools", "PlugPrint"},
    {"Install", "Printer", "", ""},               // 24
    {"Install", "Tools", "Install", "Tools,%s"},  // 25
    {"", "", "", ""},
};

const OldUnstLogTables::GroupRow OldUnstLogTables::kToolsGroupRow = {"Tools", "Install", "1"};

const OldUnstLogTables::ShortcutRow OldUnstLogTables::kOldShortcutMap[] = {
    // 0 to 2: the driver-configuration tool.
    {"ConfigToolLink", "ConfigTool_START", "1"},
    {"ConfigToolShortcut", "ConfigTool_START", "1"},
    {"ConfigToolFolder", "ConfigTool_START", "2"},
    {"UpdateSoftwareLink", "Scheduler_START", "1"},  // 3
    {"UpdateSoftwareFolder", "Scheduler_START", "2"},
    // 5 to 14: the management product.
    {"ManagerFolder", "Manager_START", "2"},
    {"ConsolePlugInFolder", "Manager_START", "2"},
    {"ManagerLink", "Manager_START", "1"},
    {"Desktop", "Manager_START", "1"},
    {"Startmenu", "Manager_START", "1"},
    {"Add Support", "Manager_START", "1"},
    {"Remove Support", "Manager_START", "1"},
    {"ManagerReadMe", "Manager_START", "1"},
    {"ManagerContact", "Manager_START", "1"},
    {"ManagerConsoleLink", "Manager_START", "1"},
    // 15 to 18: the plug-and-print tool.
    {"PlugPrintLink", "PlugPrint_START", "1"},
    {"PlugPrintReadMe", "PlugPrint_START", "1"},
    {"PlugPrintHelp", "PlugPrint_START", "1"},
    {"PlugPrintFolder", "PlugPrint_START", "2"},
    // 19 to 22: the adapter setup utility.
    {"AdapterSetupFolder", "AdapterSetup_START", "2"},
    {"AdapterSetupLink", "AdapterSetup_START", "1"},
    {"AdapterSetupReadMe", "AdapterSetup_START", "1"},
    {"AdapterSetupHelp", "AdapterSetup_START", "1"},
    {"", "", ""},
};

const OldUnstLogTables::KeyRow OldUnstLogTables::kSchedulerKeyMap[] = {
    {"schedulerscheduletaskname", "SchedulerTaskName"},
    {"scheduler_type", "SchedulerType"},
    {"_dir", "BaseDir"},
    {"", ""},
};

const char* const OldUnstLogTables::kOldStartSections[] = {
    "ToolsAlpha_START",
    "ToolsBeta_START",
    "ToolsGamma_START",
    "ToolsDelta_START",
    "PrinterSetupOEM_START",
    "ConfigTool_START",
    "",
};
