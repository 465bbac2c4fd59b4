/*
 * Answers a front end's questions with short text lists and driver-model details taken from the
 * platform layer and the ini files of the Config folder. Each of the four list queries clears one
 * vector of the shared state behind State(), refills it and returns its address, so a caller must
 * copy what it wants to keep before asking again. The two model queries work on DriversIni's
 * global list instead. GetAvailableModels rebuilds that list and GetModelInfo rebuilds nothing, so
 * the models of a folder must be listed before their details are asked for.
 */
#include "engine/EngineQueries.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "core/WindowOP.h"
#include "platform/Sockets.h"
#include "platform/Spooler.h"
#include "platform/TestReset.h"
#include "printing/DriverInfCatalog.h"
#include "printing/PrinterOp.h"
#include "script/DriversIni.h"
#include "script/ProductIni.h"

namespace EngineQueries {

namespace {

// One vector for each list query, so that a call of one leaves the results of the other three in
// place.
struct Lists {
    std::vector<CStdStr> addresses;
    std::vector<CStdStr> busy;
    std::vector<CStdStr> drivers;
    std::vector<CStdStr> printers;
};

// The first call registers the test reset, so it is in place once a query has touched the lists.
// The lists are a function-local static, which keeps the addresses the queries return the same
// between calls.
Lists& State() {
    [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&ResetForTests);
    static Lists lists;
    return lists;
}

// Status codes of the model queries.
constexpr int kFound = 0;
// GetModelInfo also returns this for a model that has streams but no INF path.
constexpr int kNothingFound = 2;
// The tests compare whole log lines, so a change of this prefix breaks them.
constexpr char kLogPrefix[] = "EngineAPI::GetPrinterBusyAppList:";

// A position past the end counts as a boundary, so the last name of a list needs no separator
// after it.
bool IsListBoundary(const std::string& list, size_t position) {
    if (position >= list.size()) {
        return true;
    }
    const char c = list[position];
    return c == ',' || c == ';' || c == ' ' || c == '\t';
}

// True when name (upper case) is one whole name of list (upper case).
bool IsWholeName(const std::string& list, const std::string& name) {
    // find() places an empty name at 0, and in an empty list it would then pass as a whole name.
    if (name.empty()) {
        return false;
    }
    // A hit inside a longer name does not end the search. In "NOTA.EXE,A.EXE" the name A.EXE is
    // found at 3, after a T, and is passed over; the next hit at 9 follows the comma and ends the
    // list, so it counts.
    for (size_t at = list.find(name); at != std::string::npos; at = list.find(name, at + 1)) {
        if ((at == 0 || IsListBoundary(list, at - 1)) && IsListBoundary(list, at + name.size())) {
            return true;
        }
    }
    return false;
}

}  // namespace

const std::vector<CStdStr>* FindIPAddresses() {
    std::vector<CStdStr>& list = State().addresses;
    list.clear();
    // A failed start has nothing to clean up and returns here. After a successful one, WsaCleanup
    // below runs whether or not the lookup finds the host.
    if (platform::WsaStartup(0x0202) != 0) {
        return &list;
    }
    std::vector<platform::Ipv4Address> addresses;
    if (platform::GetHostByName("", &addresses)) {
        for (const platform::Ipv4Address& address : addresses) {
            CStdStr text;
            text.Format("%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
            list.push_back(text);
        }
    }
    platform::WsaCleanup();
    return &list;
}

const std::vector<CStdStr>* FindBusyPrinterApps(const std::vector<CStdStr>* arguments) {
    std::vector<CStdStr>& list = State().busy;
    // Cleared ahead of the argument checks, so a call with null also empties the list that an
    // earlier caller may still point to.
    list.clear();
    if (arguments == nullptr) {
        return nullptr;
    }
    if (arguments->empty()) {
        return &list;
    }
    PathObject productIni = GetConfigFolder();
    productIni.SetName("product.ini");
    ProductIni::Read(productIni.GetFullPath());
    CStdStr programs;
    ProductIni::GetBusyProgramList((*arguments)[0], programs);
    // IsWholeName compares exact characters, so the list and each file name are both put in upper
    // case.
    programs.MakeUpper();

    WindowOP::ForEachProcess(kLogPrefix, true, [&](const CStdStr& fileName, uint32_t processId) {
        CStdStr name = fileName;
        name.MakeUpper();
        if (!IsWholeName(programs, name)) {
            return;
        }
        // The number of arguments picks the form of the answer; those after the second are
        // ignored.
        if (arguments->size() == 1) {
            WindowOP::AppendVisibleTitle(processId, list);
        } else if (CompareIgnoreCase((*arguments)[1].c_str(), "NoWindowCheck") == 0) {
            list.push_back(name);
        }
    });
    return &list;
}

const std::vector<CStdStr>* ListInstalledDrivers() {
    std::vector<CStdStr>& list = State().drivers;
    list.clear();
    // The spooler's level-3 record holds the name the list needs.
    uint32_t needed = 0;
    uint32_t returned = 0;
    const std::string environment = platform::LocalPrintEnvironment();
    // This call passes no buffer and only asks for the size, so its result is not looked at. A
    // size still 0 means that there is nothing to list.
    platform::EnumPrinterDrivers("", environment, 3, nullptr, 0, &needed, &returned);
    if (needed == 0) {
        return &list;
    }
    std::vector<platform::DriverInfo6> drivers;
    if (platform::EnumPrinterDrivers("", environment, 3, &drivers, needed, &needed, &returned)) {
        for (const platform::DriverInfo6& driver : drivers) {
            list.emplace_back(driver.name);
        }
    }
    return &list;
}

const std::vector<CStdStr>* ListPrinters() {
    std::vector<CStdStr>& list = State().printers;
    list.clear();
    std::vector<platform::PrinterInfo2> printers;
    if (PrinterOp::EnumLevel2Printers(platform::kPrinterEnumLocal, printers)) {
        for (const platform::PrinterInfo2& printer : printers) {
            // An empty field keeps its bars: a printer without a port gives "Office||Vantrel
            // Laser".
            list.emplace_back(printer.printerName + "|" + printer.portName + "|" +
                              printer.driverName);
        }
    }
    return &list;
}

int GetAvailableModels(const CStdStr& infFolder, CStdStr& text) {
    text.clear();
    IniFile& list = DriversIni::GetGlobalList();
    // The shared list is emptied in place, so the models of an earlier folder do not carry over.
    list.Clear();
    PathObject driverUnst = GetConfigFolder();
    driverUnst.SetName("DriverUnst.ini");
    // Trimmed first, so that a folder of nothing but blanks counts as empty.
    CStdStr folderText = infFolder;
    folderText.TrimLeft();
    folderText.TrimRight();
    if (folderText.empty()) {
        // NOTE: an empty folder would be the host's root, searched with all its sub-folders.
        DriverInfCatalog::Build(DriverInfCatalog::InfList(), driverUnst.GetFullPath(), list);
    } else {
        PathObject folder;
        folder.SetDir(folderText);
        DriverInfCatalog::BuildFromFolder(folder, driverUnst.GetFullPath(), list);
    }
    // The list was filled through its reference, so DriversIni is told of the change before
    // GetModels asks it.
    DriversIni::OnGlobalListChanged();
    std::vector<CStdStr> models;
    DriversIni::GetModels(models, CStdStr());
    for (const CStdStr& model : models) {
        text += model + "\n";
    }
    return models.empty() ? kNothingFound : kFound;
}

int GetModelInfo(const CStdStr& model, int osKind, int* nwLevel, CStdStr& streams,
                 CStdStr& infFolder) {
    streams.clear();
    infFolder.clear();
    const OSInfo os = osKind == 1   ? OSInfo(OSInfo::kWin98)
                      : osKind == 2 ? OSInfo(OSInfo::kWinNT4)
                      : osKind == 3 ? OSInfo(OSInfo::kWin2000)
                                    : OSInfo();
    std::vector<CStdStr> names;
    CStdStr infPath;
    // Both lookups must succeed before a text is filled, so a caller never gets streams without
    // their folder.
    if (!DriversIni::GetStreams(model, names, os) ||
        !DriversIni::GetStreamValue(model, CStdStr(), infPath, os, "INFPath")) {
        return kNothingFound;
    }
    for (const CStdStr& name : names) {
        streams += name + "\n";
    }
    // Only the folder is kept: an INF path of C:\Pkg\Drivers\x64\m1100.inf gives
    // C:\Pkg\Drivers\x64.
    infFolder = PathObject(infPath).GetDir();
    if (nwLevel != nullptr) {
        *nwLevel = std::atoi(DriversIni::GetValue(model, "NWLevel").c_str());
    }
    return kFound;
}

// Empties the vectors without replacing them, so pointers returned earlier stay valid.
void ResetForTests() {
    Lists& lists = State();
    lists.addresses.clear();
    lists.busy.clear();
    lists.drivers.clear();
    lists.printers.clear();
}

}  // namespace EngineQueries
