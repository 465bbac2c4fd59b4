/*
 * Checks the spooler's calls on a test machine: printers, jobs, ports, monitors, drivers, print
 * processors, connections and the default printer. A test usually seeds the database, makes a call
 * as a program would, and compares the result, the last error and what a later enumeration shows.
 * The fixtures build on one another and supply helpers that hide the size call and the data call
 * of an enumeration. Output variables and the last error are often set to kSentinel first, so that
 * a value the call left alone can be told from one it wrote. Many tests are sequences, in which a
 * step relies on what the steps before it left behind.
 */
#include "platform/Spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ConfigKey.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/SystemFolders.h"
#include "platform/Winspool.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using machinetest::kSentinel;
// The key ends in a backslash so that a printer's name can be appended to it directly.
constexpr char kPrintersKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";

// Holds the helpers for printers and queues. They are static and keep nothing between calls, so
// what they return reflects the machine at the moment of the call.
class SpoolerTest : public MachineTest {
  protected:
    // Builds a record that is ready for SeedPrinter. The local attribute is added to whatever the
    // caller passes. No driver is seeded here: seeding a printer works without one, while
    // AddPrinter demands an installed driver.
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

    // Opens with full administration unless the test asks for less, because pausing, changing and
    // deleting a printer are refused to a handle opened for use alone. A failed opening is
    // reported with EXPECT, since a function that returns a value cannot use ASSERT, and the null
    // handle is returned.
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
        // The result of the size call is not checked because it differs: with no printers it
        // succeeds with nothing, with some it fails for want of a buffer. Either way needed is
        // right for the second call.
        EnumPrinters(kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned);
        std::vector<PrinterInfo2> printers;
        EXPECT_TRUE(EnumPrinters(kPrinterEnumLocal, "", 2, &printers, needed, &needed, &returned));
        return printers;
    }

    static std::vector<JobInfo1> Jobs(PrinterHandle printer) {
        uint32_t needed = 0;
        uint32_t returned = 0;
        // Asks for up to 100 jobs from the first one on. As in List, the size call may succeed or
        // fail, depending on whether the queue is empty, so only the second call is checked.
        EnumJobs(printer, 0, 100, 1, nullptr, 0, &needed, &returned);
        std::vector<JobInfo1> jobs;
        EXPECT_TRUE(EnumJobs(printer, 0, 100, 1, &jobs, needed, &needed, &returned));
        return jobs;
    }
};

// Covers calls that start from nothing and a call on a handle that was opened earlier; both must
// notice that the service has stopped.
TEST_F(SpoolerTest, StoppedSpoolerAnswersRpcServerUnavailable) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    // The handle has to be opened while the service runs, because OpenPrinter itself is refused
    // once it has stopped.
    const PrinterHandle open = Open("Laser");
    ASSERT_TRUE(SetServiceState("Spooler", kServiceStopped));
    uint32_t needed = kSentinel;
    uint32_t returned = kSentinel;
    PrinterHandle handle = kSentinel;
    SetLastError(kSentinel);
    EXPECT_FALSE(EnumPrinters(kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);
    // The service is checked before a size is worked out, so the caller's variable keeps its old
    // value.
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
    // The handle from before the stop still works, so stopping the service does not close handles.
    EXPECT_TRUE(SetPrinter(open, 0, nullptr, kPrinterControlPause));
    ClosePrinter(open);
}

// Follows the two-step pattern of the enumerations: a call without a buffer gives the size, a call
// with that size gives the records.
TEST_F(SpoolerTest, EnumPrintersGivesTheSizeThenTheData) {
    uint32_t needed = kSentinel;
    uint32_t returned = kSentinel;
    // No printers: the first call succeeds with nothing.
    EXPECT_TRUE(EnumPrinters(kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(returned, 0u);

    // The fax differs from the laser printer in name, attributes and comment, so records that were
    // mixed up would show.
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
    // The common texts take 39 bytes. "Fax" and its comment add 4 and 12, "Laser" and its empty
    // comment 6 and 1, so the total is two fixed parts and 101 bytes.
    EXPECT_EQ(needed, common + 4 + 12 + common + 6 + 1);
    EXPECT_EQ(returned, 0u);

    std::vector<PrinterInfo2> printers;
    ASSERT_TRUE(EnumPrinters(kPrinterEnumLocal, "", 2, &printers, needed, &needed, &returned));
    ASSERT_EQ(returned, 2u);
    // Fax comes first by name and also by order of seeding, so this check does not tell which of
    // the two decides the order.
    EXPECT_EQ(printers[0].printerName, "Fax");
    EXPECT_EQ(printers[0].attributes, kPrinterAttributeLocal | kPrinterAttributeFax);
    EXPECT_EQ(printers[0].comment, "Sends faxes");
    EXPECT_EQ(printers[1].printerName, "Laser");
    EXPECT_EQ(printers[1].portName, "LPT1:");
    EXPECT_EQ(printers[1].driverName, "Generic Driver");

    // The local server by name lists the same printers.
    ASSERT_TRUE(
        EnumPrinters(kPrinterEnumName, "\\\\VANTREL-PC", 2, &printers, 10000, &needed, &returned));
    // The buffer of 10000 is larger than needed, which is allowed: returned counts the records and
    // not the room.
    EXPECT_EQ(returned, 2u);
    SetLastError(kSentinel);
    // The same ample buffer is passed with level 1, so the level is the one reason left for the
    // refusal.
    EXPECT_FALSE(EnumPrinters(kPrinterEnumLocal, "", 1, &printers, 10000, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInvalidLevel);
}

// A local printer may be named alone or behind this computer's own name, and the case of both
// parts is ignored.
TEST_F(SpoolerTest, OpenPrinterMatchesTheNameIgnoringCase) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    for (const char* name : {"Laser", "LASER", "\\\\vantrel-pc\\laser"}) {
        PrinterHandle handle = kNullPrinterHandle;
        EXPECT_TRUE(OpenPrinter(name, &handle, nullptr)) << name;
        EXPECT_TRUE(ClosePrinter(handle)) << name;
    }
    // An unknown printer and a known printer behind another computer's name give the same error,
    // and the handle variable is left untouched in both cases.
    for (const char* name : {"Inkjet", "\\\\OTHER\\Laser"}) {
        PrinterHandle handle = kSentinel;
        SetLastError(kSentinel);
        EXPECT_FALSE(OpenPrinter(name, &handle, nullptr)) << name;
        EXPECT_EQ(GetLastError(), kErrorInvalidPrinterName) << name;
        EXPECT_EQ(handle, kSentinel) << name;
    }
}

// Looks at the paused status by two routes, the enumeration and the registry value itself, so a
// status kept only in memory would fail the test.
TEST_F(SpoolerTest, PauseAndResumeKeepTheStatusInTheRegistry) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    const PrinterHandle printer = Open("Laser");
    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlPause));
    EXPECT_EQ(List().at(0).status, kPrinterStatusPaused);
    RegKey key = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, std::string(kPrintersKey) + "Laser", kKeyRead, &key),
              kErrorSuccess);
    uint32_t status = kSentinel;
    // The size goes in as the room available and must match the value's type, because the data is
    // written straight into the integer.
    uint32_t size = sizeof(status);
    ASSERT_EQ(QueryRegValue(key, "Status", nullptr, reinterpret_cast<uint8_t*>(&status), &size),
              kErrorSuccess);
    CloseRegKey(key);
    EXPECT_EQ(status, kPrinterStatusPaused);
    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlResume));
    // Resuming must bring the whole status back to 0, not merely add another bit to it.
    EXPECT_EQ(List().at(0).status, 0u);
    ClosePrinter(printer);
}

