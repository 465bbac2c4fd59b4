#include "platform/Spooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

constexpr uint32_t kSentinel = 0xdeadbeef;
constexpr char kPrintersKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";

class SpoolerTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(SeedDefaultServices(Machine::Local()), kErrorSuccess);
    }

    static PrinterInfo2 Printer(const std::string& name, uint32_t attributes = 0) {
        PrinterInfo2 info;
        info.printerName = name;
        info.portName = "LPT1:";
        info.driverName = "Generic Driver";
        info.printProcessor = "WinPrint";
        info.datatype = "RAW";
        info.attributes = kPrinterAttributeLocal | attributes;
        info.priority = 1;
        return info;
    }

    static PrinterHandle Open(const std::string& name, uint32_t access = kPrinterAccessAdminister) {
        PrinterDefaults defaults;
        defaults.desiredAccess = access;
        PrinterHandle handle = kNullPrinterHandle;
        EXPECT_TRUE(OpenPrinter(name, &handle, &defaults)) << name << " " << GetLastError();
        return handle;
    }

    static std::vector<PrinterInfo2> List() {
        uint32_t needed = 0;
        uint32_t returned = 0;
        EnumPrinters(kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned);
        std::vector<PrinterInfo2> printers;
        EXPECT_TRUE(EnumPrinters(kPrinterEnumLocal, "", 2, &printers, needed, &needed, &returned));
        return printers;
    }

    static std::vector<JobInfo1> Jobs(PrinterHandle printer) {
        uint32_t needed = 0;
        uint32_t returned = 0;
        EnumJobs(printer, 0, 100, 1, nullptr, 0, &needed, &returned);
        std::vector<JobInfo1> jobs;
        EXPECT_TRUE(EnumJobs(printer, 0, 100, 1, &jobs, needed, &needed, &returned));
        return jobs;
    }
};

TEST_F(SpoolerTest, StoppedSpoolerAnswersRpcServerUnavailable) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    const PrinterHandle open = Open("Laser");
    ASSERT_TRUE(SetServiceState("Spooler", kServiceStopped));
    uint32_t needed = kSentinel;
    uint32_t returned = kSentinel;
    PrinterHandle handle = kSentinel;
    SetLastError(kSentinel);
    EXPECT_FALSE(EnumPrinters(kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);
    EXPECT_EQ(needed, kSentinel);
    SetLastError(kSentinel);
    EXPECT_FALSE(OpenPrinter("Laser", &handle, nullptr));
    EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);
    EXPECT_EQ(handle, kSentinel);
    SetLastError(kSentinel);
    EXPECT_FALSE(SetPrinter(open, 0, nullptr, kPrinterControlPause));
    EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);

    // Running again, the spooler answers.
    ASSERT_TRUE(SetServiceState("Spooler", kServiceRunning));
    EXPECT_TRUE(SetPrinter(open, 0, nullptr, kPrinterControlPause));
    ClosePrinter(open);
}

