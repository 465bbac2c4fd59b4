/*
 * Exercises the service control functions from the caller's side against a test machine folder,
 * checking the return value, the last error and what ends up in the registry. The base fixture
 * opens a manager with full rights; tests create stopped services through it, reopen them by name
 * and drive them with handles they close themselves. A second fixture prepares one service per
 * start or stop outcome and runs a table of expected codes over them. Last-error checks first
 * store a sentinel, so a code left by an earlier call cannot pass. Pending states move when a test
 * advances the clock.
 */
#include "platform/ServiceManager.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Advapi.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using machinetest::kSentinel;
// Relative to HKEY_LOCAL_MACHINE and ending in a backslash, so a service name can be appended
// directly to give its key.
constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services\\";

// Helpers shared by the tests below. The manager handle carries full rights, so an access error
// seen in a test comes from the narrower handle that the test opened itself.
class ServiceManagerTest : public MachineTest {
  protected:
    void SetUp() override {
        // The base set-up has to run first, because opening the manager already needs the machine
        // it prepares.
        MachineTest::SetUp();
        manager_ = OpenSCManager("", "", kScManagerAllAccess);
        ASSERT_NE(manager_, kNullScHandle);
    }

    // Creates a stopped demand-start service and closes its handle. deps: names joined by '|'.
    void AddService(const std::string& name, const std::string& deps = "",
                    uint32_t start = kServiceDemandStart, ScHandle manager = 0) {
        // Turns the readable form into the list CreateService expects: "Beta|Gamma" becomes Beta,
        // NUL, Gamma, and the two NULs appended below end the last name and then the list,
        // 4+1+5+1+1 = 12 bytes.
        std::string list = deps;
        for (char& c : list) {
            c = c == '|' ? '\0' : c;
        }
        list += std::string(2, '\0');
        // The display name is left empty and the account null, so services made here show the
        // defaults. With no dependencies a null pointer is passed rather than an empty list.
        const ScHandle service = CreateService(
            manager != 0 ? manager : manager_, name, "", kServiceAllAccess, kServiceWin32OwnProcess,
            start, kServiceErrorNormal, "C:\\Windows\\" + name + ".exe", nullptr, nullptr,
            deps.empty() ? nullptr : list.c_str(), nullptr, nullptr);
        // A fatal assertion in a helper leaves only the helper; the calling test goes on and may
        // report further failures caused by this one.
        ASSERT_NE(service, kNullScHandle) << name << " error " << GetLastError();
        ASSERT_TRUE(CloseServiceHandle(service));
    }

    // Returns the null handle when the service cannot be opened, with the last error as
    // OpenService set it. The caller closes the handle; one left open keeps a service marked for
    // deletion from being removed.
    ScHandle Open(const std::string& name, uint32_t access = kServiceAllAccess) {
        return OpenService(manager_, name, access);
    }

    // Opens and closes its own handle, so it can be called whatever handles the test holds. It may
    // change the last error, so do not put it between a call and the check of that call's code.
    uint32_t StateOf(const std::string& name) {
        const ScHandle service = Open(name, kServiceQueryStatus);
        ServiceStatus status;
        // The sentinel is no service state, so a query that fills nothing in cannot be mistaken
        // for an answer.
        status.currentState = kSentinel;
        QueryServiceStatus(service, &status);
        CloseServiceHandle(service);
        return status.currentState;
    }

    // Gives the stored bytes unchanged, terminating NULs included, which is why the expected
    // strings in the tests carry an explicit length. The two bracketed texts tell a missing key
    // from a value that could not be read.
    static std::string RegText(const std::string& key, const std::string& value,
                               uint32_t* type = nullptr) {
        RegKey handle = kNullRegKey;
        if (OpenRegKey(kHKeyLocalMachine, key, kKeyRead, &handle) != kErrorSuccess) {
            return "<no key>";
        }
        char data[512] = {};
        // Goes in as the capacity of the buffer and comes back as the length of the value; a value
        // that does not fit in 512 bytes would read as "<no value>".
        uint32_t size = sizeof(data);
        const uint32_t error =
            QueryRegValue(handle, value, type, reinterpret_cast<uint8_t*>(data), &size);
        CloseRegKey(handle);
        return error == kErrorSuccess ? std::string(data, size) : "<no value>";
    }

