/*
 * Checks the list and model queries on a simulated machine: each test seeds programs, printers,
 * drivers, addresses or ini and INF files and compares the answers. The list queries are called
 * directly, while the model queries go through the exported A and W functions, so their tests also
 * cover buffer sizes and wide text. The order of steps inside a test matters, since a fault or a
 * declared program stays in force for the calls after it, and GetModelInfo reads the driver list
 * that an earlier GetAvailableModels call built.
 */
#include "engine/EngineQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/EngineApi.h"
#include "platform/Sockets.h"
#include "platform/Spooler.h"
#include "platform/SystemLibraries.h"
#include "platform/Toolhelp.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

using Texts = std::vector<CStdStr>;

// Gives PrintApps three names in mixed case, parted by a comma with a blank and by a semicolon.
// NOTA.EXE ends in A.EXE and Word.exe in ord.exe, which the tests for partial names rely on.
class EngineQueriesTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        ASSERT_TRUE(WriteFile(std::string(producttest::kConfigDir) + "\\product.ini",
                              "[GENERAL]\nPrintApps=notepad.exe, Word.exe;NOTA.EXE\n"));
    }

    // The reference is to the module's own list, which the next call refills, so each result has
    // to be checked before Busy is called again.
    static const Texts& Busy(const Texts& arguments) {
        const Texts* list = EngineQueries::FindBusyPrinterApps(&arguments);
        EXPECT_NE(list, nullptr);
        return *list;
    }
};

TEST_F(EngineQueriesTest, BusyProgramsByFileNameOrVisibleWindowTitle) {
    // The first window has no title and the second is hidden, so Letter is the first one that
    // qualifies.
    platform::DeclareRunningProgram("Word.exe", {{"", true}, {"Hidden", false}, {"Letter", true}});
    platform::DeclareRunningProgram("NOTEPAD.EXE", {{"Untitled", false}});
    // PrintApps does not name this program, so neither its file name nor its visible title may
    // turn up.
    platform::DeclareRunningProgram("explorer.exe", {{"Desktop", true}});
    // The switch is accepted in lower case, and the names come back in upper case however they
    // were declared.
    EXPECT_EQ(Busy({"PrintApps", "nowindowcheck"}), (Texts{"WORD.EXE", "NOTEPAD.EXE"}));
    // NOTEPAD.EXE is busy as well, but its only window is hidden, so it adds no title.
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
        // Each program is ended before the next case starts, so the size of the list, 1 or 0,
        // speaks for this one alone.
        const uint32_t id = platform::DeclareRunningProgram(c.exeFile);
        EXPECT_EQ(Busy({"PrintApps", "NoWindowCheck"}).size(), c.busy ? 1u : 0u) << c.exeFile;
        platform::EndRunningProgram(id);
    }
}

// Each case breaks one step of the process walk while a program that would match is running, so
// the empty list is due to the fault.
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
        // Drops what was logged earlier, so that the comparison below sees exactly the one line of
        // this case.
        ClearLog();
        // Lifts the missing function of the case before. The last case needs all three present, so
        // that the snapshot itself is what fails.
        platform::ResetSystemLibraryFaults();
        // A null name marks the case in which the functions load but the snapshot fails.
        platform::SetSnapshotFailing(c.missing == nullptr);
        if (c.missing != nullptr) {
            platform::SetMissingKernelFunction(c.missing);
        }
        EXPECT_EQ(Busy({"PrintApps", "NoWindowCheck"}), Texts{});
        EXPECT_EQ(TakeLog(), std::vector<std::string>{c.line});
    }
}

// The program matches and has a visible title, yet the form with one argument can add nothing when
// the window functions are out of reach.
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
    // Compares the pointers: both calls return the same list. Its size of 2 then shows that the
    // second call replaced the addresses, as appending them would give 4.
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->size(), 2u);
    // The list still holds two addresses at this point, so finding it empty shows that a failed
    // start clears it too.
    platform::SetSocketsStartupFailing(true);
    EXPECT_TRUE(EngineQueries::FindIPAddresses()->empty());
}