TEST_F(SpoolerTest, EnumPrintersGivesTheSizeThenTheData) {
    uint32_t needed = kSentinel;
    uint32_t returned = kSentinel;
    // No printers: the first call succeeds with nothing.
    EXPECT_TRUE(EnumPrinters(kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(returned, 0u);

    PrinterInfo2 fax = Printer("Fax", kPrinterAttributeFax);
    fax.comment = "Sends faxes";
    ASSERT_EQ(SeedPrinter(fax), kErrorSuccess);
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    SetLastError(kSentinel);
    EXPECT_FALSE(EnumPrinters(kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // Each printer: the fixed part and its eleven texts with their NULs: "LPT1:", "Generic
    // Driver", "WinPrint", "RAW", five empty ones, its name and its comment.
    const uint32_t common = kPrinterInfo2Size + 6 + 15 + 9 + 4 + 5;
    EXPECT_EQ(needed, common + 4 + 12 + common + 6 + 1);
    EXPECT_EQ(returned, 0u);

    std::vector<PrinterInfo2> printers;
    ASSERT_TRUE(EnumPrinters(kPrinterEnumLocal, "", 2, &printers, needed, &needed, &returned));
    ASSERT_EQ(returned, 2u);
    EXPECT_EQ(printers[0].printerName, "Fax");
    EXPECT_EQ(printers[0].attributes, kPrinterAttributeLocal | kPrinterAttributeFax);
    EXPECT_EQ(printers[0].comment, "Sends faxes");
    EXPECT_EQ(printers[1].printerName, "Laser");
    EXPECT_EQ(printers[1].portName, "LPT1:");
    EXPECT_EQ(printers[1].driverName, "Generic Driver");

    // The local server by name lists the same printers.
    ASSERT_TRUE(
        EnumPrinters(kPrinterEnumName, "\\\\VANTREL-PC", 2, &printers, 10000, &needed, &returned));
    EXPECT_EQ(returned, 2u);
    SetLastError(kSentinel);
    EXPECT_FALSE(EnumPrinters(kPrinterEnumLocal, "", 1, &printers, 10000, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInvalidLevel);
}

TEST_F(SpoolerTest, OpenPrinterMatchesTheNameIgnoringCase) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    for (const char* name : {"Laser", "LASER", "\\\\vantrel-pc\\laser"}) {
        PrinterHandle handle = kNullPrinterHandle;
        EXPECT_TRUE(OpenPrinter(name, &handle, nullptr)) << name;
        EXPECT_TRUE(ClosePrinter(handle)) << name;
    }
    for (const char* name : {"Inkjet", "\\\\OTHER\\Laser"}) {
        PrinterHandle handle = kSentinel;
        SetLastError(kSentinel);
        EXPECT_FALSE(OpenPrinter(name, &handle, nullptr)) << name;
        EXPECT_EQ(GetLastError(), kErrorInvalidPrinterName) << name;
        EXPECT_EQ(handle, kSentinel) << name;
    }
}

TEST_F(SpoolerTest, PauseAndResumeKeepTheStatusInTheRegistry) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    const PrinterHandle printer = Open("Laser");
    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlPause));
    EXPECT_EQ(List().at(0).status, kPrinterStatusPaused);
    RegKey key = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, std::string(kPrintersKey) + "Laser", kKeyRead, &key),
              kErrorSuccess);
    uint32_t status = kSentinel;
    uint32_t size = sizeof(status);
    ASSERT_EQ(QueryRegValue(key, "Status", nullptr, reinterpret_cast<uint8_t*>(&status), &size),
              kErrorSuccess);
    CloseRegKey(key);
    EXPECT_EQ(status, kPrinterStatusPaused);
    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlResume));
    EXPECT_EQ(List().at(0).status, 0u);
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, SetPrinterFailures) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    const PrinterHandle admin = Open("Laser");
    const PrinterHandle user = Open("Laser", kPrinterAccessUse);
    struct Case {
        const char* what;
        PrinterHandle printer;
        uint32_t level;
        uint32_t command;
        uint32_t error;
    } const cases[] = {
        {"use access", user, 0, kPrinterControlPause, kErrorAccessDenied},
        {"unknown command", admin, 0, 9, kErrorInvalidParameter},
        {"level 2", admin, 2, kPrinterControlPause, kErrorInvalidLevel},
        {"closed handle", 0x12345, 0, kPrinterControlPause, kErrorInvalidHandle},
    };
    for (const Case& c : cases) {
        SetLastError(kSentinel);
        EXPECT_FALSE(SetPrinter(c.printer, c.level, nullptr, c.command)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    ClosePrinter(admin);
    ClosePrinter(user);
}

TEST_F(SpoolerTest, InjectedFaultHitsOnlyItsQueueAndCount) {
    ASSERT_EQ(SeedPrinter(Printer("Fax", kPrinterAttributeFax)), kErrorSuccess);
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    InjectSpoolerFault("SetPrinter", "FAX", kErrorInvalidParameter, 2);
    const PrinterHandle fax = Open("Fax");
    const PrinterHandle laser = Open("Laser");
    EXPECT_TRUE(SetPrinter(laser, 0, nullptr, kPrinterControlPause));
    for (int i = 0; i < 2; ++i) {
        SetLastError(kSentinel);
        EXPECT_FALSE(SetPrinter(fax, 0, nullptr, kPrinterControlPause)) << i;
        EXPECT_EQ(GetLastError(), kErrorInvalidParameter) << i;
    }
    EXPECT_TRUE(SetPrinter(fax, 0, nullptr, kPrinterControlPause));
    ClosePrinter(fax);
    ClosePrinter(laser);
}

TEST_F(SpoolerTest, JobsShowThePausedBitAfterTheirPauseDelay) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    const PrinterHandle printer = Open("Laser");
    uint32_t needed = kSentinel;
    uint32_t returned = kSentinel;
    // An empty queue: the first call succeeds with nothing.
    EXPECT_TRUE(EnumJobs(printer, 0, 1, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(returned, 0u);

    PrintJobScript slow;
    slow.document = "Report";
    slow.pauseDelayMs = 300;
    PrintJobScript stuck;
    stuck.document = "Stuck";
    stuck.pauseDelayMs = kJobNeverPauses;
    const uint32_t first = AddPrintJob("laser", slow);
    const uint32_t second = AddPrintJob("Laser", stuck);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first);
    SetLastError(kSentinel);
    EXPECT_EQ(AddPrintJob("Inkjet", slow), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidPrinterName);

    SetLastError(kSentinel);
    EXPECT_FALSE(EnumJobs(printer, 0, 1, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // The fixed part, printer, machine, user, document and data type with their NULs.
    EXPECT_EQ(needed, kJobInfo1Size + 6 + 13 + 6 + 7 + 4);
    EXPECT_EQ(List().at(0).jobs, 2u);

    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlPause));
    struct Step {
        uint64_t advance;
        uint32_t firstStatus;
    } const steps[] = {{0, kJobStatusPrinting},
                       {299, kJobStatusPrinting},
                       {1, kJobStatusPrinting | kJobStatusPaused}};
    for (const Step& step : steps) {
        Clock::Advance(step.advance);
        const std::vector<JobInfo1> jobs = Jobs(printer);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_EQ(jobs[0].jobId, first);
        EXPECT_EQ(jobs[0].document, "Report");
        EXPECT_EQ(jobs[0].position, 1u);
        EXPECT_EQ(jobs[0].status, step.firstStatus) << "after +" << step.advance;
        EXPECT_EQ(jobs[1].status, kJobStatusPrinting) << "after +" << step.advance;
    }
    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlResume));
    EXPECT_EQ(Jobs(printer).at(0).status, kJobStatusPrinting);

    // From the second job on, at most one.
    std::vector<JobInfo1> jobs;
    ASSERT_TRUE(EnumJobs(printer, 1, 1, 1, &jobs, 1000, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    EXPECT_EQ(jobs[0].jobId, second);

    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlPurge));
    EXPECT_TRUE(Jobs(printer).empty());
    ClosePrinter(printer);
}

}  // namespace
}  // namespace platform
