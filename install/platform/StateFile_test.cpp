/*
 * Checks that a state file is replaced as a whole or not at all, first on StateFile itself and
 * then through the service, spooler, mutex and file-mark calls that keep their state in such
 * files. An injected write error plays the full disk, and folders put in place of lock files make
 * locks impossible to take. After a failing call the tests look at the last error and at the state
 * the layer reports, and the full-disk tests also at the bytes of the file. Rows of the full-disk
 * table reuse handles and objects of earlier rows, so their order matters.
 */
#include "platform/StateFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/FileInUse.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/Spooler.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using machinetest::kSentinel;

// The bytes of a host file; "<none>" when it does not exist.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        // A missing file gets a text of its own, so "missing before, missing after" can be
        // compared like any other contents.
        return "<none>";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StateFileTest : public MachineTest {
  protected:
    // Makes the next write of the host file fail with `error`, as a full disk would.
    void FailNextWrite(const fs::path& file, uint32_t error = kErrorDiskFull) {
        // The error is tied to this one path and spent by one failure; the full-disk test relies
        // on that when it repeats the same call and expects it to succeed.
        InjectFileError(WinPath(file), FileAccess::kWrite, error);
    }
};

TEST_F(StateFileTest, SaveReplacesTheFileAndLoadReadsItBack) {
    const fs::path file = Root() / "state";
    // Not empty at the start, so the empty text below shows that Load cleared it.
    std::string text = "sentinel";
    // A missing file is an empty state.
    EXPECT_TRUE(StateFile::Load(file, &text));
    EXPECT_EQ(text, "");
    ASSERT_EQ(StateFile::Save(file, "one\n"), kErrorSuccess);
    // Saving over an existing file must replace it: the later Load expects "two\n" alone, not
    // "one\ntwo\n".
    ASSERT_EQ(StateFile::Save(file, "two\n"), kErrorSuccess);
    EXPECT_TRUE(StateFile::Load(file, &text));
    EXPECT_EQ(text, "two\n");
    // The new text goes through a temporary file beside the target, named with ".new" added; a
    // finished save leaves none behind.
    EXPECT_FALSE(fs::exists(Root() / "state.new"));
    ASSERT_EQ(StateFile::Remove(file), kErrorSuccess);
    EXPECT_FALSE(fs::exists(file));
    // Removing what is gone is no failure.
    EXPECT_EQ(StateFile::Remove(file), kErrorSuccess);
}

TEST_F(StateFileTest, LoadTellsAMissingFileFromOneThatCannotBeRead) {
    std::string text = "sentinel";
    // Below a plain file: missing, so empty.
    ASSERT_EQ(StateFile::Save(Root() / "plain", "x"), kErrorSuccess);
    // The host reports a path below a plain file as ENOTDIR rather than ENOENT, and both have to
    // count as missing.
    EXPECT_TRUE(StateFile::Load(Root() / "plain" / "state", &text));
    EXPECT_EQ(text, "");
    // A folder in place of the file: it exists and cannot be read.
    fs::create_directories(Root() / "folder");
    // Set again because the Load above emptied it; a failed Load must clear the text too, so that
    // no caller takes old text for the state.
    text = "sentinel";
    EXPECT_FALSE(StateFile::Load(Root() / "folder", &text));
    EXPECT_EQ(text, "");
}

