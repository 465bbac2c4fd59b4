/*
 * Turns the old section and key names of an install script into the current ones by editing the
 * IniFile in place. A step looks up its section, or tries to rename it, and returns at once when
 * that fails; the steps share nothing but the script and kNames. ReplaceAll with true rewrites
 * text inside entry names and with false rewrites values, so the order of replacements matters
 * wherever one old text is part of another.
 */
#include "script/ScriptUpgrader.h"

#include <vector>

#include "core/IniSection.h"

// Neutral stand-ins for the product family's names. NOTE: step 1 renames its texts in order, so
// the tool's and the edition's old names must not begin with "Driver", "Tools", "BIDI", "Network"
// or "Port".
const ScriptUpgrader::Names ScriptUpgrader::kNames = {
    "ConfigTool",
    "Profiler",
    "ManagerWeb",
    "Manager",
    "WebClient",
    "WebServer",
    {{"PartA", "PartADir"}, {"PartB", "PartBDir"}, {"PartC", "PartCDir"}, {"PartD", "PartDDir"}},
    "PrinterSetup",
    "ServerSetup",
    "AdapterSetup",
};

namespace {

struct LanguageName {
    const char* oldName;
    const char* code;
};

// The whole Language value is compared, ignoring case: "GERMAN" gives "de", while "de" or an
// unlisted "Dutch" matches no entry and stays as it is.
const LanguageName kLanguages[] = {
    {"Chi_Simp", "zh"}, {"Chi_Trad", "zh_TW"}, {"English", "en"},  {"German", "de"},
    {"Greek", "el"},    {"French", "fr"},      {"Italian", "it"},  {"Japanese", "ja"},
    {"Korean", "ko"},   {"Polish", "pl"},      {"PortBrzl", "pt"}, {"Russian", "ru"},
    {"Spanish", "es"},
};

struct Protocol {
    const char* protocol;
    const char* portType;
};

const Protocol kProtocols[] = {
    {"IP", "StandardIp"},
    {"TCPIP", "VntIp"},
    {"UNC", "LocalPort"},
    {"IPNET", "VntIp"},
};

}  // namespace

// Snap-ins come last, so their entries overwrite those that the Tools and Network steps put into
// Tools, and the SetupUtility rename does not reach them.
void ScriptUpgrader::Upgrade() {
    upgradeInstall();
    upgradeDrivers();
    upgradeConfigTool();
    upgradeIntranetEdition();
    upgradePorts();
    upgradeTools();
    upgradeNetwork();
    mergeSnapIns();
}

void ScriptUpgrader::upgradeInstall() {
    IniSection* install = script_->GetSection("Install");
    if (install == nullptr) {
        return;
    }
    // These are replacements inside names, not whole-name matches: if the tool's old name were
    // "DriverTool", the first pair would turn Install_DriverTool into DriversTool and the third
    // would find nothing.
    const CStdStr renames[][2] = {
        {"Install_Driver", "Drivers"},
        {"Install_Tools", "Tools"},
        {CStdStr("Install_") + kNames.configToolOld, kNames.driverProfiler},
        {"Install_BIDI", "BIDI"},
        {"Install_Network", "Network"},
        {CStdStr("Install_") + kNames.intranetEditionOld, kNames.managementProduct},
        {"Install_Port", "Ports"},
    };
    for (const auto& rename : renames) {
        install->ReplaceAll(rename[0], rename[1], true);
    }

    CStdStr language;
    install->GetValue("Language", language);
    if (!language.empty()) {
        for (const LanguageName& entry : kLanguages) {
            if (EqualIgnoreCase(language, entry.oldName)) {
                language = entry.code;
                break;
            }
        }
    }
    // Written even when the script has no Language entry, so an Install section ends up with one,
    // empty if need be.
    install->SetValue("Language", language);
}

void ScriptUpgrader::upgradeDrivers() {
    IniSection* drivers = script_->GetSection("Drivers");
    if (drivers == nullptr) {
        return;
    }
    CStdStr name;
    CStdStr value;
    for (bool more = drivers->First(); more && drivers->GetCurrentValue(name, value);
         drivers->Next()) {
        if (!name.empty() && value != "0" && value != "1") {
            // Works on the whole section: with C=Yes and E=Yes, the visit to C sets both to 1 and
            // the visit to E finds nothing left to do.
            drivers->ReplaceAll(value, "1", false);
        }
    }
}

void ScriptUpgrader::upgradeConfigTool() {
    const CStdStr oldName = kNames.configToolOld;
    // Fails when the old section is absent, and also when the new one exists; nothing is changed
    // then. After success the lookup below finds the renamed section.
    if (!script_->RenameSection(oldName, kNames.driverProfiler)) {
        return;
    }
    IniSection* section = script_->GetSection(kNames.driverProfiler);
    section->ReplaceAll("Run" + oldName, "Run", true);
    section->ReplaceAll(oldName + "Dir", "InstallDir", true);
}