    ScHandle manager_ = kNullScHandle;
};

TEST_F(ServiceManagerTest, CreateWritesTheServiceKeyAsWindowsKeepsIt) {
    AddService("Alpha", "Beta|Gamma", kServiceAutoStart);
    const std::string key = std::string(kServicesKey) + "Alpha";
    uint32_t type = kSentinel;
    // The length counts the 20 characters of the path and its NUL. Without it the std::string
    // would stop at the first NUL and the terminator would go unchecked.
    EXPECT_EQ(RegText(key, "ImagePath", &type), std::string("C:\\Windows\\Alpha.exe\0", 21));
    EXPECT_EQ(type, kRegExpandSz);
    EXPECT_EQ(RegText(key, "DependOnService", &type), std::string("Beta\0Gamma\0\0", 12));
    EXPECT_EQ(type, kRegMultiSz);
    // An empty display name stands for the service name; the account defaults to LocalSystem.
    EXPECT_EQ(RegText(key, "DisplayName"), std::string("Alpha\0", 6));
    EXPECT_EQ(RegText(key, "ObjectName"), std::string("LocalSystem\0", 12));
    // A DWORD is stored with its low byte first, so start type 2 (automatic) reads as the bytes 2,
    // 0, 0, 0.
    EXPECT_EQ(RegText(key, "Start", &type), std::string("\2\0\0\0", 4));
    EXPECT_EQ(type, kRegDword);
    EXPECT_EQ(RegText(key, "ErrorControl"), std::string("\1\0\0\0", 4));
    // A new service is stopped even when it starts automatically.
    EXPECT_EQ(StateOf("alpha"), kServiceStopped);
}

TEST_F(ServiceManagerTest, OpenServiceOfAMissingServiceGives1060) {
    // A key without a "Type" value is no service.
    RegKey key = kNullRegKey;
    ASSERT_EQ(CreateRegKey(kHKeyLocalMachine, std::string(kServicesKey) + "NotAService", 0,
                           kKeyAllAccess, nullptr, &key, nullptr),
              kErrorSuccess);
    CloseRegKey(key);
    for (const char* name : {"Missing", "NotAService"}) {
        SetLastError(kSentinel);
        EXPECT_EQ(Open(name), kNullScHandle) << name;
        EXPECT_EQ(GetLastError(), kErrorServiceDoesNotExist) << name;
    }
    SetLastError(kSentinel);
    EXPECT_EQ(Open(""), kNullScHandle);
    EXPECT_EQ(GetLastError(), kErrorInvalidName);
}

