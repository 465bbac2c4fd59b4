#include "engine/EngineQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Sockets.h"
#include "platform/Spooler.h"
#include "platform/SystemLibraries.h"
#include "platform/Toolhelp.h"
#include "script/ProductTestSupport.h"

namespace {

using Texts = std::vector<CStdStr>;

class EngineQueriesTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        ASSERT_TRUE(WriteFile(std::string(producttest::kConfigDir) + "\\product.ini",
                              "[GENERAL]\nPrintApps=notepad.exe, Word.exe;NOTA.EXE\n"));
    }

    static const Texts& Busy(const Texts& arguments) {
        const Texts* list = EngineQueries::FindBusyPrinterApps(&arguments);
        EXPECT_NE(list, nullptr);
        return *list;
    }
};

TEST_F(EngineQueriesTest, BusyProgramsByFileNameOrVisibleWindowTitle) {
    platform::DeclareRunningProgram("Word.exe", {{"", true}, {"Hidden", false}, {"Letter", true}});
    platform::DeclareRunningProgram("NOTEPAD.EXE", {{"Untitled", false}});
    platform::DeclareRunningProgram("explorer.exe", {{"Desktop", true}});
    EXPECT_EQ(Busy({"PrintApps", "nowindowcheck"}), (Texts{"WORD.EXE", "NOTEPAD.EXE"}));
    EXPECT_EQ(Busy({"PrintApps"}), (Texts{"Letter"}));
    EXPECT_EQ(Busy({"PrintApps", "Other"}), Texts{});
    // Reading nothing for no arguments; null for none at all.
    EXPECT_EQ(Busy({}), Texts{});
    EXPECT_EQ(EngineQueries::FindBusyPrinterApps(nullptr), nullptr);
}

TEST_F(EngineQueriesTest, OnlyWholeNamesOfTheListAreBusy) {
    struct Case {
        const char* exeFile;
        bool busy;
    };
    const Case cases[] = {
        {"A.EXE", false},       // a part of NOTA.EXE
        {"ord.exe", false},     // a part of Word.exe
        {"nota.exe", true},     // after a semicolon, at the end
        {"notepad.exe", true},  // at the start
        {"word.exe", true},     // after a blank
    };
    for (const Case& c : cases) {
        const uint32_t id = platform::DeclareRunningProgram(c.exeFile);
        EXPECT_EQ(Busy({"PrintApps", "NoWindowCheck"}).size(), c.busy ? 1u : 0u) << c.exeFile;
        platform::EndRunningProgram(id);
    }
}

TEST_F(EngineQueriesTest, MissingFunctionsAndAFailedSnapshotAreLogged) {
    platform::DeclareRunningProgram("word.exe");
    const struct {
        const char* missing;
        const char* line;
    } cases[] = {
        {"CreateToolhelp32Snapshot",
         "EngineAPI::GetPrinterBusyAppList:Failed to load CreateToolhelp32Snapshot"},
        {"Process32First", "EngineAPI::GetPrinterBusyAppList:Failed to load Process32First"},
        {"Process32Next", "EngineAPI::GetPrinterBusyAppList:Failed to load Process32Next"},
        {nullptr, "EngineAPI::GetPrinterBusyAppList:Failed to retrieve process snapshot"},
    };
    for (const auto& c : cases) {
        ClearLog();
        platform::ResetSystemLibraryFaults();
        platform::SetSnapshotFailing(c.missing == nullptr);
        if (c.missing != nullptr) {
            platform::SetMissingKernelFunction(c.missing);
        }
        EXPECT_EQ(Busy({"PrintApps", "NoWindowCheck"}), Texts{});
        EXPECT_EQ(TakeLog(), std::vector<std::string>{c.line});
    }
}

TEST_F(EngineQueriesTest, WithoutUser32NoTitleIsAdded) {
    platform::DeclareRunningProgram("word.exe", {{"Letter", true}});
    platform::SetUser32LibraryMissing(true);
    EXPECT_EQ(Busy({"PrintApps"}), Texts{});
}

TEST_F(EngineQueriesTest, IpAddressesOfTheProfileInOrderInOneList) {
    ChangeProfile([](platform::MachineProfile& profile) {
        profile.ipv4Addresses = {"10.1.2.3", "192.168.0.7"};
    });
    const Texts* first = EngineQueries::FindIPAddresses();
    EXPECT_EQ(*first, (Texts{"10.1.2.3", "192.168.0.7"}));
    const Texts* second = EngineQueries::FindIPAddresses();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->size(), 2u);
    platform::SetSocketsStartupFailing(true);
    EXPECT_TRUE(EngineQueries::FindIPAddresses()->empty());
}

TEST_F(EngineQueriesTest, PrintersAndDrivers) {
    EXPECT_TRUE(EngineQueries::ListPrinters()->empty());
    platform::PrinterInfo2 printer;
    printer.printerName = "Office";
    printer.driverName = "Vantrel Laser";
    ASSERT_EQ(platform::SeedPrinter(printer), 0u);
    printer.printerName = "Lobby";
    printer.portName = "LPT1:";
    ASSERT_EQ(platform::SeedPrinter(printer), 0u);
    const Texts printers = *EngineQueries::ListPrinters();
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_NE(std::find(printers.begin(), printers.end(), "Office||Vantrel Laser"), printers.end());
    EXPECT_NE(std::find(printers.begin(), printers.end(), "Lobby|LPT1:|Vantrel Laser"),
              printers.end());

    EXPECT_TRUE(EngineQueries::ListInstalledDrivers()->empty());
    platform::DriverInfo6 driver;
    driver.name = "Vantrel Laser";
    driver.driverPath = "unidrv.dll";
    ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    EXPECT_EQ(*EngineQueries::ListInstalledDrivers(), Texts{"Vantrel Laser"});
}

}  // namespace