TEST_F(StateFileTest, AFailedSaveKeepsTheFileAndGivesTheWindowsCode) {
    const fs::path file = Root() / "state";
    ASSERT_EQ(StateFile::Save(file, "old\n"), kErrorSuccess);
    // The target may differ from the file whose old bytes are checked, and prepare may be empty
    // when the failure needs no set-up.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        fs::path target;
        uint32_t error;
    } const cases[] = {
        {"disk full", [&] { FailNextWrite(file); }, file, kErrorDiskFull},
        {"other failure", [&] { FailNextWrite(file, kErrorAccessDenied); }, file,
         kErrorInternalError},
        // The temporary file cannot be made: its folder is missing.
        {"no folder", nullptr, Root() / "none" / "state", kErrorInternalError},
        // The rename fails: the name is a folder that is not empty.
        {"folder in the way", [&] { fs::create_directories(Root() / "busy" / "x"); },
         Root() / "busy", kErrorInternalError},
    };
    for (const Case& c : cases) {
        // Calling an empty std::function throws, so rows without set-up are skipped here.
        if (c.prepare) {
            c.prepare();
        }
        EXPECT_EQ(StateFile::Save(c.target, "new\n"), c.error) << c.name;
        EXPECT_EQ(Contents(file), "old\n") << c.name;
        fs::path temp = c.target;
        // This appends to the name itself, giving "busy.new" beside "busy", where the operator /=
        // would give a child of it. In that row only the rename fails, so the absence of the
        // temporary file shows that Save removed it.
        temp += ".new";
        EXPECT_FALSE(fs::exists(temp)) << c.name;
    }
    // Removing counts as a write for the injected error, so it can fail with the same code and
    // must then leave the file whole.
    FailNextWrite(file);
    EXPECT_EQ(StateFile::Remove(file), kErrorDiskFull);
    EXPECT_EQ(Contents(file), "old\n");
}

// A used-up quota (EDQUOT) is reported like a full disk, since both mean there is no room; the
// other three host errors here fold into one internal error.
TEST_F(StateFileTest, HostErrorsMapToDiskFullOrInternalError) {
    const struct {
        int hostError;
        uint32_t code;
    } cases[] = {
        {ENOSPC, kErrorDiskFull},      {EDQUOT, kErrorDiskFull},     {EIO, kErrorInternalError},
        {EACCES, kErrorInternalError}, {EROFS, kErrorInternalError},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StateFile::ErrorFromHost(c.hostError), c.code) << c.hostError;
    }
}

// ---- The layer's state files on a full disk ----

// A call that changes a state file: what to set up, the file (from the machine folder), the call,
// and a check that the state the layer reports did not change either.
struct FullDiskCase {
    const char* name;
    // Empty when the row works on what an earlier row has set up.
    std::function<void()> prepare;
    fs::path file;
    // True means success; calls that return a handle or a wait result are compared with their
    // failure value to fit.
    std::function<bool()> call;
    std::function<void()> expectUnchanged;
};

class StateFileFullDiskTest : public StateFileTest {
  protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a null
    // manager handle.
    void SetUp() override {
        StateFileTest::SetUp();
        manager_ = OpenSCManager("", "", kScManagerAllAccess);
        ASSERT_NE(manager_, kNullScHandle);
    }

    ScHandle NewService(const std::string& name) {
        return CreateService(manager_, name, "", kServiceAllAccess, kServiceWin32OwnProcess,
                             kServiceDemandStart, kServiceErrorNormal, "C:\\x.exe", nullptr,
                             nullptr, nullptr, nullptr, nullptr);
    }

    static uint32_t StateOf(ScHandle service) {
        ServiceStatus status;
        // Preset so that a query that fills nothing in gives the sentinel instead of an undefined
        // state.
        status.currentState = kSentinel;
        QueryServiceStatus(service, &status);
        return status.currentState;
    }

    static PrinterInfo2 Printer(const std::string& name) {
        PrinterInfo2 info;
        info.printerName = name;
        info.portName = "LPT1:";
        info.driverName = "Generic Driver";
        info.attributes = kPrinterAttributeLocal;
        return info;
    }

    static uint32_t PrinterStatus() {
        uint32_t needed = 0;
        uint32_t returned = 0;
        // The first call passes no buffer and learns the size needed; the second passes that size
        // and reads the printers.
        EnumPrinters(kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned);
        std::vector<PrinterInfo2> printers;
        EnumPrinters(kPrinterEnumLocal, "", 2, &printers, needed, &needed, &returned);
        // The tests seed a single printer, so another count gives the sentinel rather than the
        // status of some other printer.
        return printers.size() == 1 ? printers[0].status : kSentinel;
    }

