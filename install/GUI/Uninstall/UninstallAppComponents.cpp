// The part of UninstallApp that records what this product can remove in the uninstall script:
// the components of the uninstall log, and the printers and drivers of the product.
#include <map>
#include <memory>
#include <vector>

#include "Uninstall/UninstallApp.h"
#include "actions/MonitorAction.h"
#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/IniSection.h"
#include "platform/LastError.h"
#include "platform/Spooler.h"
#include "printing/PrinterComponent.h"
#include "printing/PrinterOp.h"
#include "script/DriversIni.h"
#include "script/ProductIni.h"

namespace {

// The value of every entry the script gets, and of a printer whose queue holds jobs.
constexpr char kRemove[] = "2";
constexpr char kRemoveBusyPrinter[] = "3";

// The component whose own entry never goes to [Uninstall].
constexpr char kUninstallerComponent[] = "Uninstaller";

// Orders printer-driver names ignoring case, as the spooler matches them.
struct NameLess {
    bool operator()(const CStdStr& a, const CStdStr& b) const {
        return CompareIgnoreCase(a.c_str(), b.c_str()) < 0;
    }
};

// Whether a line "<name>=2" of the script reads back with the name as its key: the reader splits
// a line at its first "=", takes a line beginning with "[" for a section header, skips lines
// beginning with ";" or "#", and trims the name.
bool ReadsBackAsItself(const CStdStr& name) {
    if (name.empty() || name.find_first_of("\r\n=") != CStdStr::npos) {
        return false;
    }
    const char first = name.front();
    if (first == '[' || first == ';' || first == '#') {
        return false;
    }
    CStdStr trimmed = name;
    return trimmed.TrimLeft().TrimRight() == name;
}

// Keeps the names that can be written; logs the others.
std::vector<CStdStr> WritableNames(const std::vector<CStdStr>& names) {
    std::vector<CStdStr> kept;
    for (const CStdStr& name : names) {
        if (ReadsBackAsItself(name)) {
            kept.push_back(name);
        } else {
            GetDebugLog() << "UninstallApp::CollectPrintersAndDrivers: name not written: " << name
                          << std::endl;
        }
    }
    return kept;
}

// Whether the component of a dotted path appears already higher up in it (ignoring case).
bool IsAncestor(const CStdStr& path, const CStdStr& component) {
    int start = 0;
    while (start <= path.GetLength()) {
        int dot = path.Find('.', start);
        if (dot < 0) {
            dot = path.GetLength();
        }
        if (CompareIgnoreCase(path.Mid(start, dot - start).c_str(), component.c_str()) == 0) {
            return true;
        }
        start = dot + 1;
    }
    return false;
}

}  // namespace

void UninstallApp::LoadInstalledComponents() {
    CStdStr productKey;
    ProductIni::GetProductKey(productKey);
    uninstallLog_.SetInstaller(productKey);
    uninstallLog_.Load(false, false);

    CollectPrintersAndDrivers();

    if (uninstallScript_.GetSection("Uninstall") == nullptr) {
        uninstallScript_.AddSection(std::make_unique<IniSection>("Uninstall"));
    }
    CStdStringList top(CStdStringList::kNoDuplicates);
    uninstallLog_.GetSubComponents("Install", top, false);
    AddComponentsToScript(top, true);
}