TEST_F(ServiceManagerTest, CreateNeedsTheCreateRightAndAFreeName) {
    // 0x34 is 0x04 + 0x10 + 0x20: enumerate, query lock status and modify boot configuration. The
    // create right, 0x02, is absent.
    const ScHandle limited = OpenSCManager("", "", 0x34);
    SetLastError(kSentinel);
    EXPECT_EQ(CreateService(limited, "X", "", kServiceAllAccess, kServiceWin32OwnProcess,
                            kServiceDemandStart, kServiceErrorNormal, "x.exe", nullptr, nullptr,
                            nullptr, nullptr, nullptr),
              kNullScHandle);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    CloseServiceHandle(limited);

    AddService("Alpha");
    // Each row is refused, so the name "Other" stays free for the next one. The second row clashes
    // with the display name of "Alpha", which defaulted to its service name. Boot start is refused
    // here for a service of type own process, and 5 lies one past the highest start type,
    // kServiceDisabled.
    struct Case {
        const char* name;
        const char* display;
        uint32_t start;
        const char* path;
        uint32_t error;
    } const cases[] = {
        {"ALPHA", "", kServiceDemandStart, "x.exe", kErrorServiceExists},
        {"Other", "alpha", kServiceDemandStart, "x.exe", kErrorDuplicateServiceName},
        {"A/B", "", kServiceDemandStart, "x.exe", kErrorInvalidName},
        {"A\\B", "", kServiceDemandStart, "x.exe", kErrorInvalidName},
        {"Other", "", kServiceBootStart, "x.exe", kErrorInvalidParameter},
        {"Other", "", 5, "x.exe", kErrorInvalidParameter},
        {"Other", "", kServiceDemandStart, "", kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        SetLastError(kSentinel);
        EXPECT_EQ(CreateService(manager_, c.name, c.display, kServiceAllAccess,
                                kServiceWin32OwnProcess, c.start, kServiceErrorNormal, c.path,
                                nullptr, nullptr, nullptr, nullptr, nullptr),
                  kNullScHandle)
            << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

TEST_F(ServiceManagerTest, DefaultServicesRunFromTheStart) {
    // Nothing in the test starts these two: they come with the machine, and their start-up state
    // is running.
    EXPECT_EQ(StateOf("Spooler"), kServiceRunning);
    EXPECT_EQ(StateOf("RpcSs"), kServiceRunning);
    EXPECT_EQ(RegText(std::string(kServicesKey) + "Spooler", "DependOnService"),
              std::string("RPCSS\0\0", 7));
}

// ---- Start and stop answers ----

struct ControlCase {
    const char* name;
    const char* operation;  // "start" or "stop"
    // 0 means that the call succeeds and leaves the last error untouched.
    uint32_t error;
};

// Builds the whole set of services for each row of the table, so a row that starts or stops one
// does not affect the next row.
class ServiceControlCodesTest : public ServiceManagerTest,
                                public ::testing::WithParamInterface<ControlCase> {
  protected:
    // Running: "Run"; stopped: "Idle"; disabled: "Off"; start fails: "Broken"; refuses to stop:
    // "Stubborn"; marked for deletion: "Doomed"; depends on a missing service: "Orphan"; depends
    // on "Broken": "NeedsBroken"; "Base" runs with a running dependent "Top"; "Slow" is starting.
    void SetUp() override {
        ServiceManagerTest::SetUp();
        for (const char* name : {"Run", "Idle", "Broken", "Stubborn", "Doomed", "Base", "Slow"}) {
            AddService(name);
        }
        AddService("Off", "", kServiceDisabled);
        // Creation accepts a dependency that does not exist; the error appears only when the
        // service is started.
        AddService("Orphan", "Nowhere");
        AddService("NeedsBroken", "Broken");
        AddService("Top", "Base");
        ServiceBehaviour broken;
        broken.startError = 1053;
        // The behaviours are scripted before the starts below. With the defaults "Slow" would
        // reach the running state at once and its rows would get other codes.
        ASSERT_TRUE(SetServiceBehaviour("Broken", broken));
        ServiceBehaviour stubborn;
        stubborn.stopError = kErrorInvalidServiceControl;
        ASSERT_TRUE(SetServiceBehaviour("Stubborn", stubborn));
        ServiceBehaviour slow;
        slow.startMs = 60000;
        ASSERT_TRUE(SetServiceBehaviour("Slow", slow));
        // "Base" is started before its dependent "Top", so each start here concerns one service.
        // Its stop is later refused because "Top" is active.
        for (const char* name : {"Run", "Stubborn", "Base", "Top", "Slow"}) {
            const ScHandle service = Open(name);
            ASSERT_TRUE(StartService(service, 0, nullptr)) << name;
            CloseServiceHandle(service);
        }
        const ScHandle doomed = Open("Doomed");
        // "Doomed" is stopped, so closing its last handle would remove it and the test could no
        // longer open it to see 1072.
        ASSERT_TRUE(DeleteService(doomed));
        doomed_ = doomed;  // kept open, so the service stays marked
    }
    ScHandle doomed_ = kNullScHandle;
};

TEST_P(ServiceControlCodesTest, GivesTheWindowsCode) {
    const ControlCase& c = GetParam();
    const ScHandle service = Open(c.name);
    ASSERT_NE(service, kNullScHandle);
    SetLastError(kSentinel);
    ServiceStatus status;
    // Any operation text other than "start" is taken as a stop, so a misspelt one in the table
    // would not be noticed here.
    const bool ok = std::string(c.operation) == "start"
                        ? StartService(service, 0, nullptr)
                        : ControlService(service, kServiceControlStop, &status);
    EXPECT_EQ(ok, c.error == 0);
    // A successful call must leave the sentinel in place: the functions set the last error only on
    // failure.
    EXPECT_EQ(GetLastError(), c.error == 0 ? kSentinel : c.error);
}

// The test name is built from service and operation, for example "Base_stop", so a pair may occur
// only once in the table and both parts must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Codes, ServiceControlCodesTest,
    ::testing::Values(ControlCase{"Idle", "start", 0}, ControlCase{"Run", "stop", 0},
                      ControlCase{"Run", "start", kErrorServiceAlreadyRunning},
                      ControlCase{"Slow", "start", kErrorServiceAlreadyRunning},
                      ControlCase{"Idle", "stop", kErrorServiceNotActive},
                      ControlCase{"Off", "start", kErrorServiceDisabled},
                      ControlCase{"Doomed", "start", kErrorServiceMarkedForDelete},
                      ControlCase{"Broken", "start", 1053},
                      ControlCase{"Orphan", "start", kErrorServiceDependencyDeleted},
                      ControlCase{"NeedsBroken", "start", kErrorServiceDependencyFail},
                      ControlCase{"Stubborn", "stop", kErrorInvalidServiceControl},
                      ControlCase{"Base", "stop", kErrorDependentServicesRunning},
                      ControlCase{"Slow", "stop", kErrorServiceCannotAcceptCtrl}),
    [](const auto& info) { return std::string(info.param.name) + "_" + info.param.operation; });

TEST_F(ServiceManagerTest, StartingAServiceStartsItsStoppedDependencies) {
    AddService("Base");
    AddService("Middle", "Base");
    AddService("Top", "middle");
    const ScHandle top = Open("Top");
    // Only "Top" is started by hand. The start has to go down two levels, to "Middle" and from
    // there to "Base", and must find "Middle" although the dependency is written in lower case.
    ASSERT_TRUE(StartService(top, 0, nullptr));
    CloseServiceHandle(top);
    for (const char* name : {"Base", "Middle", "Top"}) {
        EXPECT_EQ(StateOf(name), kServiceRunning) << name;
    }
}

TEST_F(ServiceManagerTest, HandleWithoutTheRightGivesAccessDenied) {
    AddService("Alpha");
    const ScHandle service = Open("Alpha", kServiceQueryStatus);
    ASSERT_NE(service, kNullScHandle);
    ServiceStatus status;
    uint32_t needed = 0;
    uint32_t count = 0;
    const ServiceDescription description{"text"};
    // "Alpha" is stopped, so a stop control with the proper right would give 1062. Getting 5 shows
    // that the right is checked before the state of the service.
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"StartService", [&] { return StartService(service, 0, nullptr); }},
        {"ControlService", [&] { return ControlService(service, kServiceControlStop, &status); }},
        {"DeleteService", [&] { return DeleteService(service); }},
        {"EnumDependentServices",
         [&] {
             return EnumDependentServices(service, kServiceActive, nullptr, 0, &needed, &count);
         }},
        {"ChangeServiceConfig2",
         [&] { return ChangeServiceConfig2(service, kServiceConfigDescription, &description); }},
    };
    for (const auto& [what, call] : calls) {
        SetLastError(kSentinel);
        EXPECT_FALSE(call()) << what;
        EXPECT_EQ(GetLastError(), kErrorAccessDenied) << what;
    }
    // The refused calls have not spoiled the handle: the one right it carries still works.
    EXPECT_TRUE(QueryServiceStatus(service, &status));
    CloseServiceHandle(service);
}