TEST_F(EngineQueriesTest, PrintersAndDrivers) {
    EXPECT_TRUE(EngineQueries::ListPrinters()->empty());
    platform::PrinterInfo2 printer;
    // No port is set for this printer, hence the two bars side by side in its expected text.
    printer.printerName = "Office";
    printer.driverName = "Vantrel Laser";
    ASSERT_EQ(platform::SeedPrinter(printer), 0u);
    // The record is used again, so Lobby keeps the driver name set for Office.
    printer.printerName = "Lobby";
    printer.portName = "LPT1:";
    ASSERT_EQ(platform::SeedPrinter(printer), 0u);
    // A copy, so the texts no longer depend on the shared list. They are looked up with find,
    // which leaves the order of the printers open.
    const Texts printers = *EngineQueries::ListPrinters();
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_NE(std::find(printers.begin(), printers.end(), "Office||Vantrel Laser"), printers.end());
    EXPECT_NE(std::find(printers.begin(), printers.end(), "Lobby|LPT1:|Vantrel Laser"),
              printers.end());

    // Two printers name a driver by now, but no driver has been seeded, and the list shows seeded
    // drivers only.
    EXPECT_TRUE(EngineQueries::ListInstalledDrivers()->empty());
    platform::DriverInfo6 driver;
    driver.name = "Vantrel Laser";
    driver.driverPath = "unidrv.dll";
    ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    EXPECT_EQ(*EngineQueries::ListInstalledDrivers(), Texts{"Vantrel Laser"});
}

// ---- The model queries over the driver list ----

constexpr char kInfFolder[] = "C:\\Pkg\\Drivers\\x64";

// A driver INF of the 64-bit platform with one PostScript model.
constexpr char kModelInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nQK_DRV_OS=x64 ; the platform\r\n"
    "[Manufacturer]\r\n\"Vantrel\"=Vantrel,NTamd64\r\n"
    "[Vantrel.NTamd64]\r\n\"Vantrel M1100 PS\"=M.Install,USBPRINT\\VantrelM1100\r\n"
    "[M.Install]\r\nCopyFiles=@M.PPD\r\nQK_DRV_INFO=M.Info\r\nQK_DRV_NETSUPPORT=2\r\n"
    "[M.Info]\r\nQK_DRV_TYPE=PS\r\nQK_DRV_DEFAULT=1\r\n";

// Runs the model tests as 64-bit Windows XP, the platform that kModelInf is written for.
class ModelQueriesTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        UseWindows(machinetest::kXPx64);
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    static void WriteDriverUnst(const std::string& text) {
        ASSERT_TRUE(WriteFile(std::string(producttest::kConfigDir) + "\\DriverUnst.ini", text));
    }
};

TEST_F(ModelQueriesTest, AvailableModelsFitWithTheirNul) {
    // "ModelNine" and its line feed: 10 characters.
    WriteDriverUnst(
        "[Manufacturer]\nM1=Vantrel\n[Vantrel]\nP1=ModelNine\n[ModelNine]\nStreams=PS\n");
    char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // The 10 characters need an 11th place for the NUL, so a size of 10 is refused and 11 is
    // enough.
    EXPECT_EQ(GetAvailableModelsA(kInfFolder, buffer, 10), 4);
    // The x from the fill is still there, so a refused call has not written to the buffer.
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetAvailableModelsA(kInfFolder, buffer, 11), 0);
    EXPECT_STREQ(buffer, "ModelNine\n");
    // The wide form counts its size in characters, not bytes, so 11 is again the exact fit.
    wchar_t wide[11];
    EXPECT_EQ(GetAvailableModelsW(L"C:\\Pkg\\Drivers\\x64", wide, 11), 0);
    EXPECT_STREQ(wide, L"ModelNine\n");
    // Neither INF files nor DriverUnst.ini: 2 with an empty text, 4 for size 0.
    WriteDriverUnst("");
    EXPECT_EQ(GetAvailableModelsA(kInfFolder, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "");
    // Even an empty text needs one place for its NUL, so the size decides the status here and not
    // the lack of models.
    EXPECT_EQ(GetAvailableModelsA(kInfFolder, buffer, 0), 4);
}