void UninstallApp::CollectPrintersAndDrivers() {
    PathObject driversIni = GetConfigFolder();
    driversIni.SetName("Drivers.ini");
    DriversIni::Initialize(driversIni.GetFullPath(), nullptr);

    // The installed drivers' names: the size asked for at level 3 holds the names of level 1.
    uint32_t needed = 0;
    uint32_t returned = 0;
    std::vector<platform::DriverInfo6> drivers;
    platform::EnumPrinterDrivers("", "", 3, nullptr, 0, &needed, &returned);
    if (needed > 0 &&
        !platform::EnumPrinterDrivers("", "", 1, &drivers, needed, &needed, &returned)) {
        GetDebugLog() << "UninstallApp::CollectPrintersAndDrivers: EnumPrinterDrivers failed "
                      << "(error code: " << platform::GetLastError() << ")" << std::endl;
        drivers.clear();
    }

    std::vector<platform::PrinterInfo2> printers;
    if (!PrinterOp::EnumLevel2Printers(
            platform::kPrinterEnumLocal | platform::kPrinterEnumConnections, printers)) {
        GetDebugLog() << "UninstallApp::CollectPrintersAndDrivers: EnumPrinters failed "
                      << "(error code: " << platform::GetLastError() << ")" << std::endl;
    }
    std::map<CStdStr, std::vector<CStdStr>, NameLess> printersOfDriver;
    for (const platform::PrinterInfo2& printer : printers) {
        printersOfDriver[printer.driverName].push_back(printer.printerName);
    }

    std::vector<CStdStr> productPrinters;
    std::vector<CStdStr> unusedDrivers;
    for (const platform::DriverInfo6& driver : drivers) {
        if (!isDriverStillUsed(driver.name, uninstallLog_)) {
            continue;
        }
        const auto users = printersOfDriver.find(driver.name);
        if (users != printersOfDriver.end() && !users->second.empty()) {
            productPrinters.insert(productPrinters.end(), users->second.begin(),
                                   users->second.end());
        } else {
            unusedDrivers.push_back(driver.name);
        }
    }

    productPrinters = WritableNames(productPrinters);
    if (!productPrinters.empty()) {
        uninstallScript_.GetOrCreateSection("Uninstall")->SetValue("Printers", kRemove);
        IniSection* section = uninstallScript_.GetOrCreateSection("Printers");
        for (const CStdStr& printer : productPrinters) {
            section->SetValue(
                printer, PrinterComponent::IsQueueEmpty(printer) ? kRemove : kRemoveBusyPrinter);
        }
    }
    // A driver has no queue of its own: a printer that happens to bear its name says nothing
    // about it.
    unusedDrivers = WritableNames(unusedDrivers);
    if (!unusedDrivers.empty()) {
        uninstallScript_.GetOrCreateSection("Uninstall")->SetValue("Drivers", kRemove);
        IniSection* section = uninstallScript_.GetOrCreateSection("Drivers");
        for (const CStdStr& driver : unusedDrivers) {
            section->SetValue(driver, kRemove);
        }
    }
}

void UninstallApp::AddComponentsToScript(CStdStringList& entries, bool topLevel) {
    CStdStr productKey;
    ProductIni::GetProductKey(productKey);
    while (!entries.empty()) {
        const CStdStr entry = entries.front();
        entries.pop_front();

        CStdStr component;
        CStdStr installer;
        UninstallLog::splitEntry(entry, component, installer);
        // The short name: the last part of the dotted path, without its installer.
        const int dot = entry.ReverseFind('.');
        CStdStr shortName;
        CStdStr unused;
        UninstallLog::splitEntry(dot >= 0 ? entry.Mid(dot + 1) : entry, shortName, unused);

        const bool ours =
            installer.empty() || CompareIgnoreCase(installer.c_str(), productKey.c_str()) == 0;
        if (topLevel && ours && component != kUninstallerComponent) {
            uninstallScript_.GetOrCreateSection("Uninstall")->SetValue(component, kRemove);
        }

        CStdStringList children(CStdStringList::kNoDuplicates);
        uninstallLog_.GetSubComponents(shortName, children, false);
        CStdStringList below(CStdStringList::kNoDuplicates);
        for (const CStdStr& child : children) {
            if (IsAncestor(component, child)) {
                GetDebugLog() << "UninstallApp::AddComponentsToScript: " << child
                              << " is listed below itself in " << component << std::endl;
                continue;
            }
            uninstallScript_.GetOrCreateSection(component)->SetValue(child, kRemove);
            below.Add(component + "." + child);
        }
        if (!below.empty()) {
            AddComponentsToScript(below, false);
        }
    }
}
