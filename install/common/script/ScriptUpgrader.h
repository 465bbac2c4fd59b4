// ScriptUpgrader: rewrites an install script of a release before 10.6.0 into the current form,
// in memory.
//
// The engine runs it once, right after it has read a script whose ScriptVersion is empty or older
// than 10.6.0, before it reads anything else of the script. The upgrade is a fixed sequence of
// steps, each acting only where its old form is found: the component switches and the language of
// Install, the values of Drivers, the sections of the driver-configuration tool, of the
// management product's intranet edition and of the ports, the setup utilities in Tools and
// Network, and the console snap-ins. The file is not written back and ScriptVersion keeps its
// value. Nothing is reported: the upgrade cannot fail.
//
// The names of the product family's own tools and products that the steps rewrite are data, kept
// in kNames.
#pragma once

#include "core/CStdStr.h"
#include "core/IniFile.h"

class ScriptUpgrader {
  public:
    // The product family's names, by role.
    struct ServerPart {
        const char* oldName;  // key of the edition's section: <edition><"Srv"><oldName>
        const char* newKey;   // key of the server component's section
    };
    struct Names {
        const char* configToolOld;       // the driver-configuration tool (old name)
        const char* driverProfiler;      // the name that replaces it
        const char* intranetEditionOld;  // the management product's intranet edition (old name)
        const char* managementProduct;   // the management product
        const char* managementClient;    // its client component
        const char* managementServer;    // its server component
        ServerPart serverParts[4];       // the four parts of the server
        const char* printerSetup;        // the printer-setup utility
        const char* printServerSetup;    // the print-server setup utility
        const char* adapterSetup;        // the adapter setup utility's old key in Network
    };
    static const Names kNames;

    // Keeps a pointer to the script model; does not own it.
    explicit ScriptUpgrader(IniFile& script) : script_(&script) {}

    // Runs the eight steps once, in order.
    void Upgrade();

  private:
    void upgradeInstall();
    void upgradeDrivers();
    void upgradeConfigTool();
    void upgradeIntranetEdition();
    void upgradePorts();
    void upgradeTools();
    void upgradeNetwork();
    void mergeSnapIns();

    IniFile* script_;
};