    ScHandle manager_ = kNullScHandle;
    // Replaced by each service row that makes a service, so a row's call and check see the service
    // its own prepare made.
    ScHandle service_ = kNullScHandle;
    ServiceStatus status_;
    // Opened by the pause row and used again by the purge row.
    PrinterHandle printer_ = kNullPrinterHandle;
    KernelHandle mutex_ = kNullKernelHandle;
};

// Every row makes its call twice, first with the write failing and then with room on the disk. The
// second call takes effect and stays in place for the later rows: the mark on "a.exe", for
// instance, is made while preparing one row and cleared by the next.
TEST_F(StateFileFullDiskTest, TheCallFailsAndTheStateStaysAsItWas) {
    const FullDiskCase cases[] = {
        {"service start",
         [&] {
             service_ = NewService("Alpha");
             // A failed ASSERT here returns from the lambda only; the loop then goes on to the
             // row's call and checks.
             ASSERT_NE(service_, kNullScHandle);
         },
         "scm/state", [&] { return StartService(service_, 0, nullptr); },
         [&] {
             // A start that could not be recorded did not happen.
             EXPECT_EQ(StateOf(service_), kServiceStopped);
         }},
        {"service stop",
         [&] {
             service_ = NewService("Beta");
             // The service has to be running first, or the stop would have nothing to change and
             // the check could not tell a failed stop from a completed one.
             ASSERT_TRUE(SetServiceState("Beta", kServiceRunning));
         },
         "scm/state", [&] { return ControlService(service_, kServiceControlStop, &status_); },
         [&] {
             // The status handed back is the recorded one.
             EXPECT_EQ(status_.currentState, kServiceRunning);
             EXPECT_EQ(StateOf(service_), kServiceRunning);
         }},
        {"service create", nullptr, "scm/state",
         [&] { return NewService("Gamma") != kNullScHandle; },
         [&] {
             // Without its recorded state the service would count as started: it is not made.
             SetLastError(kSentinel);
             // The name must still be unknown; a handle here would mean that the failed create had
             // left the service behind.
             EXPECT_EQ(OpenService(manager_, "Gamma", kServiceQueryStatus), kNullScHandle);
             EXPECT_EQ(GetLastError(), kErrorServiceDoesNotExist);
         }},
        {"spooler pause",
         [&] {
             ASSERT_EQ(SeedPrinter(Printer("Laser")), kErrorSuccess);
             // This job is for the purge row, which expects to find exactly one after its failed
             // call.
             ASSERT_NE(AddPrintJob("Laser", PrintJobScript{}), 0u);
             PrinterDefaults defaults;
             // Pausing and purging a printer need administer access on the handle, so it is asked
             // for when opening.
             defaults.desiredAccess = kPrinterAccessAdminister;
             ASSERT_TRUE(OpenPrinter("Laser", &printer_, &defaults));
         },
         "spooler/state", [&] { return SetPrinter(printer_, 0, nullptr, kPrinterControlPause); },
         [&] { EXPECT_EQ(PrinterStatus() & kPrinterStatusPaused, 0u); }},
        {"spooler purge", nullptr, "spooler/state",
         [&] { return SetPrinter(printer_, 0, nullptr, kPrinterControlPurge); },
         [&] {
             uint32_t needed = 0;
             uint32_t returned = 0;
             std::vector<JobInfo1> jobs;
             // Up to 10 jobs are asked for from position 0 with the buffer size given at once, so
             // an extra job would show as well as a lost one.
             EXPECT_TRUE(EnumJobs(printer_, 0, 10, 1, &jobs, 4096, &needed, &returned));
             EXPECT_EQ(returned, 1u);
         }},
        {"mutex wait",
         [&] {
             // Created without an owner, so a wait of 0 milliseconds can take it at once and does
             // not fail for being held by another thread.
             mutex_ = CreateMutex(nullptr, false, "Setup");
             ASSERT_NE(mutex_, kNullKernelHandle);
         },
         "objects/Global/Setup.state",
         [&] { return WaitForSingleObject(mutex_, 0) != kWaitFailed; },
         [&] {
             // The wait did not make this thread the owner.
             SetLastError(kSentinel);
             EXPECT_FALSE(ReleaseMutex(mutex_));
             EXPECT_EQ(GetLastError(), kErrorNotOwner);
         }},
        {"file mark",
         [&] {
             ASSERT_TRUE(WriteFile("C:\\app\\a.exe", "a"));
             ASSERT_TRUE(WriteFile("C:\\app\\b.exe", "b"));
             // Marking "a.exe" first gives the file contents to lose: the failed mark for "b.exe"
             // must neither add its own entry nor drop this one.
             ASSERT_TRUE(MarkFileInUse("C:\\app\\a.exe", kUseLoadedImage));
         },
         "files-in-use.txt", [] { return MarkFileInUse("C:\\app\\b.exe", kUseLocked); },
         [] {
             EXPECT_FALSE(IsFileInUse("C:\\app\\b.exe"));
             EXPECT_TRUE(IsFileInUse("C:\\app\\a.exe"));
         }},
        {"file mark cleared", nullptr, "files-in-use.txt",
         [] { return ClearFileInUse("C:\\app\\a.exe"); },
         [] { EXPECT_TRUE(IsFileInUse("C:\\app\\a.exe")); }},
    };
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare) {
            c.prepare();
        }
        const fs::path file = Root() / c.file;
        // Read after prepare, whose own writes belong to the starting state; the error is set last
        // so that it hits the call under test and not the set-up.
        const std::string before = Contents(file);
        FailNextWrite(file);
        // Clears what prepare may have left, so the disk-full code checked below must come from
        // this call.
        SetLastError(kSentinel);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), kErrorDiskFull);
        EXPECT_EQ(Contents(file), before);
        c.expectUnchanged();
        // The failure was the disk's: once it has room the same call goes through.
        EXPECT_TRUE(c.call()) << GetLastError();
    }
}