// A table of refusals in which the last error tells the reasons apart. Access is fixed when the
// handle is opened, so two handles to the same printer are needed.
TEST_F(SpoolerTest, SetPrinterFailures) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    const PrinterHandle admin = Open("Laser");
    const PrinterHandle user = Open("Laser", kPrinterAccessUse);
    // The record passed is null throughout. Level 1 still gives kErrorInvalidLevel, so the level
    // is judged before the missing record; at level 2 the missing record is the reason.
    struct Case {
        const char* what;
        PrinterHandle printer;
        uint32_t level;
        uint32_t command;
        uint32_t error;
    } const cases[] = {
        {"use access", user, 0, kPrinterControlPause, kErrorAccessDenied},
        {"unknown command", admin, 0, 9, kErrorInvalidParameter},
        {"level 1", admin, 1, kPrinterControlPause, kErrorInvalidLevel},
        {"level 2 without a record", admin, 2, 0, kErrorInvalidParameter},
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

// Shows that a fault is bound to one printer and to a number of calls, and that calls on other
// printers do not use it up.
TEST_F(SpoolerTest, InjectedFaultHitsOnlyItsQueueAndCount) {
    ASSERT_EQ(SeedPrinter(Printer("Fax", kPrinterAttributeFax)), kErrorSuccess);
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    // The name is given in capitals while the printer is "Fax"; both are folded before they are
    // compared. The count of 2 must cover exactly the two calls in the loop.
    InjectSpoolerFault("SetPrinter", "FAX", kErrorInvalidParameter, 2);
    const PrinterHandle fax = Open("Fax");
    const PrinterHandle laser = Open("Laser");
    // This call comes while the fault is pending and succeeds, since the fault names another
    // printer.
    EXPECT_TRUE(SetPrinter(laser, 0, nullptr, kPrinterControlPause));
    for (int i = 0; i < 2; ++i) {
        SetLastError(kSentinel);
        EXPECT_FALSE(SetPrinter(fax, 0, nullptr, kPrinterControlPause)) << i;
        EXPECT_EQ(GetLastError(), kErrorInvalidParameter) << i;
    }
    // The second failing call brought the count to 0 and removed the fault, so the third call
    // pauses the fax.
    EXPECT_TRUE(SetPrinter(fax, 0, nullptr, kPrinterControlPause));
    ClosePrinter(fax);
    ClosePrinter(laser);
}

// A paused printer does not stop its job at once: the paused bit appears on a job after that job's
// own delay. The test moves the clock by hand, so it does not wait in real time.
TEST_F(SpoolerTest, JobsShowThePausedBitAfterTheirPauseDelay) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    const PrinterHandle printer = Open("Laser");
    uint32_t needed = kSentinel;
    uint32_t returned = kSentinel;
    // An empty queue: the first call succeeds with nothing.
    EXPECT_TRUE(EnumJobs(printer, 0, 1, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(returned, 0u);

    // Two jobs with different behaviour share the queue: one pauses after 300 milliseconds, the
    // other does not pause at all.
    PrintJobScript slow;
    slow.document = "Report";
    slow.pauseDelayMs = 300;
    PrintJobScript stuck;
    stuck.document = "Stuck";
    stuck.pauseDelayMs = kJobNeverPauses;
    // The names differ in case on purpose; both jobs must land in the same queue.
    const uint32_t first = AddPrintJob("laser", slow);
    const uint32_t second = AddPrintJob("Laser", stuck);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first);
    SetLastError(kSentinel);
    // A job for an unknown printer gives the id 0 and sets the last error, which is why 0 cannot
    // serve as the id of a real job.
    EXPECT_EQ(AddPrintJob("Inkjet", slow), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidPrinterName);

    SetLastError(kSentinel);
    // The call asks for one job, so the size covers the first and leaves out the second although
    // both are queued.
    EXPECT_FALSE(EnumJobs(printer, 0, 1, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // The fixed part, printer, machine, user, document and data type with their NULs.
    EXPECT_EQ(needed, kJobInfo1Size + 6 + 13 + 6 + 7 + 4);
    EXPECT_EQ(List().at(0).jobs, 2u);

    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlPause));
    // The advances add up: nothing at 0 and at 299 milliseconds, the bit at exactly 300. This pins
    // the limit, so a comparison that is off by one fails.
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
        // Positions count from 1, whereas the first job that EnumJobs is asked for counts from 0.
        EXPECT_EQ(jobs[0].position, 1u);
        EXPECT_EQ(jobs[0].status, step.firstStatus) << "after +" << step.advance;
        // The second job keeps printing at each step, so a pause of the printer must not be
        // applied to the queue as a whole.
        EXPECT_EQ(jobs[1].status, kJobStatusPrinting) << "after +" << step.advance;
    }
    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlResume));
    // Resuming takes the paused bit away at once; no delay applies in this direction.
    EXPECT_EQ(Jobs(printer).at(0).status, kJobStatusPrinting);

    // From the second job on, at most one.
    std::vector<JobInfo1> jobs;
    ASSERT_TRUE(EnumJobs(printer, 1, 1, 1, &jobs, 1000, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    EXPECT_EQ(jobs[0].jobId, second);

    // Purging removes the stuck job as well as the one that had paused.
    ASSERT_TRUE(SetPrinter(printer, 0, nullptr, kPrinterControlPurge));
    EXPECT_TRUE(Jobs(printer).empty());
    ClosePrinter(printer);
}

// Follows a job with page images from AddPrintJob through GetSpooledJobs and the files on disk to
// the purge that removes them.
TEST_F(SpoolerTest, APrintedJobKeepsItsDeviceModeAndItsPages) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    PrintJobScript printed;
    printed.document = "Laser";
    printed.paperSize = kPaperLetter;
    printed.printQuality = kPrintQualityMedium;
    // The texts only have to be distinct, since they are stored and read back without being drawn.
    // Their number sets totalPages to 2, although the script does not set it.
    printed.pagePngs = {"\x89PNG one", "\x89PNG two"};
    const uint32_t id = AddPrintJob("laser", printed);
    ASSERT_NE(id, 0u);
    // A second job without images or settings shows that nothing of the first one leaks into it.
    ASSERT_NE(AddPrintJob("Laser", PrintJobScript{}), 0u);

    const std::vector<SpooledJob> jobs = GetSpooledJobs("LASER");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].id, id);
    EXPECT_EQ(jobs[0].document, "Laser");
    EXPECT_EQ(jobs[0].totalPages, 2u);
    EXPECT_EQ(jobs[0].paperSize, kPaperLetter);
    EXPECT_EQ(jobs[0].printQuality, kPrintQualityMedium);
    // A page's file is named by the job's id and the page's number from 1, so the second page of
    // job 5 would be "5-2.png".
    const std::string folder = GetSystemDirectory() + "\\spool\\PRINTERS\\";
    EXPECT_EQ(jobs[0].pageFiles,
              (std::vector<std::string>{folder + std::to_string(id) + "-1.png",
                                        folder + std::to_string(id) + "-2.png"}));
    // Reading the second file back shows that the images are kept in order and that the paths
    // handed out can be opened.
    EXPECT_EQ(ReadFile(jobs[0].pageFiles[1]), "\x89PNG two");
    EXPECT_EQ(jobs[1].paperSize, 0);
    EXPECT_TRUE(jobs[1].pageFiles.empty());
    // The page count is also checked through EnumJobs, the call that programs use.
    EXPECT_EQ(Jobs(Open("Laser")).at(0).totalPages, 2u);

    // Purging the queue takes the pages with it.
    ASSERT_TRUE(SetPrinter(Open("Laser"), 0, nullptr, kPrinterControlPurge));
    EXPECT_TRUE(GetSpooledJobs("Laser").empty());
    EXPECT_FALSE(fs::exists(HostPath(folder + std::to_string(id) + "-1.png")));
    // An unknown printer gives an empty list here rather than a failure.
    EXPECT_TRUE(GetSpooledJobs("Other").empty());
}

// Guards the reading of a state file whose job line carries no paper size and no print quality.
// Both must come out as 0 and the remaining fields must still be found in their places.
TEST_F(SpoolerTest, AJobLineOfAnEarlierStateReadsWithoutDeviceMode) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    // Seeding the printer comes first, since the job needs it; the state file is then written by
    // hand over whatever is there.
    const fs::path state = Root() / "spooler" / "state";
    fs::create_directories(state.parent_path());
    {
        // The stream lives in its own block so that it is closed and its text written out before
        // GetSpooledJobs reads the file.
        std::ofstream out(state, std::ios::binary);
        out << "N\t8\nJ\t7\tLASER\t16\t1\t0\t0\tAdmin\tOld report\n";
    }
    const std::vector<SpooledJob> jobs = GetSpooledJobs("Laser");
    ASSERT_EQ(jobs.size(), 1u);
    // The id and the document are checked because they come from near both ends of the line:
    // fields that had slipped by one would spoil one of them.
    EXPECT_EQ(jobs[0].id, 7u);
    EXPECT_EQ(jobs[0].document, "Old report");
    EXPECT_EQ(jobs[0].paperSize, 0);
    EXPECT_EQ(jobs[0].printQuality, 0);
}

// ---- Ports, monitors, the transceive channel and drivers ----

class SpoolerPortTest : public SpoolerTest {
  protected:
    // Unlike List, this helper demands that the size call fails, which holds because the machine
    // has ports from the start. It cannot be used while the spooler is stopped.
    static std::vector<PortInfo2> Ports() {
        uint32_t needed = 0;
        uint32_t returned = 0;
        EXPECT_FALSE(EnumPorts("", 2, nullptr, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
        std::vector<PortInfo2> ports;
        EXPECT_TRUE(EnumPorts("", 2, &ports, needed, &needed, &returned));
        EXPECT_EQ(returned, ports.size());
        return ports;
    }

    static std::string Find(const std::string& name) {
        for (const PortInfo2& port : Ports()) {
            if (port.portName == name) {
                return port.monitorName + "|" + port.description;
            }
        }
        return "<none>";
    }

    // A channel to a monitor is opened through OpenPrinter with a special name. Since Open expects
    // success, tests of unknown monitors call OpenPrinter themselves.
    static PrinterHandle OpenXcv(const std::string& monitor,
                                 uint32_t access = kServerAccessAdminister) {
        return Open(",XcvMonitor " + monitor, access);
    }

    // The status of an XcvData call; kSentinel when the call itself failed.
    static uint32_t Xcv(PrinterHandle handle, const std::string& command, const std::string& data) {
        uint32_t needed = 0;
        // A call can fail as a whole or succeed and carry the monitor's own refusal in status.
        // Starting from kSentinel also exposes a call that succeeds without writing a status.
        uint32_t status = kSentinel;
        if (!XcvData(handle, command, reinterpret_cast<const uint8_t*>(data.data()),
                     static_cast<uint32_t>(data.size()), nullptr, 0, &needed, &status)) {
            return kSentinel;
        }
        return status;
    }

    // Puts a zero byte after each character and two at the end, which is right for ASCII text
    // alone. "A:" becomes six bytes: two for each character and two for the terminator.
    static std::string Utf16(const std::string& text) {
        std::string bytes;
        for (char c : text) {
            bytes += c;
            bytes += '\0';
        }
        return bytes + std::string(2, '\0');
    }

    static void PutText(std::string& record, size_t offset, const std::string& text) {
        // As many bytes are replaced as are written, so the record keeps its length. The text and
        // its terminator must fit between the offset and the next field.
        const std::string bytes = Utf16(text);
        record.replace(offset, bytes.size(), bytes);
    }
    // Writes the lowest byte first, as the record expects: 964 is 0x3C4 and becomes C4 03 00 00.
    static void PutDword(std::string& record, size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            record[offset + i] = static_cast<char>(value >> (8 * i));
        }
    }

    // Builds the record that adds a TCP port: the port's name at the start, then the version, the
    // record's own length at 136, and the host at 144. The version is a parameter so that a test
    // can spoil that one field.
    static std::string TcpRecord(const std::string& port, uint32_t version = 1) {
        std::string record(964, '\0');
        PutText(record, 0, port);
        PutDword(record, 128, version);
        PutDword(record, 132, 1);
        PutDword(record, 136, 964);
        PutText(record, 144, "10.0.0.7");
        PutDword(record, 952, 9100);
        return record;
    }
};

// Checks what a machine offers before a test has added anything; later tests lean on LPT1: and
// FILE: being there.
TEST_F(SpoolerPortTest, DefaultMonitorsAndPortsAreListed) {
    EXPECT_EQ(Find("LPT1:"), "Local Port|Local Port");
    EXPECT_EQ(Find("FILE:"), "Local Port|Local Port");
    uint32_t needed = 0;
    uint32_t returned = 0;
    EXPECT_FALSE(EnumMonitors("", 2, nullptr, 0, &needed, &returned));
    std::vector<MonitorInfo2> monitors;
    ASSERT_TRUE(EnumMonitors("", 2, &monitors, needed, &needed, &returned));
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].name, "Local Port");
    // The second monitor is recognised by its DLL, and its environment must be the one of this
    // 64-bit machine.
    EXPECT_EQ(monitors[1].dllName, "tcpmon.dll");
    EXPECT_EQ(monitors[1].environment, "Windows x64");
}