TEST_F(ServiceManagerTest, ClosedHandleGivesInvalidHandle) {
    AddService("Alpha");
    const ScHandle service = Open("Alpha");
    ASSERT_TRUE(CloseServiceHandle(service));
    ServiceStatus status;
    SetLastError(kSentinel);
    EXPECT_FALSE(QueryServiceStatus(service, &status));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    SetLastError(kSentinel);
    EXPECT_FALSE(CloseServiceHandle(service));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    // A manager handle is no service handle.
    SetLastError(kSentinel);
    EXPECT_FALSE(QueryServiceStatus(manager_, &status));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

// ---- Pending states follow the clock ----

TEST_F(ServiceManagerTest, StartPendingMovesOnWithTheClock) {
    AddService("Slow");
    ServiceBehaviour slow;
    slow.startMs = 5000;
    slow.waitHint = 30000;
    slow.checkPointMs = 1000;
    ASSERT_TRUE(SetServiceBehaviour("Slow", slow));
    const ScHandle service = Open("Slow");
    ASSERT_TRUE(StartService(service, 0, nullptr));
    // The advances add up to 0, 999, 1000, 3500, 4999 and 5000 ms since the start. The check point
    // is 1 plus the full seconds passed, so 3500 ms gives 4; at exactly 5000 ms the service runs
    // and both check point and wait hint drop to 0.
    struct Step {
        uint64_t advance;
        uint32_t state;
        uint32_t checkPoint;
        uint32_t waitHint;
    } const steps[] = {
        {0, kServiceStartPending, 1, 30000},    {999, kServiceStartPending, 1, 30000},
        {1, kServiceStartPending, 2, 30000},    {2500, kServiceStartPending, 4, 30000},
        {1499, kServiceStartPending, 5, 30000}, {1, kServiceRunning, 0, 0},
    };
    for (const Step& step : steps) {
        Clock::Advance(step.advance);
        ServiceStatus status;
        // A fresh status already has check point 0, the value expected in the last step, so the
        // sentinel proves that the query wrote it.
        status.checkPoint = kSentinel;
        ASSERT_TRUE(QueryServiceStatus(service, &status));
        EXPECT_EQ(status.currentState, step.state) << "after +" << step.advance;
        EXPECT_EQ(status.checkPoint, step.checkPoint) << "after +" << step.advance;
        EXPECT_EQ(status.waitHint, step.waitHint) << "after +" << step.advance;
    }
    // The stop pending state ends the same way.
    slow.stopMs = 2000;
    // Scripting again replaces the behaviour but not the run state: the service is still running
    // and accepts the stop that follows.
    ASSERT_TRUE(SetServiceBehaviour("Slow", slow));
    ServiceStatus status;
    ASSERT_TRUE(ControlService(service, kServiceControlStop, &status));
    EXPECT_EQ(status.currentState, kServiceStopPending);
    EXPECT_EQ(status.controlsAccepted, 0u);
    Clock::Advance(2000);
    ASSERT_TRUE(QueryServiceStatus(service, &status));
    EXPECT_EQ(status.currentState, kServiceStopped);
    CloseServiceHandle(service);
}

TEST_F(ServiceManagerTest, HungServiceKeepsItsCheckPoint) {
    AddService("Hung");
    ServiceBehaviour hung;
    hung.startMs = kServiceNeverEnds;
    hung.checkPointMs = 0;
    ASSERT_TRUE(SetServiceBehaviour("Hung", hung));
    const ScHandle service = Open("Hung");
    ASSERT_TRUE(StartService(service, 0, nullptr));
    // A full day passes. With the default step of 1000 ms the check point would have reached
    // 86401.
    Clock::Advance(24ull * 3600 * 1000);
    ServiceStatus status;
    ASSERT_TRUE(QueryServiceStatus(service, &status));
    EXPECT_EQ(status.currentState, kServiceStartPending);
    EXPECT_EQ(status.checkPoint, 1u);
    CloseServiceHandle(service);
}

// ---- Dependents ----

TEST_F(ServiceManagerTest, EnumDependentServicesAsksForTheSizeFirst) {
    AddService("Base");
    AddService("Alpha", "Base");
    AddService("Zulu", "Base");
    AddService("Middle", "Base");
    // "Top" reaches "Base" along two paths, through "Middle" and through "Alpha", yet must be
    // listed once.
    AddService("Top", "Middle|Alpha");
    AddService("Unrelated");
    for (const char* name : {"Base", "Alpha", "Zulu", "Middle", "Top", "Unrelated"}) {
        ASSERT_TRUE(SetServiceState(name, kServiceRunning));
    }
    ASSERT_TRUE(SetServiceState("Zulu", kServiceStopped));
    const ScHandle base = Open("Base");
    uint32_t needed = kSentinel;
    uint32_t count = kSentinel;
    SetLastError(kSentinel);
    // With an empty buffer: 234 and the size of every active dependent with its two names.
    EXPECT_FALSE(EnumDependentServices(base, kServiceActive, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), kErrorMoreData);
    // Each name is counted with its NUL: Top 4, Alpha 6, Middle 7. The sum is doubled because the
    // display names equal the service names, giving 144 + 34 = 178 bytes. "Zulu" is stopped and
    // does not count.
    EXPECT_EQ(needed, 3 * kEnumServiceStatusSize + 2 * (4 + 6 + 7));
    EXPECT_EQ(count, 0u);
    std::vector<EnumServiceStatus> services;
    SetLastError(kSentinel);
    // One byte short, 177, must still fail. The call writes the full size back into the same
    // variable, and the next call relies on that.
    EXPECT_FALSE(
        EnumDependentServices(base, kServiceActive, &services, needed - 1, &needed, &count));
    EXPECT_EQ(GetLastError(), kErrorMoreData);
    ASSERT_TRUE(EnumDependentServices(base, kServiceActive, &services, needed, &needed, &count));
    // Each dependent before the services it depends on, so that stopping in this order works.
    ASSERT_EQ(count, 3u);
    ASSERT_EQ(services.size(), 3u);
    // "Alpha" and "Middle" do not depend on each other, so registry order decides between them;
    // "Top" depends on both and must come first.
    EXPECT_EQ(services[0].serviceName, "Top");
    EXPECT_EQ(services[1].serviceName, "Alpha");
    EXPECT_EQ(services[2].serviceName, "Middle");
    EXPECT_EQ(services[0].status.currentState, kServiceRunning);
    // One entry needs 48 + 2 * 5 = 58 bytes, so 1000 is ample. The vector still holds the three
    // earlier entries, which must be replaced.
    ASSERT_TRUE(EnumDependentServices(base, kServiceInactive, &services, 1000, &needed, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(services[0].serviceName, "Zulu");
    CloseServiceHandle(base);

    // No dependents: the first call already succeeds.
    const ScHandle top = Open("Top");
    needed = count = kSentinel;
    EXPECT_TRUE(EnumDependentServices(top, kServiceActive, nullptr, 0, &needed, &count));
    EXPECT_EQ(count, 0u);
    CloseServiceHandle(top);
}

// ---- Deletion ----

TEST_F(ServiceManagerTest, DeletedServiceStaysUntilTheLastHandleCloses) {
    AddService("Alpha");
    const ScHandle first = Open("Alpha");
    const ScHandle second = Open("Alpha");
    ASSERT_TRUE(DeleteService(first));
    EXPECT_EQ(RegText(std::string(kServicesKey) + "Alpha", "DeleteFlag"),
              std::string("\1\0\0\0", 4));
    SetLastError(kSentinel);
    // This handle was opened before the deletion and has the delete right, so the refusal comes
    // from the mark alone.
    EXPECT_FALSE(DeleteService(second));
    EXPECT_EQ(GetLastError(), kErrorServiceMarkedForDelete);
    ASSERT_TRUE(CloseServiceHandle(first));
    // Still open through the second handle: a new service of that name must wait.
    SetLastError(kSentinel);
    EXPECT_EQ(CreateService(manager_, "Alpha", "", kServiceAllAccess, kServiceWin32OwnProcess,
                            kServiceDemandStart, kServiceErrorNormal, "x.exe", nullptr, nullptr,
                            nullptr, nullptr, nullptr),
              kNullScHandle);
    EXPECT_EQ(GetLastError(), kErrorServiceMarkedForDelete);
    ASSERT_TRUE(CloseServiceHandle(second));
    SetLastError(kSentinel);
    EXPECT_EQ(Open("Alpha"), kNullScHandle);
    EXPECT_EQ(GetLastError(), kErrorServiceDoesNotExist);
    // The key itself is gone, not just its values, so no "DeleteFlag" is left to hinder a later
    // service of that name.
    EXPECT_EQ(RegText(std::string(kServicesKey) + "Alpha", "Type"), "<no key>");
}

TEST_F(ServiceManagerTest, DeletedRunningServiceGoesWhenItStops) {
    AddService("Alpha");
    const ScHandle service = Open("Alpha");
    ASSERT_TRUE(StartService(service, 0, nullptr));
    ASSERT_TRUE(DeleteService(service));
    ASSERT_TRUE(CloseServiceHandle(service));
    // Closing the last handle did not remove the service because it was still running, so it can
    // be opened again despite the mark.
    const ScHandle again = Open("Alpha");
    ASSERT_NE(again, kNullScHandle);
    ServiceStatus status;
    ASSERT_TRUE(ControlService(again, kServiceControlStop, &status));
    // The stop alone is not enough while this handle is open; closing it meets the second
    // condition and the service goes.
    ASSERT_TRUE(CloseServiceHandle(again));
    EXPECT_EQ(Open("Alpha"), kNullScHandle);
}

// ---- Description through the ADVAPI32 lookup ----

TEST_F(ServiceManagerTest, DescriptionIsSetThroughTheAdvapiLookup) {
    AddService("Alpha");
    const ScHandle service = Open("Alpha");
    AdvapiLibrary library;
    // The lookup goes by name, so the function type given here must match the real signature; the
    // compiler cannot check that the two agree.
    auto change = library.Get<ChangeServiceConfig2Function>("ChangeServiceConfig2A");
    ASSERT_NE(change, nullptr);
    ServiceDescription description{"Prints things"};
    ASSERT_TRUE(change(service, kServiceConfigDescription, &description));
    const std::string key = std::string(kServicesKey) + "Alpha";
    EXPECT_EQ(RegText(key, "Description"), std::string("Prints things\0", 14));
    SetLastError(kSentinel);
    EXPECT_FALSE(change(service, 2, &description));
    EXPECT_EQ(GetLastError(), kErrorInvalidLevel);
    // An empty text removes the description.
    description.description = "";
    ASSERT_TRUE(change(service, kServiceConfigDescription, &description));
    EXPECT_EQ(RegText(key, "Description"), "<no value>");
    CloseServiceHandle(service);

    // Comes last because lookups of this name give null from here on.
    SetMissingAdvapiFunction("ChangeServiceConfig2A");
    EXPECT_EQ(AdvapiLibrary().GetProc("ChangeServiceConfig2A"), nullptr);
}

// ---- Other processes and other computers ----

TEST_F(ServiceManagerTest, AnotherProcessSeesTheSameServices) {
    AddService("Alpha");
    ServiceBehaviour slow;
    slow.startMs = 3000;
    ASSERT_TRUE(SetServiceBehaviour("Alpha", slow));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens handles of its own, with just the rights it needs: connect on the
        // manager and start on the service. The script set by the parent reaches it through the
        // machine folder.
        const ScHandle manager = OpenSCManager("", "", kScManagerConnect);
        const ScHandle service = OpenService(manager, "ALPHA", kServiceStart);
        // Ends the child at once, without running the fixture's tear-down or the rest of the test
        // program a second time. The outcome travels to the parent as the exit code.
        _exit(StartService(service, 0, nullptr) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(StateOf("Alpha"), kServiceStartPending);
    // The start was recorded by the child, but whether 3000 ms have passed is judged by the clock
    // of the process that looks, here the parent.
    Clock::Advance(3000);
    EXPECT_EQ(StateOf("Alpha"), kServiceRunning);
}

TEST_F(ServiceManagerTest, RemoteManagerReachesTheNetworkComputer) {
    // The folder must exist before the manager is opened, since an absent computer is refused. It
    // is named in upper case while the caller writes the name in lower case.
    ASSERT_TRUE(Machine::CreateImage(Root() / "network" / "PRINTSRV", MachineProfile()));
    const ScHandle remote = OpenSCManager("\\\\printsrv", "", kScManagerAllAccess);
    ASSERT_NE(remote, kNullScHandle);
    AddService("Remote", "", kServiceDemandStart, remote);
    const ScHandle service = OpenService(remote, "Remote", kServiceAllAccess);
    ASSERT_TRUE(StartService(service, 0, nullptr));
    CloseServiceHandle(service);
    // The local machine has no such service.
    SetLastError(kSentinel);
    EXPECT_EQ(Open("Remote"), kNullScHandle);
    EXPECT_EQ(GetLastError(), kErrorServiceDoesNotExist);
    CloseServiceHandle(remote);

    SetLastError(kSentinel);
    EXPECT_EQ(OpenSCManager("\\\\ABSENT", "", kScManagerConnect), kNullScHandle);
    EXPECT_EQ(GetLastError(), kErrorRpcServerUnavailable);
    SetLastError(kSentinel);
    EXPECT_EQ(OpenSCManager("", "Other", kScManagerConnect), kNullScHandle);
    EXPECT_EQ(GetLastError(), kErrorDatabaseDoesNotExist);
}

// A service's host program runs as Local System in its own computer's machine folder; a program
// that is no host program is not run and the service starts all the same.
TEST_F(ServiceManagerTest, AHostProgramOfAServiceRunsAsLocalSystemOnItsComputer) {
    const fs::path remoteRoot = Root() / "network" / "PRINTSRV";
    ASSERT_TRUE(Machine::CreateImage(remoteRoot, MachineProfile()));
    const fs::path program = remoteRoot / "drive_c" / "Svc" / "run.exe";
    fs::create_directories(program.parent_path());
    {
        // The inner block closes the file before the service starts. Until then the text may still
        // sit in the stream's buffer, and Linux refuses to execute a file that is open for
        // writing.
        std::ofstream script(program);
        // The script records its account, its machine folder and its working directory in ran.txt
        // beside itself, separated by bars and without a final newline.
        script << "#!/bin/sh\n"
                  "printf '%s|%s|%s' \"$VANTREL_ACCOUNT\" \"$VANTREL_MACHINE\" \"$(pwd)\" > "
                  "\"$(dirname \"$0\")/ran.txt\"\n";
    }
    ASSERT_TRUE(fs::exists(remoteRoot / "drive_c/Windows/System32"));
    const ScHandle remote = OpenSCManager("\\\\printsrv", "", kScManagerAllAccess);
    // The order matters: the second image is the file the first round wrote. It is neither ELF nor
    // a "#!" script, so it is not run, and the service must still start.
    for (const char* image : {"C:\\Svc\\run.exe", "C:\\Svc\\ran.txt"}) {
        SCOPED_TRACE(image);
        // Both rounds use the name "Runner". That works because each one stops, deletes and closes
        // the service, which removes it; otherwise the second creation would fail.
        const ScHandle service = CreateService(
            remote, "Runner", "", kServiceAllAccess, kServiceWin32OwnProcess, kServiceDemandStart,
            kServiceErrorNormal, image, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(service, kNullScHandle);
        EXPECT_TRUE(StartService(service, 0, nullptr));
        // Waits for the script to end, so ran.txt is complete before the next round and the final
        // check use it. The service must still report running afterwards, as its state does not
        // follow the program.
        EXPECT_TRUE(WaitForServicePrograms(20000));
        ServiceStatus status;
        ASSERT_TRUE(QueryServiceStatus(service, &status));
        EXPECT_EQ(status.currentState, kServiceRunning);
        ServiceStatus stopped;
        ControlService(service, kServiceControlStop, &stopped);
        EXPECT_TRUE(DeleteService(service));
        CloseServiceHandle(service);
    }
    std::ifstream ran(remoteRoot / "drive_c" / "Svc" / "ran.txt");
    std::string text;
    std::getline(ran, text);
    // Expects the system account, the remote computer's folder rather than the local one, and that
    // computer's System32 as working directory.
    EXPECT_EQ(text, "SYSTEM|" + remoteRoot.string() + "|" +
                        (remoteRoot / "drive_c/Windows/System32").string());
    CloseServiceHandle(remote);
}

}  // namespace
}  // namespace platform