// A lock that cannot be taken fails the call and changes nothing. The lock files are made
// folders, which cannot be opened for writing.
TEST_F(StateFileFullDiskTest, ALockThatCannotBeTakenFailsTheCall) {
    // Everything the rows use is made first, while the locks can still be taken.
    service_ = NewService("Alpha");
    ASSERT_NE(service_, kNullScHandle);
    mutex_ = CreateMutex(nullptr, false, "Setup");
    ASSERT_NE(mutex_, kNullKernelHandle);
    ASSERT_TRUE(WriteFile("C:\\app\\a.exe", "a"));
    const struct {
        const char* name;
        // Counted from the machine folder. For a service handle the file bears the service name in
        // capitals, "ALPHA" for "Alpha".
        fs::path lockFile;
        std::function<bool()> call;
        // The code depends on the part of the layer that needs the lock, so each row has its own.
        uint32_t error;
    } cases[] = {
        {"files in use", "files-in-use.lock",
         [] { return MarkFileInUse("C:\\app\\a.exe", kUseLoadedImage); }, kErrorInternalError},
        {"service handle", "scm/handles/ALPHA",
         [&] { return OpenService(manager_, "Alpha", kServiceQueryStatus) != kNullScHandle; },
         kErrorInternalError},
        {"service database", "scm/lock", [&] { return StartService(service_, 0, nullptr); },
         kErrorRpcServerUnavailable},
        {"kernel objects", "objects/lock",
         [&] { return WaitForSingleObject(mutex_, 0) != kWaitFailed; }, kErrorInvalidHandle},
    };
    for (const auto& c : cases) {
        const fs::path lockFile = Root() / c.lockFile;
        // The set-up may have left a plain file of this name, over which no folder can be made; if
        // there is none, remove does nothing.
        fs::remove(lockFile);
        fs::create_directories(lockFile);
        SetLastError(kSentinel);
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        // Frees the name again, so that later rows and the checks after the loop can take the
        // lock. This works on the folder only while it is empty.
        fs::remove(lockFile);
    }
    // Asked with the locks free again: the file is unmarked, the service still stopped, and this
    // thread does not own the mutex.
    EXPECT_FALSE(IsFileInUse("C:\\app\\a.exe"));
    EXPECT_EQ(StateOf(service_), kServiceStopped);
    EXPECT_FALSE(ReleaseMutex(mutex_));
}

}  // namespace
}  // namespace platform