// Runs the channel's commands against two monitors, first with full access and then with handles
// that lack it or are no channel at all.
TEST_F(SpoolerPortTest, TransceiveAddAndDeletePort) {
    const PrinterHandle local = OpenXcv("local port");
    const PrinterHandle tcp = OpenXcv("Standard TCP/IP Port");
    struct Case {
        PrinterHandle handle;
        const char* command;
        std::string data;
        uint32_t status;
    };
    // The order matters: the second add fails because the first one made the port, and the last
    // delete succeeds because it still exists. Port names are shared by the monitors, so adding
    // LPT1: as a TCP port is a duplicate, yet the local channel does not find the TCP port when
    // asked to delete it.
    const Case cases[] = {
        {local, "AddPort", Utf16("C:\\out.prn"), kErrorSuccess},
        {local, "AddPort", Utf16("c:\\OUT.prn"), kErrorAlreadyExists},
        {local, "AddPort", Utf16(""), kErrorInvalidParameter},
        {tcp, "AddPort", TcpRecord("IP_10.0.0.7"), kErrorSuccess},
        {tcp, "AddPort", TcpRecord("IP_10.0.0.8", 2), kErrorInvalidParameter},
        {tcp, "AddPort", TcpRecord("IP_10.0.0.8").substr(0, 900), kErrorInvalidParameter},
        {tcp, "AddPort", TcpRecord("LPT1:"), kErrorAlreadyExists},
        {tcp, "Frobnicate", "", kErrorNotSupported},
        {tcp, "DeletePort", Utf16("LPT1:") + std::string(224, '\0'), kErrorInvalidParameter},
        {local, "DeletePort", Utf16("IP_10.0.0.7"), kErrorUnknownPort},
        {local, "DeletePort", Utf16("NOPE:"), kErrorUnknownPort},
        {local, "DeletePort", Utf16("C:\\out.prn"), kErrorSuccess},
    };
    for (const Case& c : cases) {
        // The expected values are statuses, not last errors: even the refused commands are calls
        // that went through.
        EXPECT_EQ(Xcv(c.handle, c.command, c.data), c.status) << c.command;
    }
    EXPECT_EQ(Find("C:\\out.prn"), "<none>");
    // The failed delete through the local channel must have left the TCP port in place.
    EXPECT_EQ(Find("IP_10.0.0.7"), "TCPMON.DLL|Standard TCP/IP Port");
    // Refused commands are recorded too, so the count equals the number of cases. It is read
    // before the calls below add more.
    ASSERT_EQ(XcvCalls().size(), std::size(cases));
    // Index 3 is the first TCP add. Its input must be recorded byte for byte, zero bytes included.
    EXPECT_EQ(XcvCalls()[3].input, TcpRecord("IP_10.0.0.7"));
    EXPECT_EQ(XcvCalls()[3].monitor, "Standard TCP/IP Port");

    const PrinterHandle user = OpenXcv("Local Port", kPrinterAccessUse);
    // A handle with too little access opens and calls without trouble; the refusal arrives as the
    // status.
    EXPECT_EQ(Xcv(user, "AddPort", Utf16("X:")), kErrorAccessDenied);
    // The empty name opens the server itself, which is no channel, so here the call fails as a
    // whole and the reason is in the last error.
    EXPECT_EQ(Xcv(Open("", kPrinterAccessUse), "AddPort", Utf16("X:")), kSentinel);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    PrinterHandle handle = kNullPrinterHandle;
    EXPECT_FALSE(OpenPrinter(",XcvMonitor Nope", &handle, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidPrinterName);
}

// Sets the two ways of forcing a failure side by side: a scripted status comes back from a call
// that works, an injected fault makes the call itself fail.
TEST_F(SpoolerPortTest, ScriptedStatusAndFaults) {
    const PrinterHandle local = OpenXcv("Local Port");
    ScriptXcvStatus("LOCAL PORT", "AddPort", 1783);
    EXPECT_EQ(Xcv(local, "AddPort", Utf16("A:")), 1783u);
    // A scripted status takes the place of the work, so no port may appear.
    EXPECT_EQ(Find("A:"), "<none>");
    InjectSpoolerFault("XcvData", "Local Port", 1722, 1);
    EXPECT_EQ(Xcv(local, "AddPort", Utf16("A:")), kSentinel);
    EXPECT_EQ(GetLastError(), 1722u);
    // The script and the fault were each used up by one call, so the third attempt is carried out
    // and adds the port.
    EXPECT_EQ(Xcv(local, "AddPort", Utf16("A:")), kErrorSuccess);

    // An injected 122 on an enumeration still reports the size needed.
    InjectSpoolerFault("EnumPorts", "", kErrorInsufficientBuffer, 1);
    uint32_t needed = 0;
    uint32_t returned = kSentinel;
    std::vector<PortInfo2> ports;
    // The buffer has ample room, so the shortage comes from the fault alone. The size is still
    // worked out and nothing is returned, just as for a buffer that is really too small.
    EXPECT_FALSE(EnumPorts("", 2, &ports, 100000, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    EXPECT_GT(needed, 0u);
    EXPECT_EQ(returned, 0u);

    ASSERT_TRUE(SetServiceState("Spooler", kServiceStopped));
    // With the service stopped the size call gives a different error, which lets a caller tell a
    // stopped spooler from a short buffer.
    EXPECT_FALSE(EnumPorts("", 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);
    EXPECT_FALSE(EnumMonitors("", 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);
}

// Covers adding and deleting monitors and the rule that a monitor stays while a printer uses one
// of its ports.
TEST_F(SpoolerPortTest, MonitorsAreAddedAndDeleted) {
    struct Case {
        const char* call;
        const char* name;
        const char* environment;
        uint32_t error;
    };
    PrinterInfo2 pooled = Printer("Pooled");
    // The list has a space after its comma, so the second port is found only if the names are
    // separated and trimmed.
    pooled.portName = "LPT3:, Busy:";
    ASSERT_EQ(SeedPrinter(pooled), kErrorSuccess);
    // The cases build on each other: "Other" fails for an unknown environment, is added, survives
    // a delete for the wrong environment and goes with the right one. Names match in any case.
    // "Windows NT x86" is refused because this machine is a 64-bit one.
    const Case cases[] = {
        {"add", "Vendor Monitor", "", kErrorSuccess},
        {"add", "vendor monitor", "", kErrorPrintMonitorAlreadyInstalled},
        {"add", "Other", "Windows 4.0", kErrorInvalidEnvironment},
        {"add", "Other", "Windows x64", kErrorSuccess},
        {"delete", "Nothing", "Windows x64", kErrorUnknownPrintMonitor},
        {"delete", "Other", "Windows NT x86", kErrorInvalidEnvironment},
        {"delete", "OTHER", "Windows x64", kErrorSuccess},
        {"delete", "Local Port", "", kErrorPrintMonitorInUse},
    };
    for (const Case& c : cases) {
        const bool ok = std::string(c.call) == "add"
                            ? AddMonitor("", 2, {c.name, c.environment, "vendmon.dll"})
                            : DeleteMonitor("", c.environment, c.name);
        // GetLastError is read only after a failure, since a successful call need not reset it.
        EXPECT_EQ(ok ? kErrorSuccess : GetLastError(), c.error) << c.call << " " << c.name;
    }
    // A port that only a pooled printer's list names keeps its monitor.
    ScriptAddPortAnswer("Vendor Monitor", "Busy:");
    // The name of the new port comes from the answer scripted just before, so the port becomes
    // "Busy:", the second entry in the printer's list.
    ASSERT_TRUE(AddPort("", 0, "Vendor Monitor")) << GetLastError();
    EXPECT_EQ(Find("Busy:"), "Vendor Monitor|Vendor Monitor");
    EXPECT_FALSE(DeleteMonitor("", "", "Vendor Monitor"));
    EXPECT_EQ(GetLastError(), kErrorPrintMonitorInUse);
    pooled.portName = "LPT3:";
    // Seeding under the same name replaces the printer's record, which takes "Busy:" out of use
    // and frees the monitor.
    ASSERT_EQ(SeedPrinter(pooled), kErrorSuccess);
    EXPECT_TRUE(DeleteMonitor("", "", "Vendor Monitor"));
    // Deleting the monitor takes its ports with it.
    EXPECT_EQ(Find("Busy:"), "<none>");
    // Refused calls leave no trace in this record. The delete was asked for as "OTHER" but is
    // recorded as "Other", the name under which the monitor was added.
    EXPECT_EQ(SpoolerCalls(),
              (std::vector<std::string>{"AddMonitor Vendor Monitor", "AddMonitor Other",
                                        "DeleteMonitor Other", "AddPort Vendor Monitor",
                                        "DeleteMonitor Vendor Monitor"}));
}

// The answers stand in for what a user would choose. They are taken in the order in which they
// were scripted, one for each call.
TEST_F(SpoolerPortTest, AddPortTakesTheScriptedAnswer) {
    ScriptAddPortAnswer("Local Port", "", kErrorAccessDenied);
    ScriptAddPortAnswer("Local Port", "NUL:");
    // The first answer carries an error and no port, so the call fails with that error.
    EXPECT_FALSE(AddPort("", 0, "Local Port"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_TRUE(AddPort("", 0, "Local Port"));
    EXPECT_EQ(Find("NUL:"), "Local Port|Local Port");
    // With no answer left the call ends as if the user had cancelled.
    EXPECT_FALSE(AddPort("", 0, "Local Port"));
    EXPECT_EQ(GetLastError(), kErrorCancelled);
    EXPECT_FALSE(AddPort("", 0, "No Monitor"));
    // An unknown monitor is reported as such and not as a cancelled choice, although no answer is
    // queued here either.
    EXPECT_EQ(GetLastError(), kErrorUnknownPrintMonitor);
    // The port was added as "NUL:" and is deleted in small letters; the second delete shows that
    // it is really gone.
    EXPECT_TRUE(DeletePort("", 0, "nul:"));
    EXPECT_FALSE(DeletePort("", 0, "NUL:"));
    EXPECT_EQ(GetLastError(), kErrorUnknownPort);
}

// A driver that is already installed is added again to give it a monitor, and the result is then
// read at several levels.
TEST_F(SpoolerPortTest, DriversAreReAddedWithAMonitor) {
    DriverInfo6 driver;
    driver.name = "Vendor Laser";
    driver.driverPath = "vlaser.dll";
    driver.dependentFiles = {"a.dll", "b.ini"};
    driver.driverVersion = 0x0005000100020003;
    driver.provider = "Vendor";
    // Seeding puts empty files named vlaser.dll, a.dll and b.ini in the driver's version folder.
    // The later add succeeds although the test stages no files itself.
    ASSERT_EQ(SeedPrinterDriver(driver), kErrorSuccess);

    driver.monitorName = "Vendor Monitor";
    // The monitor has to be installed before a driver may name it, so the same call fails here and
    // succeeds after AddMonitor.
    EXPECT_FALSE(AddPrinterDriverEx("", 6, driver, 1));
    EXPECT_EQ(GetLastError(), kErrorUnknownPrintMonitor);
    ASSERT_TRUE(AddMonitor("", 2, {"Vendor Monitor", "", "vendmon.dll"}));
    ASSERT_TRUE(AddPrinterDriverEx("", 6, driver, 1)) << GetLastError();

    uint32_t needed = 0;
    uint32_t returned = 0;
    // The size is asked for with an empty environment and the data with the machine's own by name.
    // Both mean the same, so the size fits.
    EXPECT_FALSE(EnumPrinterDrivers("", "", 6, nullptr, 0, &needed, &returned));
    std::vector<DriverInfo6> drivers;
    ASSERT_TRUE(EnumPrinterDrivers("", "Windows x64", 6, &drivers, needed, &needed, &returned));
    // One driver, not two: adding it again replaced the seeded record.
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].monitorName, "Vendor Monitor");
    // The files were given by plain name and come back as full paths in the folder of the
    // environment and version.
    EXPECT_EQ(drivers[0].dependentFiles,
              (std::vector<std::string>{"C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3\\a.dll",
                                        "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3\\b.ini"}));
    // The two halves of the number differ, so halves that were swapped or cut off would show.
    EXPECT_EQ(drivers[0].driverVersion, 0x0005000100020003u);
    EXPECT_EQ(drivers[0].environment, "Windows x64");
    ASSERT_TRUE(EnumPrinterDrivers("", "", 3, &drivers, 100000, &needed, &returned));
    // Level 3 has no provider, so the field must come back empty although the stored driver has
    // one. The vector is reused, which also shows that old contents do not survive.
    EXPECT_EQ(drivers[0].provider, "");
    // Level 1 is the name alone: 8 bytes and "Vendor Laser" with its NUL.
    EXPECT_FALSE(EnumPrinterDrivers("", "", 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    EXPECT_EQ(needed, 8u + 13u);
    ASSERT_TRUE(EnumPrinterDrivers("", "", 1, &drivers, needed, &needed, &returned));
    EXPECT_EQ(drivers[0].name, "Vendor Laser");
    // Fields beyond the level asked for stay empty instead of being filled as a bonus.
    EXPECT_EQ(drivers[0].driverPath, "");
    EXPECT_EQ(drivers[0].monitorName, "");
    // A known environment without drivers succeeds with none; an unknown one is an error.
    ASSERT_TRUE(EnumPrinterDrivers("", "Windows 4.0", 3, &drivers, 100000, &needed, &returned));
    EXPECT_EQ(returned, 0u);
    EXPECT_FALSE(EnumPrinterDrivers("", "Windows 3.1", 3, &drivers, 100000, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInvalidEnvironment);
}

// Adds helpers for drivers that are installed from real files: they are staged in the driver
// folder first, and AddPrinterDriver copies them from there.
class SpoolerDriverTest : public SpoolerPortTest {
  protected:
    static constexpr char kSystem[] = "C:\\WINDOWS\\system32\\spool\\drivers\\";

    // A driver of the environment whose five files are staged in its printer-driver folder,
    // except the one named in missing.
    static DriverInfo6 Staged(const std::string& environment, uint32_t version,
                              const std::string& missing = "") {
        // The file fields hold plain names, which makes the spooler look for them in the staging
        // folder. The monitor is one that the machine already has.
        DriverInfo6 driver;
        driver.name = "Vendor Laser";
        driver.environment = environment;
        driver.version = version;
        driver.driverPath = "vlaser.dll";
        driver.dataFile = "vlaser.ppd";
        driver.configFile = "vlaserui.dll";
        driver.helpFile = "vlaser.hlp";
        driver.dependentFiles = {"vlaser.ini"};
        driver.monitorName = "Local Port";
        std::string folder;
        EXPECT_TRUE(GetPrinterDriverDirectory("", environment, 1, &folder)) << GetLastError();
        for (const char* file :
             {"vlaser.dll", "vlaser.ppd", "vlaserui.dll", "vlaser.hlp", "vlaser.ini"}) {
            if (file != missing) {
                // The content names the file, so a test can tell which staged file a copy came
                // from. The file left out is still listed in the record, which is what makes the
                // later add fail.
                EXPECT_TRUE(WriteFile(folder + "\\" + file, std::string("new ") + file));
            }
        }
        return driver;
    }

    static std::vector<DriverInfo6> Drivers(const std::string& environment, uint32_t level) {
        uint32_t needed = 0;
        uint32_t returned = 0;
        // A single call with a buffer of one mebibyte is enough here. It also serves an empty
        // list, for which a size call would succeed instead of failing.
        std::vector<DriverInfo6> drivers;
        EXPECT_TRUE(
            EnumPrinterDrivers("", environment, level, &drivers, 1 << 20, &needed, &returned))
            << GetLastError();
        return drivers;
    }
};

// Installs the same driver for three environments on one machine. The records and files of each
// must stay apart, since the names are equal.
TEST_F(SpoolerDriverTest, AddedDriversGetTheirFilesInTheVersionFolderOfTheirEnvironment) {
    // The second environment is spelled in mixed case and must still lead to the usual folder. The
    // third has version 0, which shows that the version folder follows the driver and is not fixed
    // at 3.
    const struct {
        const char* environment;
        uint32_t version;
        const char* folder;
    } cases[] = {
        {"Windows x64", 3, "x64\\3\\"},
        {"windows nt X86", 3, "w32x86\\3\\"},
        {"Windows 4.0", 0, "win40\\0\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        ASSERT_TRUE(AddPrinterDriver("", 6, Staged(c.environment, c.version))) << GetLastError();
        const std::string folder = std::string(kSystem) + c.folder;
        // Files of two kinds are read back, the data file and a dependent one, because they stand
        // in different fields of the record.
        EXPECT_EQ(ReadFile(folder + "vlaser.ppd"), "new vlaser.ppd");
        EXPECT_EQ(ReadFile(folder + "vlaser.ini"), "new vlaser.ini");
        // Levels 3 and 6 must agree on the files, so the same expectations are applied to both.
        for (const uint32_t level : {3u, 6u}) {
            const std::vector<DriverInfo6> drivers = Drivers(c.environment, level);
            ASSERT_EQ(drivers.size(), 1u);
            EXPECT_EQ(drivers[0].version, c.version);
            EXPECT_EQ(drivers[0].driverPath, folder + "vlaser.dll");
            EXPECT_EQ(drivers[0].dataFile, folder + "vlaser.ppd");
            EXPECT_EQ(drivers[0].configFile, folder + "vlaserui.dll");
            EXPECT_EQ(drivers[0].helpFile, folder + "vlaser.hlp");
            EXPECT_EQ(drivers[0].dependentFiles, std::vector<std::string>{folder + "vlaser.ini"});
            EXPECT_EQ(drivers[0].monitorName, "Local Port");
        }
    }
    // An empty environment means the machine's own, so one of the three drivers is listed.
    EXPECT_EQ(Drivers("", 6).size(), 1u);
    EXPECT_EQ(SpoolerCalls(), std::vector<std::string>(3, "AddPrinterDriver Vendor Laser"));
}

// On this system the driver folder is the system folder itself, without subfolders for environment
// or version.
TEST_F(SpoolerDriverTest, Windows9xKeepsItsDriversInTheSystemFolder) {
    // The system has to be switched before the first spooler call, because the folders and the
    // rules depend on it.
    UseWindows(machinetest::kWin98);
    std::string folder;
    ASSERT_TRUE(GetPrinterDriverDirectory("", "Windows 4.0", 1, &folder));
    EXPECT_EQ(folder, "C:\\WINDOWS\\SYSTEM");
    ASSERT_TRUE(AddPrinterDriver("", 3, Staged("Windows 4.0", 0))) << GetLastError();
    const std::vector<DriverInfo6> drivers = Drivers("Windows 4.0", 3);
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].driverPath, "C:\\WINDOWS\\SYSTEM\\vlaser.dll");
}

// Four of the five files are there and one is not. The add must leave nothing behind, neither a
// record nor the files that could have been copied.
TEST_F(SpoolerDriverTest, AMissingStagedFileKeepsNothing) {
    const DriverInfo6 driver = Staged("Windows x64", 3, "vlaser.ini");
    EXPECT_FALSE(AddPrinterDriverEx("", 6, driver, 0));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_TRUE(Drivers("", 6).empty());
    // The driver's main file was staged and could have been copied, so its absence from the
    // version folder shows that the failure came before the copy or was undone.
    EXPECT_EQ(GetFileAttributes(std::string(kSystem) + "x64\\3\\vlaser.dll"),
              kInvalidFileAttributes);
    // Level 3 carries the dependent files as well.
    EXPECT_FALSE(AddPrinterDriver("", 3, driver));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// Compares how an add treats a staged file that is older than the installed one, with different
// flags.
TEST_F(SpoolerDriverTest, ReAddingAnInstalledDriverHonoursTheStrictFlags) {
    ASSERT_TRUE(AddPrinterDriverEx("", 6, Staged("Windows x64", 3), kApdCopyNewFiles));
    // Re-added from its own record: the files are already in place.
    DriverInfo6 installed = Drivers("", 6)[0];
    // Clearing the monitor gives the second add a visible effect: the stored record must change
    // from "Local Port" to an empty name.
    installed.monitorName.clear();
    ASSERT_TRUE(AddPrinterDriverEx("", 6, installed, kApdStrictUpgrade)) << GetLastError();
    EXPECT_EQ(Drivers("", 6)[0].monitorName, "");

    // An older file staged again: a strict upgrade refuses it, a plain add copies it.
    const std::string staged = std::string(kSystem) + "x64\\vlaser.dll";
    // The content is replaced before the time is set, since writing the file would give it a new
    // time.
    ASSERT_TRUE(WriteFile(staged, "old"));
    const uint64_t old = 100;
    // Just the last of the three times is given. It lies far before that of the installed copy,
    // which is what makes the staged file the older one.
    ASSERT_TRUE(SetFileTimes(staged, nullptr, nullptr, &old));
    DriverInfo6 driver = installed;
    // The installed record holds the full path of the copy in use. The plain name points back to
    // the staged file.
    driver.driverPath = "vlaser.dll";
    EXPECT_FALSE(AddPrinterDriverEx("", 6, driver, kApdStrictUpgrade));
    EXPECT_EQ(GetLastError(), kErrorPrinterDriverAlreadyInstalled);
    ASSERT_TRUE(AddPrinterDriver("", 6, driver));
    // The plain add succeeds but leaves the newer installed file in place.
    EXPECT_EQ(ReadFile(std::string(kSystem) + "x64\\3\\vlaser.dll"), "new vlaser.dll");
    ASSERT_TRUE(AddPrinterDriverEx("", 6, driver, kApdStrictDowngrade));
    // The strict downgrade is what finally puts the older file over the newer one.
    EXPECT_EQ(ReadFile(std::string(kSystem) + "x64\\3\\vlaser.dll"), "old");
}

// Collects refusals of the driver calls: a bad level, a bad environment, an injected fault and a
// stopped service.
TEST_F(SpoolerDriverTest, DriverCallsFailAsTheSpoolerDoes) {
    const DriverInfo6 driver = Staged("Windows x64", 3);
    std::string folder;
    EXPECT_FALSE(AddPrinterDriver("", 2, driver));
    EXPECT_EQ(GetLastError(), kErrorInvalidLevel);
    EXPECT_FALSE(GetPrinterDriverDirectory("", "", 2, &folder));
    EXPECT_EQ(GetLastError(), kErrorInvalidLevel);
    EXPECT_FALSE(GetPrinterDriverDirectory("", "Windows 3.1", 1, &folder));
    EXPECT_EQ(GetLastError(), kErrorInvalidEnvironment);
    DriverInfo6 foreign = driver;
    // The files are staged and the level is right, so the environment is the one thing wrong with
    // this copy of the record.
    foreign.environment = "Windows IA64";
    EXPECT_FALSE(AddPrinterDriverEx("", 6, foreign, 0));
    EXPECT_EQ(GetLastError(), kErrorInvalidEnvironment);

    // For driver calls the fault is matched against the driver's name, in any case, in the place
    // where printer calls have the printer.
    InjectSpoolerFault("AddPrinterDriver", "vendor laser", kErrorAccessDenied, 1);
    EXPECT_FALSE(AddPrinterDriver("", 6, driver));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    InjectSpoolerFault("GetPrinterDriverDirectory", "", kErrorNotEnoughMemory, 1);
    EXPECT_FALSE(GetPrinterDriverDirectory("", "", 1, &folder));
    EXPECT_EQ(GetLastError(), kErrorNotEnoughMemory);
    // None of the refused adds may have stored a driver. This is asked before the service is
    // stopped, because the enumeration needs it running.
    EXPECT_TRUE(Drivers("", 6).empty());

    ASSERT_TRUE(SetServiceState("Spooler", kServiceStopped));
    EXPECT_FALSE(AddPrinterDriver("", 6, driver));
    EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);
    EXPECT_FALSE(GetPrinterDriverDirectory("", "", 1, &folder));
    EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);
}

// Lists local printers together with a connection, then changes a printer by handing back a whole
// record.
TEST_F(SpoolerPortTest, SetPrinterLevelTwoAndConnections) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    // The server is given without backslashes; the record that comes back has them in both the
    // printer's full name and the server's name.
    ASSERT_EQ(SeedPrinterConnection("FARAWAY", "Shared", "Vendor Laser"), kErrorSuccess);
    uint32_t needed = 0;
    uint32_t returned = 0;
    std::vector<PrinterInfo2> printers;
    ASSERT_TRUE(EnumPrinters(kPrinterEnumLocal | kPrinterEnumConnections, "", 2, &printers, 100000,
                             &needed, &returned));
    ASSERT_EQ(printers.size(), 2u);
    // The connection follows the local printer, and index 0 is used below as the local one.
    EXPECT_EQ(printers[1].printerName, "\\\\FARAWAY\\Shared");
    EXPECT_EQ(printers[1].serverName, "\\\\FARAWAY");
    EXPECT_EQ(printers[1].driverName, "Vendor Laser");

    const PrinterHandle laser = Open("Laser");
    // Changing a copy of the current record keeps the other fields as they are, since level 2
    // passes them all.
    PrinterInfo2 info = printers[0];
    info.attributes |= kPrinterAttributeEnableBidi;
    EXPECT_TRUE(SetPrinter(laser, 2, &info, 0));
    EXPECT_EQ(List()[0].attributes & kPrinterAttributeEnableBidi, kPrinterAttributeEnableBidi);
    EXPECT_FALSE(SetPrinter(laser, 2, nullptr, 0));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    const PrinterHandle user = Open("Laser", kPrinterAccessUse);
    // The record is valid and was accepted from the other handle, so access is the reason for this
    // refusal.
    EXPECT_FALSE(SetPrinter(user, 2, &info, 0));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

// Takes a printer through its whole life with the calls that programs use, where SeedPrinter would
// skip the checks.
TEST_F(SpoolerPortTest, PrintersAreAddedMovedAndDeleted) {
    DriverInfo6 driver;
    driver.name = "Vendor Laser";
    driver.driverPath = "vlaser.dll";
    // AddPrinter accepts only an installed driver, so the driver is put in place first.
    ASSERT_EQ(SeedPrinterDriver(driver), kErrorSuccess);
    PrinterInfo2 info;
    info.printerName = "Office";
    info.shareName = "office";
    info.portName = "LPT1:";
    // Driver and processor are named in other cases than usual; both must be found all the same.
    info.driverName = "vendor laser";
    info.printProcessor = "winprint";
    info.datatype = "RAW";
    info.attributes = kPrinterAttributeShared | kPrinterAttributeEnableBidi;
    PrinterHandle handle = kNullPrinterHandle;
    ASSERT_TRUE(AddPrinter("", 2, info, &handle)) << GetLastError();
    ASSERT_EQ(List().size(), 1u);
    // The local attribute was not asked for; AddPrinter adds it.
    EXPECT_EQ(List()[0].attributes,
              kPrinterAttributeShared | kPrinterAttributeEnableBidi | kPrinterAttributeLocal);
    EXPECT_EQ(List()[0].printProcessor, "winprint");

    struct Case {
        const char* name;
        const char* port;
        const char* driver;
        const char* share;
        uint32_t error;
    };
    // The rows start from the record that worked and change what is to be refused. The new share
    // name in most rows keeps the share from being the reason. One unknown port in a list is
    // enough, and "OFFICE" collides with the share "office".
    const Case cases[] = {
        {"OFFICE", "LPT1:", "Vendor Laser", "other", kErrorPrinterAlreadyExists},
        {"Second", "LPT9:", "Vendor Laser", "other", kErrorUnknownPort},
        {"Second", "LPT1:,NUL9:", "Vendor Laser", "other", kErrorUnknownPort},
        {"Second", "LPT1:", "Other Driver", "other", kErrorUnknownPrinterDriver},
        {"Second", "LPT1:", "Vendor Laser", "OFFICE", kErrorDuplicateShare},
        {"", "LPT1:", "Vendor Laser", "other", kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.port);
        PrinterInfo2 bad = info;
        bad.printerName = c.name;
        bad.portName = c.port;
        bad.driverName = c.driver;
        bad.shareName = c.share;
        PrinterHandle unused = kNullPrinterHandle;
        EXPECT_FALSE(AddPrinter("", 2, bad, &unused));
        EXPECT_EQ(GetLastError(), c.error);
    }

    // Moved to another port, then refused deletion while a job is queued.
    PrinterInfo2 moved = List()[0];
    // The record comes from the enumeration, so it carries the attributes AddPrinter added as well
    // as the new port.
    moved.portName = "FILE:";
    ASSERT_TRUE(SetPrinter(handle, 2, &moved, 0));
    EXPECT_EQ(List()[0].portName, "FILE:");
    PrintJobScript job;
    job.document = "report";
    ASSERT_NE(AddPrintJob("Office", job), 0u);
    EXPECT_FALSE(DeletePrinter(handle));
    // A queued job blocks the deletion, so the queue has to be purged first.
    EXPECT_EQ(GetLastError(), kErrorPrinterHasJobsQueued);
    ASSERT_TRUE(SetPrinter(handle, 0, nullptr, kPrinterControlPurge));
    // This comes after the purge: the jobs no longer stand in the way, which leaves access as the
    // reason for the refusal.
    const PrinterHandle user = Open("Office", kPrinterAccessUse);
    EXPECT_FALSE(DeletePrinter(user));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_TRUE(DeletePrinter(handle));
    EXPECT_TRUE(List().empty());
    // The handle outlives the printer and must still be closed by its owner.
    EXPECT_TRUE(ClosePrinter(handle));
}

// A connection is found by server and printer together. The names that fail lack the server, lack
// the printer or name one that is not connected.
TEST_F(SpoolerPortTest, ConnectionsAreDeletedByTheirFullName) {
    ASSERT_EQ(SeedPrinterConnection("FARAWAY", "Shared", "Vendor Laser"), kErrorSuccess);
    for (const char* name : {"Shared", "\\\\FARAWAY\\", "\\\\FARAWAY\\Other"}) {
        EXPECT_FALSE(DeletePrinterConnection(name));
        EXPECT_EQ(GetLastError(), kErrorInvalidPrinterName);
    }
    EXPECT_TRUE(DeletePrinterConnection("\\\\FARAWAY\\Shared"));
    uint32_t needed = 0;
    // The count starts at 5, so the 0 expected below must have been written by the call.
    uint32_t returned = 5;
    std::vector<PrinterInfo2> printers;
    EXPECT_TRUE(
        EnumPrinters(kPrinterEnumConnections, "", 2, &printers, 100000, &needed, &returned));
    EXPECT_EQ(returned, 0u);
}

// ---- The default printer and printer connections ----

std::string DefaultPrinter() {
    char name[64] = "sentinel";
    uint32_t size = sizeof name;
    return GetDefaultPrinter(name, &size) ? std::string(name)
                                          : "<none " + std::to_string(GetLastError()) + ">";
}

// Follows the default printer from unset through a local printer and a connection, and checks the
// stored value as well as the call that reads it.
TEST_F(SpoolerPortTest, DefaultPrinterIsTheUsersDeviceValue) {
    // GetDefaultPrinter without a default printer fails with ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(DefaultPrinter(), "<none 2>");
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    // Seeding a printer and a connection makes neither of them the default; that takes a call.
    ASSERT_EQ(SeedPrinterConnection("FARAWAY", "Shared", "Vendor Laser"), kErrorSuccess);
    // SetDefaultPrinter of an unknown printer fails with ERROR_INVALID_PRINTER_NAME.
    EXPECT_FALSE(SetDefaultPrinter("Other"));
    EXPECT_EQ(GetLastError(), kErrorInvalidPrinterName);
    ASSERT_TRUE(SetDefaultPrinter("laser"));
    ConfigKey windows;
    ASSERT_EQ(
        windows.OpenPath(kHKeyCurrentUser,
                         "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", kKeyRead),
        kErrorSuccess);
    // The value holds the printer, a fixed middle part and the port. The name appears as the
    // printer was seeded, not as it was passed to the call.
    EXPECT_EQ(windows.ReadText("Device"), "Laser,winspool,LPT1:");
    EXPECT_EQ(DefaultPrinter(), "Laser");
    // A short buffer gives ERROR_INSUFFICIENT_BUFFER and the characters needed with the NUL.
    char shortBuffer[3] = "xy";
    uint32_t size = sizeof shortBuffer;
    EXPECT_FALSE(GetDefaultPrinter(shortBuffer, &size));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // "Laser" has five letters, so six characters are needed. The buffer holds three and must keep
    // its old text.
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(shortBuffer, "xy");
    EXPECT_FALSE(GetDefaultPrinter(shortBuffer, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);

    ASSERT_TRUE(SetDefaultPrinter("\\\\faraway\\shared"));
    // A connection has no local port, so the value carries a network port in that place, and the
    // names are spelled as seeded.
    EXPECT_EQ(windows.ReadText("Device"), "\\\\FARAWAY\\Shared,winspool,Ne00:");
    // An empty name keeps a default printer that exists.
    ASSERT_TRUE(SetDefaultPrinter(""));
    EXPECT_EQ(DefaultPrinter(), "\\\\FARAWAY\\Shared");
    // A deleted default printer is still named; an empty name then takes the first printer.
    ASSERT_TRUE(DeletePrinterConnection("\\\\FARAWAY\\Shared"));
    EXPECT_EQ(DefaultPrinter(), "\\\\FARAWAY\\Shared");
    // A null name acts like an empty one. Since the default no longer exists, the local printer
    // takes its place.
    ASSERT_TRUE(SetDefaultPrinter(nullptr));
    EXPECT_EQ(DefaultPrinter(), "Laser");

    // Both are functions of WINSPOOL.DRV that can be missing.
    WinspoolLibrary library;
    // The library hands out the very functions called above, so both ways of calling share one
    // behaviour.
    EXPECT_EQ(library.Get<GetDefaultPrinterFunction>("GetDefaultPrinterA"), &GetDefaultPrinter);
    EXPECT_EQ(library.Get<SetDefaultPrinterFunction>("SetDefaultPrinterA"), &SetDefaultPrinter);
    // Marking a function as missing takes effect although the library object already exists,
    // because the look-up is made at each request.
    SetMissingWinspoolFunction("SetDefaultPrinterA");
    EXPECT_EQ(library.Get<SetDefaultPrinterFunction>("SetDefaultPrinterA"), nullptr);
    EXPECT_EQ(GetLastError(), 127u);
}

// Deleting the default printer moves the default to the first printer left, and with none left
// the user has no default printer; NT 4.0 keeps the entry naming the deleted printer.
TEST_F(SpoolerPortTest, DeletingTheDefaultPrinterMovesTheDefault) {
    for (const char* name : {"Laser", "Inkjet"}) {
        ASSERT_EQ(SeedPrinter(Printer(name)), kErrorSuccess);
    }
    // Opens, deletes and closes in one expression. Each step runs only if the one before it
    // succeeded, and deletion needs a handle with full access.
    const auto remove = [](const char* name) {
        PrinterHandle handle = kNullPrinterHandle;
        PrinterDefaults defaults;
        defaults.desiredAccess = kPrinterAllAccess;
        return OpenPrinter(name, &handle, &defaults) && DeletePrinter(handle) &&
               ClosePrinter(handle);
    };
    ASSERT_TRUE(SetDefaultPrinter("Inkjet"));
    // Removing a printer that is not the default must leave the default alone.
    ASSERT_TRUE(remove("Laser"));
    EXPECT_EQ(DefaultPrinter(), "Inkjet");
    ASSERT_TRUE(remove("Inkjet"));
    // With the last printer gone there is nothing to move to, so the entry is removed and reading
    // it fails.
    EXPECT_EQ(DefaultPrinter(), "<none 2>");

    UseWindows(machinetest::kNT4);
    // The printers from the first half are gone, so this is the only one when the deletion is
    // tried under the other system.
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    ASSERT_TRUE(SetDefaultPrinter("Laser"));
    ASSERT_TRUE(remove("Laser"));
    EXPECT_EQ(DefaultPrinter(), "Laser");
}

// Two differences of this system in one test: handles carry no access rights, and the default
// printer is kept in a text file instead of the registry.
TEST_F(SpoolerPortTest, NineXPrintersHaveNoSecurityAndTheDefaultIsInWinIni) {
    UseWindows(machinetest::kWin98);
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    // Windows 9x: a handle opened without defaults may change the printer.
    const PrinterHandle laser = Open("Laser", 0);
    PrinterInfo2 info = List()[0];
    // There is no separate call here: the default is changed by writing this attribute back with
    // the rest of the record.
    info.attributes |= kPrinterAttributeDefault;
    // The handle was opened with an access of 0. Elsewhere a level 2 change through a handle
    // without administration is refused.
    ASSERT_TRUE(SetPrinter(laser, 2, &info, 0));
    // The default attribute makes it the default printer of WIN.INI.
    EXPECT_EQ(ReadFile("C:\\WINDOWS\\WIN.INI"),
              "[windows]\r\ndevice=Laser,Generic Driver,LPT1:\r\n");
    EXPECT_TRUE(ClosePrinter(laser));
}

// Sets up a second computer with a shared printer and connects to it by share name and by printer
// name.
TEST_F(SpoolerPortTest, ConnectionsAreMadeToPrintersOfOtherComputers) {
    // Another computer is a folder under the test root that bears its name. One without such a
    // folder counts as absent.
    fs::create_directories(Root() / "network" / "PrintSrv" / "drive_c");
    {
        // The key lives in its own block so that it is closed before the spooler reads the other
        // computer's registry.
        ConfigKey printer;
        ASSERT_EQ(printer.CreateMachinePath(
                      "PrintSrv", "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Laser",
                      kKeyAllAccess),
                  kErrorSuccess);
        ASSERT_EQ(printer.WriteText("Printer Driver", "Vendor Laser"), kErrorSuccess);
        // The share name differs from the printer's name, so the two ways of connecting can be
        // told apart.
        ASSERT_EQ(printer.WriteText("Share Name", "LaserShare"), kErrorSuccess);
    }
    // AddPrinterConnection of a name that is no "\\server\printer", of an absent computer or
    // of a printer the computer does not have fails with ERROR_INVALID_PRINTER_NAME.
    for (const char* name :
         {"Laser", "\\\\PrintSrv\\", "\\\\Absent\\Laser", "\\\\PrintSrv\\Other"}) {
        EXPECT_FALSE(AddPrinterConnection(name)) << name;
        EXPECT_EQ(GetLastError(), kErrorInvalidPrinterName) << name;
    }
    ASSERT_TRUE(AddPrinterConnection("\\\\PrintSrv\\lasershare"));
    // This names the printer that is already connected by its share, so it succeeds without making
    // a second connection.
    ASSERT_TRUE(AddPrinterConnection("\\\\PrintSrv\\LASER"));
    uint32_t needed = 0;
    uint32_t returned = 0;
    std::vector<PrinterInfo2> printers;
    ASSERT_TRUE(
        EnumPrinters(kPrinterEnumConnections, "", 2, &printers, 100000, &needed, &returned));
    ASSERT_EQ(printers.size(), 1u);
    // The connection bears the printer's own name, whichever name was used to make it.
    EXPECT_EQ(printers[0].printerName, "\\\\PrintSrv\\Laser");
    EXPECT_EQ(printers[0].driverName, "Vendor Laser");
    EXPECT_TRUE(DeletePrinterConnection("\\\\PrintSrv\\Laser"));
}

// A driver stays while a printer uses it and can be deleted once that printer is gone.
TEST_F(SpoolerPortTest, DriversAreDeletedWhenNoPrinterUsesThem) {
    DriverInfo6 driver;
    driver.name = "Vendor Laser";
    driver.driverPath = "vlaser.dll";
    ASSERT_EQ(SeedPrinterDriver(driver), kErrorSuccess);
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    PrinterInfo2 info = List()[0];
    // The printer is switched to the seeded driver in a different case, so the check for use must
    // ignore case to find it.
    info.driverName = "vendor LASER";
    const PrinterHandle laser = Open("Laser");
    ASSERT_TRUE(SetPrinter(laser, 2, &info, 0));

    EXPECT_FALSE(DeletePrinterDriver("", "", "Vendor Laser"));
    EXPECT_EQ(GetLastError(), kErrorPrinterDriverInUse);
    // This environment is known but has no such driver, which gives another error than an
    // environment that does not exist.
    EXPECT_FALSE(DeletePrinterDriver("", "Windows 4.0", "Vendor Laser"));
    EXPECT_EQ(GetLastError(), kErrorUnknownPrinterDriver);
    EXPECT_FALSE(DeletePrinterDriver("", "Windows 3.1", "Vendor Laser"));
    EXPECT_EQ(GetLastError(), kErrorInvalidEnvironment);
    ASSERT_TRUE(DeletePrinter(laser));
    // The fault gives the error of a driver in use although no printer is left, so a caller's
    // handling of it can be tested at will. It is used up by one call.
    InjectSpoolerFault("DeletePrinterDriver", "vendor laser", kErrorPrinterDriverInUse, 1);
    EXPECT_FALSE(DeletePrinterDriver("", "", "Vendor Laser"));
    EXPECT_EQ(GetLastError(), kErrorPrinterDriverInUse);
    EXPECT_TRUE(DeletePrinterDriver("", "Windows x64", "VENDOR LASER"));
    // The second delete fails, which shows that the first removed the record and did not merely
    // report success.
    EXPECT_FALSE(DeletePrinterDriver("", "", "Vendor Laser"));
    EXPECT_EQ(GetLastError(), kErrorUnknownPrinterDriver);
}

// Stores a value with a printer and reads it back, then publishes the printer and withdraws it.
TEST_F(SpoolerTest, PrinterDataAndPublishing) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    const PrinterHandle laser = Open("Laser");
    const uint32_t value = 7;
    // The data calls return their error directly instead of setting the last error, so the result
    // itself is compared.
    EXPECT_EQ(SetPrinterData(laser, "DrvCfg", 4, reinterpret_cast<const uint8_t*>(&value), 4),
              kErrorSuccess);
    uint32_t type = 0;
    uint32_t needed = 0;
    uint8_t small[2];
    // Two bytes are too few for the value of four: the call reports more data and the size needed.
    // Unlike the enumerations it does not use the error for a short buffer.
    EXPECT_EQ(GetPrinterData(laser, "DrvCfg", &type, small, sizeof small, &needed), kErrorMoreData);
    EXPECT_EQ(needed, 4u);
    uint32_t read = 0;
    EXPECT_EQ(GetPrinterData(laser, "DrvCfg", &type, reinterpret_cast<uint8_t*>(&read), 4, &needed),
              kErrorSuccess);
    EXPECT_EQ(read, 7u);
    EXPECT_EQ(type, 4u);
    // A missing value is reported as missing even without a buffer, so this is not mistaken for a
    // question about the size.
    EXPECT_EQ(GetPrinterData(laser, "Missing", &type, nullptr, 0, &needed), kErrorFileNotFound);
    const PrinterHandle user = Open("Laser", kPrinterAccessUse);
    // Reading works with either access, but writing needs administration.
    EXPECT_EQ(SetPrinterData(user, "DrvCfg", 4, reinterpret_cast<const uint8_t*>(&value), 4),
              kErrorAccessDenied);

    PrinterInfo7 publish;
    publish.action = kDsPrintUpdate;
    // The printer has not been published yet, so there is nothing to update.
    EXPECT_FALSE(SetPrinter(laser, 7, &publish, 0));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    publish.action = kDsPrintPublish;
    ASSERT_TRUE(SetPrinter(laser, 7, &publish, 0));
    // Publishing is visible as an attribute in the enumeration, and withdrawing must clear exactly
    // that attribute.
    EXPECT_NE(List()[0].attributes & kPrinterAttributePublished, 0u);
    publish.action = kDsPrintUnpublish;
    ASSERT_TRUE(SetPrinter(laser, 7, &publish, 0));
    EXPECT_EQ(List()[0].attributes & kPrinterAttributePublished, 0u);
}

// Reads one printer through its handle. Access for use is enough, since nothing is changed.
TEST_F(SpoolerPortTest, GetPrinterLevelTwo) {
    ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
    const PrinterHandle laser = Open("Laser", kPrinterAccessUse);
    // GetPrinter with a short buffer fails with ERROR_INSUFFICIENT_BUFFER and reports the size.
    uint32_t needed = 0xdeadbeef;
    EXPECT_FALSE(GetPrinter(laser, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // The size must exceed the fixed part because the texts follow it; the exact sum is checked in
    // the test of EnumPrinters.
    EXPECT_GT(needed, kPrinterInfo2Size);
    PrinterInfo2 info;
    ASSERT_TRUE(GetPrinter(laser, 2, &info, needed, &needed));
    EXPECT_EQ(info.printerName, "Laser");
    // The record must agree with what the enumeration gives, since both describe the same printer.
    EXPECT_EQ(info.attributes, List()[0].attributes);
    EXPECT_FALSE(GetPrinter(laser, 1, &info, needed, &needed));
    EXPECT_EQ(GetLastError(), kErrorInvalidLevel);
    InjectSpoolerFault("GetPrinter", "Laser", kErrorAccessDenied);
    EXPECT_FALSE(GetPrinter(laser, 2, &info, needed, &needed));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

// Adds helpers for print processors, which are listed by name and need a DLL in a folder of their
// own.
class SpoolerProcessorTest : public SpoolerTest {
  protected:
    static std::vector<std::string> Processors() {
        uint32_t needed = 0;
        uint32_t returned = 0;
        // The size call is expected to fail, because the spooler's own processor makes the list
        // non-empty, so its result is left unchecked and only the size is used.
        EnumPrintProcessors("", "", 1, nullptr, 0, &needed, &returned);
        std::vector<PrintProcessorInfo1> processors;
        EXPECT_TRUE(EnumPrintProcessors("", "", 1, &processors, needed, &needed, &returned))
            << GetLastError();
        std::vector<std::string> names;
        for (const PrintProcessorInfo1& processor : processors) {
            names.push_back(processor.name);
        }
        return names;
    }

    // The DLL of a processor in the machine's print-processor folder.
    static void PlaceDll(const std::string& name) {
        // The content is a mere marker: adding a processor asks for the file's presence, and a
        // later test reads the marker back to see that the file survived.
        ASSERT_TRUE(WriteFile(GetPrintProcessorDirectory() + "\\" + name, "MZ"));
    }
};

TEST_F(SpoolerProcessorTest, TheSpoolersOwnProcessorIsAlwaysListed) {
    // EnumPrintProcessors with no buffer fails with ERROR_INSUFFICIENT_BUFFER and reports the
    // size: the fixed part and "winprint" with its NUL.
    uint32_t needed = kSentinel;
    uint32_t returned = kSentinel;
    EXPECT_FALSE(EnumPrintProcessors("", "", 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // "winprint" has eight letters and a NUL, which gives 9 on top of the fixed part.
    EXPECT_EQ(needed, kPrintProcessorInfo1Size + 9);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(Processors(), std::vector<std::string>{"winprint"});
    // A registry key of its own does not list it twice.
    ASSERT_EQ(SeedPrintProcessor("", "WinPrint", "winprint.dll"), kErrorSuccess);
    // The seeded key is spelled "WinPrint"; names are compared without regard to case, and the
    // built-in spelling is the one listed.
    EXPECT_EQ(Processors(), std::vector<std::string>{"winprint"});
}

// Takes a processor from a missing DLL through adding, use by a printer and deletion.
TEST_F(SpoolerProcessorTest, ProcessorsAreAddedListedAndDeleted) {
    // The DLL has to be in the processor folder beforehand; the call does not bring it along.
    EXPECT_FALSE(AddPrintProcessor("", "", "vproc.dll", "Vendor Proc"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    PlaceDll("vproc.dll");
    ASSERT_TRUE(AddPrintProcessor("", "", "VPROC.DLL", "Vendor Proc")) << GetLastError();
    // The spooler's own processor stays first and added ones follow it.
    EXPECT_EQ(Processors(), (std::vector<std::string>{"winprint", "Vendor Proc"}));
    // The DLL is there and would be accepted, so the name, which differs in case alone, causes the
    // refusal.
    EXPECT_FALSE(AddPrintProcessor("", "", "vproc.dll", "vendor proc"));
    EXPECT_EQ(GetLastError(), kErrorPrintProcessorAlreadyInstalled);

    // A printer using it holds it: ERROR_CAN_NOT_COMPLETE.
    PrinterInfo2 printer = Printer("Laser");
    // The printer names the processor in capitals and must still be recognised as its user.
    printer.printProcessor = "VENDOR PROC";
    ASSERT_EQ(SeedPrinter(printer), kErrorSuccess);
    EXPECT_FALSE(DeletePrintProcessor("", "", "Vendor Proc"));
    EXPECT_EQ(GetLastError(), kErrorCanNotComplete);
    const PrinterHandle laser = Open("Laser");
    // Removing the printer frees the processor. The delete that follows names the environment,
    // which means the same as leaving it empty.
    ASSERT_TRUE(DeletePrinter(laser));
    EXPECT_TRUE(DeletePrintProcessor("", "Windows x64", "vendor proc")) << GetLastError();
    EXPECT_EQ(Processors(), std::vector<std::string>{"winprint"});
    // Deleting a processor takes away its entry and leaves the DLL on disk.
    EXPECT_EQ(ReadFile(GetPrintProcessorDirectory() + "\\vproc.dll"), "MZ");
    EXPECT_FALSE(DeletePrintProcessor("", "", "Vendor Proc"));
    EXPECT_EQ(GetLastError(), kErrorUnknownPrintProcessor);
    const std::vector<std::string> calls = SpoolerCalls();
    // The calls were tried more than once but succeeded once each, so refused attempts are not
    // recorded.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AddPrintProcessor Vendor Proc"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DeletePrintProcessor Vendor Proc"), 1);
}

// A table of refusals for adding and deleting, followed by a check that none of them changed the
// list.
TEST_F(SpoolerProcessorTest, Refusals) {
    PlaceDll("vproc.dll");
    // This DLL exists in the system folder. The cases with a path to it are therefore refused
    // because of the path, and its plain name is not found because the processor folder alone is
    // searched.
    ASSERT_TRUE(WriteFile(GetSystemDirectory() + "\\sysproc.dll", "MZ"));
    struct Case {
        const char* function;
        const char* environment;
        const char* path;
        const char* name;
        uint32_t error;
    };
    // The two calls treat the built-in processor differently: adding it again is a duplicate,
    // deleting it cannot be completed. Empty names are bad parameters for both.
    const Case cases[] = {
        {"add", "Windows 3.1", "vproc.dll", "P", kErrorInvalidEnvironment},
        {"add", "", "", "P", kErrorInvalidParameter},
        {"add", "", "vproc.dll", "", kErrorInvalidParameter},
        {"add", "", "..\\..\\sysproc.dll", "P", kErrorInvalidParameter},
        {"add", "", "C:\\Windows\\System32\\sysproc.dll", "P", kErrorInvalidParameter},
        {"add", "", "sysproc.dll", "P", kErrorFileNotFound},
        {"add", "", "vproc.dll", "WINPRINT", kErrorPrintProcessorAlreadyInstalled},
        {"delete", "Windows 3.1", "", "P", kErrorInvalidEnvironment},
        {"delete", "", "", "", kErrorInvalidParameter},
        {"delete", "", "", "Unknown", kErrorUnknownPrintProcessor},
        {"delete", "", "", "WinPrint", kErrorCanNotComplete},
    };
    for (const Case& c : cases) {
        SetLastError(kSentinel);
        // The delete rows leave the path empty, since that call takes none.
        const bool done = std::string(c.function) == "add"
                              ? AddPrintProcessor("", c.environment, c.path, c.name)
                              : DeletePrintProcessor("", c.environment, c.name);
        EXPECT_FALSE(done) << c.function << " " << c.path << " " << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.function << " " << c.path << " " << c.name;
    }
    EXPECT_EQ(Processors(), std::vector<std::string>{"winprint"});
    // EnumPrintProcessors knows level 1 only.
    uint32_t needed = 0;
    uint32_t returned = 0;
    EXPECT_FALSE(EnumPrintProcessors("", "", 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInvalidLevel);
    // The level is valid here, so the foreign server is the reason for the refusal.
    EXPECT_FALSE(EnumPrintProcessors("\\\\ELSEWHERE", "", 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInvalidName);
}

// Checks that the processor calls obey injected faults and the state of the service.
TEST_F(SpoolerProcessorTest, FaultsAndTheStoppedSpooler) {
    PlaceDll("vproc.dll");
    ASSERT_EQ(SeedPrintProcessor("", "Vendor Proc", "vproc.dll"), kErrorSuccess);
    InjectSpoolerFault("DeletePrintProcessor", "vendor proc", kErrorCanNotComplete, 1);
    EXPECT_FALSE(DeletePrintProcessor("", "", "Vendor Proc"));
    EXPECT_EQ(GetLastError(), kErrorCanNotComplete);
    // The fault was used up by the call before, and the processor must still have been there to be
    // deleted.
    EXPECT_TRUE(DeletePrintProcessor("", "", "Vendor Proc"));
    // An empty name in the fault fits whatever processor is being added.
    InjectSpoolerFault("AddPrintProcessor", "", kErrorAccessDenied, 1);
    EXPECT_FALSE(AddPrintProcessor("", "", "vproc.dll", "Vendor Proc"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    // An injected 122 reports the size the list needs.
    InjectSpoolerFault("EnumPrintProcessors", "", kErrorInsufficientBuffer, 1);
    uint32_t needed = 0;
    uint32_t returned = 0;
    std::vector<PrintProcessorInfo1> processors;
    EXPECT_FALSE(EnumPrintProcessors("", "", 1, &processors, 4096, &needed, &returned));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // The seeded processor has been deleted and the add was refused, so the size covers the
    // built-in one alone.
    EXPECT_EQ(needed, kPrintProcessorInfo1Size + 9);

    ASSERT_TRUE(SetServiceState("Spooler", kServiceStopped));
    // Deleting "winprint" would be refused in any case, but with another error; the stopped
    // service has to be noticed first.
    for (const bool done : {EnumPrintProcessors("", "", 1, &processors, 4096, &needed, &returned),
                            AddPrintProcessor("", "", "vproc.dll", "Vendor Proc"),
                            DeletePrintProcessor("", "", "winprint")}) {
        EXPECT_FALSE(done);
        EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);
    }
}

// A printer's processor must be installed, just as its driver must. Nothing but the processor is
// missing at first.
TEST_F(SpoolerPortTest, AddPrinterNeedsAnInstalledProcessor) {
    DriverInfo6 driver;
    driver.name = "Generic Driver";
    driver.driverPath = "generic.dll";
    // The driver is seeded so that the first refusal cannot be about the driver.
    ASSERT_EQ(SeedPrinterDriver(driver), kErrorSuccess);
    PrinterInfo2 info = Printer("Laser");
    info.printProcessor = "Vendor Proc";
    PrinterHandle handle = kNullPrinterHandle;
    EXPECT_FALSE(AddPrinter("", 2, info, &handle));
    EXPECT_EQ(GetLastError(), kErrorUnknownPrintProcessor);
    ASSERT_EQ(SeedPrintProcessor("", "Vendor Proc", "vproc.dll"), kErrorSuccess);
    // The same record is accepted once the processor is there, so the refusal before had no other
    // cause.
    EXPECT_TRUE(AddPrinter("", 2, info, &handle)) << GetLastError();
}

// Programs may reach the processor calls through the library by name; the names looked up end in
// "A".
TEST_F(SpoolerProcessorTest, TheLibraryTableServesTheProcessorCalls) {
    WinspoolLibrary library;
    ASSERT_TRUE(library.IsLoaded());
    const auto remove = library.Get<DeletePrintProcessorFunction>("DeletePrintProcessorA");
    ASSERT_NE(remove, nullptr);
    ASSERT_EQ(SeedPrintProcessor("", "Vendor Proc", "vproc.dll"), kErrorSuccess);
    // Calling through the pointer deletes the seeded processor, so the function found is the
    // working one and not merely an address.
    EXPECT_TRUE(remove("", "", "Vendor Proc"));
    EXPECT_NE(library.GetProc("AddPrintProcessorA"), nullptr);
    EXPECT_NE(library.GetProc("EnumPrintProcessorsA"), nullptr);
}

}  // namespace
}  // namespace platform