void ScriptUpgrader::upgradeIntranetEdition() {
    const CStdStr oldName = kNames.intranetEditionOld;
    if (!script_->RenameSection(oldName, kNames.managementProduct)) {
        return;
    }
    IniSection* section = script_->GetSection(kNames.managementProduct);

    struct Move {
        CStdStr from;
        const char* section;
        const char* key;
    };
    // With the names above, ManagerWebClientDir moves to InstallDir of WebClient and
    // ManagerWebSrvPartA to PartADir of WebServer.
    std::vector<Move> moves = {
        {oldName + "ClientDir", kNames.managementClient, "InstallDir"},
        {oldName + "ServerDir", kNames.managementServer, "InstallDir"},
    };
    for (const ServerPart& part : kNames.serverParts) {
        moves.push_back({oldName + "Srv" + part.oldName, kNames.managementServer, part.newKey});
    }
    for (const Move& move : moves) {
        // NOTE: a missing folder key writes nothing; no value carries over from the key before.
        CStdStr folder;
        if (section->GetValue(move.from, folder)) {
            script_->SetValue(move.section, move.key, folder);
        }
    }
    // The folder keys must be gone before the replacements below, which would otherwise turn
    // ManagerWebClientDir into a stray WebClientDir.
    for (const Move& move : moves) {
        section->RemoveValue(move.from);
    }

    // The longer form first, so that the shorter one does not cut it.
    section->ReplaceAll(oldName + "ClientNew", kNames.managementClient, true);
    section->ReplaceAll(oldName + "Client", kNames.managementClient, true);
    section->ReplaceAll(oldName + "Server", kNames.managementServer, true);

    // Set whenever the edition's section was renamed, so a script with just a client folder also
    // gets a server section.
    script_->SetValue(kNames.managementServer, "DefaultPort", "1");
    script_->SetValue(kNames.managementServer, "DeviceSupport", "1");
}

void ScriptUpgrader::upgradePorts() {
    if (!script_->RenameSection("Port", "Ports")) {
        return;
    }
    IniSection* ports = script_->GetSection("Ports");
    CStdStr name;
    CStdStr value;
    for (bool more = ports->First(); more && ports->GetCurrentValue(name, value); ports->Next()) {
        IniSection* port = script_->GetSection(name);
        // An entry named Ports would find the list itself; the second test keeps the list from
        // being treated as a port's settings.
        if (port == nullptr || port == ports) {
            continue;
        }
        // NOTE: a port without Protocol has no port type; none carries over from the port before.
        CStdStr portType;
        port->GetValue("Protocol", portType);
        // An unlisted protocol keeps its own text, so Protocol=Serial makes the port's entry
        // Serial.
        for (const Protocol& entry : kProtocols) {
            if (EqualIgnoreCase(portType, entry.protocol)) {
                portType = entry.portType;
                break;
            }
        }
        // Only this port's own entry takes its type: other ports may share the same old value.
        if (!portType.empty() && !value.empty()) {
            ports->SetValue(name, portType);
        }
        port->RemoveValue("Protocol");
        port->ReplaceAll("PortName", "Name", true);
    }
}

void ScriptUpgrader::upgradeTools() {
    IniSection* tools = script_->GetSection("Tools");
    if (tools == nullptr) {
        return;
    }
    CStdStr folder;
    // Read before the rename, which also turns SetupUtilityDir into PrinterSetupDir; that renamed
    // key stays in Tools beside the copy written below.
    tools->GetValue("SetupUtilityDir", folder);
    tools->ReplaceAll("SetupUtility", kNames.printerSetup, true);
    if (!folder.empty()) {
        script_->SetValue(kNames.printerSetup, "InstallDir", folder);
    }
}

void ScriptUpgrader::upgradeNetwork() {
    IniSection* network = script_->GetSection("Network");
    if (network == nullptr) {
        return;
    }
    const CStdStr adapterKey = kNames.adapterSetup;
    CStdStr utility;
    // The utility's own entry decides: a folder key without it stays in Network and nothing is
    // written to Tools.
    if (!network->GetValue(adapterKey, utility)) {
        return;
    }
    script_->SetValue("Tools", kNames.printServerSetup, utility);
    const CStdStr folderKey = adapterKey + "Dir";
    CStdStr folder;
    if (network->GetValue(folderKey, folder)) {
        script_->SetValue(kNames.printServerSetup, "InstallDir", folder);
        network->RemoveValue(folderKey);
    }
    network->RemoveValue(adapterKey);
}

void ScriptUpgrader::mergeSnapIns() {
    const IniSection* snapIns = script_->GetSection("SnapIns");
    if (snapIns == nullptr) {
        return;
    }
    script_->GetOrCreateSection("Tools")->Merge(*snapIns, true);
}