// An empty folder path names the host's root folder; its INF files and those of every folder below
// it are no driver package.
TEST_F(ModelQueriesTest, AnEmptyInfFolderReadsDriverUnstAlone) {
    WriteDriverUnst(
        "[Manufacturer]\nM1=Vantrel\n[Vantrel]\nP1=ModelNine\n[ModelNine]\nStreams=PS\n");
    char buffer[16];
    EXPECT_EQ(GetAvailableModelsA(nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "ModelNine\n");
    wchar_t wide[16];
    // GetAvailableModels trims the blank away, so this call takes the same path as the null folder
    // above.
    EXPECT_EQ(GetAvailableModelsW(L" ", wide, 16), 0);
    EXPECT_STREQ(wide, L"ModelNine\n");
}

TEST_F(ModelQueriesTest, ModelInfoOfAModelOfTheInfFolder) {
    ASSERT_TRUE(WriteFile(std::string(kInfFolder) + "\\m1100.inf", kModelInf));
    char models[64];
    // Builds the driver list that the GetModelInfo calls below read; without it they would not
    // know this model.
    ASSERT_EQ(GetAvailableModelsA(kInfFolder, models, sizeof models), 0);
    // The INF names the model "Vantrel M1100 PS"; it is listed without the PS, which comes back
    // below as its stream.
    EXPECT_STREQ(models, "Vantrel M1100\n");

    // Starts at a value the INF does not hold, so the 2 expected below must come from the call.
    int nwLevel = -1;
    char streams[16];
    char folder[64];
    EXPECT_EQ(
        GetModelInfoA("Vantrel M1100", 0, &nwLevel, streams, sizeof streams, folder, sizeof folder),
        0);
    EXPECT_STREQ(streams, "PS\n");
    EXPECT_STREQ(folder, kInfFolder);
    EXPECT_EQ(nwLevel, 2);
    // osKind 7 answers for the running system.
    EXPECT_EQ(
        GetModelInfoA("Vantrel M1100", 7, nullptr, streams, sizeof streams, folder, sizeof folder),
        0);
    // An exact fit: P, S, the line feed and the NUL.
    wchar_t wideStreams[4];
    wchar_t wideFolder[32];
    EXPECT_EQ(GetModelInfoW(L"Vantrel M1100", 0, nullptr, wideStreams, 4, wideFolder, 32), 0);
    EXPECT_STREQ(wideFolder, L"C:\\Pkg\\Drivers\\x64");

    // The streams fit, the folder does not: neither buffer is written.
    std::fill(std::begin(streams), std::end(streams), 'x');
    std::fill(std::begin(folder), std::end(folder), 'x');
    // The size equals the length of the folder, 18 characters, which leaves no place for the NUL.
    EXPECT_EQ(GetModelInfoA("Vantrel M1100", 0, nullptr, streams, sizeof streams, folder,
                            std::strlen(kInfFolder)),
              4);
    EXPECT_EQ(streams[0], 'x');
    EXPECT_EQ(folder[0], 'x');

    // An unknown model: 2, empty texts, the level untouched.
    nwLevel = 77;
    EXPECT_EQ(
        GetModelInfoA("Vantrel M9", 0, &nwLevel, streams, sizeof streams, folder, sizeof folder),
        2);
    // Both buffers were full of x before this call, so the empty texts were written by it.
    EXPECT_STREQ(streams, "");
    EXPECT_STREQ(folder, "");
    EXPECT_EQ(nwLevel, 77);
    // The INF is for 64-bit systems only: Windows 2000 (osKind 3) finds no INF path.
    EXPECT_EQ(
        GetModelInfoA("Vantrel M1100", 3, &nwLevel, streams, sizeof streams, folder, sizeof folder),
        2);
}

}  // namespace
