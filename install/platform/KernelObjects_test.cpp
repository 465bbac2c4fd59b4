#include "platform/KernelObjects.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Security.h"
#include "platform/testsupport/ChildProcess.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

class KernelObjectsTest : public MachineTest {
  protected:
    // True when the second name opens the object the first one made.
    static bool SameObject(const char* first, const char* second) {
        const KernelHandle made = CreateMutex(nullptr, false, first);
        EXPECT_NE(made, kNullKernelHandle) << first;
        SetLastError(kSentinel);
        const KernelHandle other = CreateMutex(nullptr, false, second);
        EXPECT_NE(other, kNullKernelHandle) << second;
        const bool same = GetLastError() == kErrorAlreadyExists;
        CloseHandle(other);
        CloseHandle(made);
        return same;
    }
};

TEST_F(KernelObjectsTest, CreateAnswersAlreadyExistsWhileAHandleIsOpen) {
    SetLastError(kSentinel);
    const KernelHandle first = CreateMutex(nullptr, false, "Global\\Setup");
    ASSERT_NE(first, kNullKernelHandle);
    // A new object clears the last error.
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    SetLastError(kSentinel);
    const KernelHandle second = CreateMutex(nullptr, true, "Global\\Setup");
    ASSERT_NE(second, kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    // The initial-owner request of an existing mutex is ignored: another thread can take it.
    uint32_t result = kSentinel;
    std::thread([&] { result = WaitForSingleObject(first, 0); }).join();
    EXPECT_EQ(result, kWaitObject0);
    // That thread ended while owning it: the mutex is abandoned, and the waiter owns it.
    EXPECT_EQ(WaitForSingleObject(second, 0), kWaitAbandoned);
    EXPECT_TRUE(ReleaseMutex(second));
    ASSERT_TRUE(CloseHandle(first));
    ASSERT_TRUE(CloseHandle(second));
    // The last handle closed, the object is gone.
    SetLastError(kSentinel);
    EXPECT_EQ(OpenMutex(kMutexAllAccess, false, "Global\\Setup"), kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(KernelObjectsTest, OpenMutexFindsOnlyExistingObjects) {
    SetLastError(kSentinel);
    EXPECT_EQ(OpenMutex(kMutexAllAccess, false, "Missing"), kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    const KernelHandle made = CreateMutex(nullptr, false, "Present");
    const KernelHandle opened = OpenMutex(kMutexAllAccess, false, "Present");
    ASSERT_NE(opened, kNullKernelHandle);
    // A handle without SYNCHRONIZE cannot wait.
    const KernelHandle modifyOnly = OpenMutex(kMutexModifyState, false, "Present");
    SetLastError(kSentinel);
    EXPECT_EQ(WaitForSingleObject(modifyOnly, 0), kWaitFailed);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    for (KernelHandle handle : {made, opened, modifyOnly}) {
        EXPECT_TRUE(CloseHandle(handle));
    }
    SetLastError(kSentinel);
    EXPECT_FALSE(CloseHandle(made));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

struct NameCase {
    const char* os;
    machinetest::Windows windows;
    const char* first;
    const char* second;
    bool same;
};

class KernelObjectNameTest : public KernelObjectsTest,
                             public ::testing::WithParamInterface<NameCase> {};

TEST_P(KernelObjectNameTest, NameSpaces) {
    const NameCase& c = GetParam();
    UseWindows(c.windows);
    EXPECT_EQ(SameObject(c.first, c.second), c.same)
        << c.os << ": " << c.first << " / " << c.second;
}

INSTANTIATE_TEST_SUITE_P(
    Names, KernelObjectNameTest,
    ::testing::Values(
        // Names are case-sensitive.
        NameCase{"XP", machinetest::kXP, "Setup", "SETUP", false},
        // The console session of 2000, XP and 2003 is session 0: local is global.
        NameCase{"XP", machinetest::kXP, "Global\\Setup", "Setup", true},
        NameCase{"XP", machinetest::kXP, "Local\\Setup", "Setup", true},
        // Vista runs programs in session 1, apart from the global name space.
        NameCase{"Vista", machinetest::kVista, "Global\\Setup", "Setup", false},
        NameCase{"Vista", machinetest::kVista, "Local\\Setup", "Setup", true},
        NameCase{"Vista", machinetest::kVista, "Global\\Setup", "Global\\Setup", true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(KernelObjectsTest, BackslashOutsideAPrefixIsAMissingPath) {
    struct Case {
        machinetest::Windows windows;
        const char* name;
    } const cases[] = {
        {machinetest::kXP, "Dir\\Setup"},
        {machinetest::kXP, "Global\\Dir\\Setup"},
        // NT 4.0 has no name-space prefixes.
        {machinetest::kNT4, "Global\\Setup"},
        {machinetest::kWin95, "Global\\Setup"},
    };
    for (const Case& c : cases) {
        UseWindows(c.windows);
        SetLastError(kSentinel);
        EXPECT_EQ(CreateMutex(nullptr, false, c.name), kNullKernelHandle) << c.name;
        EXPECT_EQ(GetLastError(), kErrorPathNotFound) << c.name;
    }
}

TEST_F(KernelObjectsTest, OwnerWaitsAgainAndReleasesAsOftenAsItWaited) {
    const KernelHandle mutex = CreateMutex(nullptr, true, "Owned");
    EXPECT_EQ(WaitForSingleObject(mutex, 0), kWaitObject0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    SetLastError(kSentinel);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), kErrorNotOwner);
    CloseHandle(mutex);
}

TEST_F(KernelObjectsTest, TimedWaitAdvancesTheManualClockByItsTimeout) {
    const KernelHandle mutex = CreateMutex(nullptr, true, "Held");
    uint32_t result = kSentinel;
    uint64_t waited = 0;
    bool released = false;
    std::thread([&] {
        const uint64_t start = Clock::TickCount();
        result = WaitForSingleObject(mutex, 500);
        waited = Clock::TickCount() - start;
        // Not the owner: the release fails.
        released = ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(result, kWaitTimeout);
    EXPECT_EQ(waited, 500u);
    EXPECT_FALSE(released);
    // Released by its owner, another thread gets it.
    ASSERT_TRUE(ReleaseMutex(mutex));
    std::thread([&] {
        result = WaitForSingleObject(mutex, 500);
        ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(result, kWaitObject0);
    CloseHandle(mutex);
}

TEST_F(KernelObjectsTest, AnotherProcessSeesTheMutexAndHoldsIt) {
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const KernelHandle mutex = CreateMutex(nullptr, false, "Global\\Shared");
        const char report = mutex != kNullKernelHandle && GetLastError() == kErrorSuccess &&
                                    WaitForSingleObject(mutex, 0) == kWaitObject0
                                ? 'y'
                                : 'n';
        (void)!write(toParent[1], &report, 1);
        char go = 0;
        (void)!read(toChild[0], &go, 1);
        // Ends without releasing: the mutex is abandoned.
        _exit(0);
    }
    char report = 0;
    ASSERT_EQ(read(toParent[0], &report, 1), 1);
    ASSERT_EQ(report, 'y');
    SetLastError(kSentinel);
    const KernelHandle mutex = CreateMutex(nullptr, false, "Global\\Shared");
    ASSERT_NE(mutex, kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    const uint64_t start = Clock::TickCount();
    EXPECT_EQ(WaitForSingleObject(mutex, 500), kWaitTimeout);
    EXPECT_EQ(Clock::TickCount() - start, 500u);

    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    // The child ends without releasing: even before it is reaped, the mutex is abandoned.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(WaitForSingleObject(mutex, 500), kWaitAbandoned);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) {
        close(fd);
    }
}

// Events: Windows answers CreateEvent of an existing event with that event and 183, OpenEvent of
// a missing name with 2, and a name held by another kind of object with 6.
TEST_F(KernelObjectsTest, EventsShareTheNameSpaceWithTheirAnswers) {
    SetLastError(kSentinel);
    const KernelHandle event = CreateEvent(nullptr, false, false, "Ready");
    ASSERT_NE(event, kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    const KernelHandle again = CreateEvent(nullptr, true, true, "Ready");
    ASSERT_NE(again, kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    // The reset kind and state of the existing event stay.
    EXPECT_EQ(WaitForSingleObject(again, 0), kWaitTimeout);

    EXPECT_EQ(OpenEvent(kEventAllAccess, false, "Missing"), kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    const KernelHandle mutex = CreateMutex(nullptr, false, "Taken");
    EXPECT_EQ(CreateEvent(nullptr, false, false, "Taken"), kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    EXPECT_EQ(OpenFileMapping(kFileMapWrite, false, "Ready"), kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    // SetEvent on a mutex handle is refused.
    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);

    CloseHandle(event);
    CloseHandle(again);
    // The last handle closed: the event is gone.
    EXPECT_EQ(OpenEvent(kEventAllAccess, false, "Ready"), kNullKernelHandle);
    CloseHandle(mutex);
}

TEST_F(KernelObjectsTest, AutoResetEventWakesOneWaitManualResetStaysSet) {
    const KernelHandle automatic = CreateEvent(nullptr, false, false, "");
    const KernelHandle manual = CreateEvent(nullptr, true, false, "");
    ASSERT_TRUE(SetEvent(automatic));
    ASSERT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(automatic, 0), kWaitObject0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), kWaitTimeout);
    EXPECT_EQ(WaitForSingleObject(manual, 0), kWaitObject0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), kWaitObject0);
    ASSERT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), kWaitTimeout);
    // A handle opened without EVENT_MODIFY_STATE cannot set it.
    const KernelHandle named = CreateEvent(nullptr, false, false, "Named");
    const KernelHandle syncOnly = OpenEvent(kSynchronize, false, "Named");
    ASSERT_NE(syncOnly, kNullKernelHandle);
    EXPECT_FALSE(SetEvent(syncOnly));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    for (KernelHandle handle : {automatic, manual, named, syncOnly}) {
        CloseHandle(handle);
    }
}

// Windows: a mapping backed by the paging file is shared memory; every view of it, in any
// process, sees the same bytes; an offset off the 64 KB granularity gives 1132.
TEST_F(KernelObjectsTest, MappingIsOneBlockForEveryProcess) {
    EXPECT_EQ(CreateFileMapping(nullptr, kPageReadWrite, 0, 0, "Empty"), kNullKernelHandle);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    const KernelHandle mapping = CreateFileMapping(nullptr, kPageReadWrite, 0, 520, "Block");
    ASSERT_NE(mapping, kNullKernelHandle);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, kFileMapWrite, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[519], 0);
    EXPECT_EQ(MapViewOfFile(mapping, kFileMapWrite, 0, 1, 0), nullptr);
    EXPECT_EQ(GetLastError(), kErrorMappedAlignment);
    EXPECT_EQ(MapViewOfFile(mapping, kFileMapWrite, 0, 0, 521), nullptr);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);

    testsupport::ChildProcess child([](char request) {
        const KernelHandle opened = OpenFileMapping(kFileMapWrite, false, "Block");
        auto* seen = static_cast<char*>(MapViewOfFile(opened, kFileMapWrite, 0, 0, 520));
        if (seen == nullptr) {
            return 'n';
        }
        const char found = seen[100];
        seen[200] = request;
        UnmapViewOfFile(seen);
        CloseHandle(opened);
        return found;
    });
    view[100] = 'p';
    EXPECT_EQ(child.Ask('c'), 'p');
    EXPECT_EQ(view[200], 'c');
    EXPECT_TRUE(child.Finish());

    // The view keeps the block after its handle is closed.
    ASSERT_TRUE(CloseHandle(mapping));
    const KernelHandle second = CreateFileMapping(nullptr, kPageReadWrite, 0, 520, "Block");
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    CloseHandle(second);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    // Gone with its last view: a new block starts empty.
    const KernelHandle fresh = CreateFileMapping(nullptr, kPageReadWrite, 0, 520, "Block");
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    auto* freshView = static_cast<char*>(MapViewOfFile(fresh, kFileMapRead, 0, 0, 0));
    ASSERT_NE(freshView, nullptr);
    EXPECT_EQ(freshView[100], 0);
    UnmapViewOfFile(freshView);
    CloseHandle(fresh);
}

// Windows: a thread's handle is signalled when the thread has ended; its exit code reads 259
// until then.
TEST_F(KernelObjectsTest, ThreadHandleIsSignalledWhenItsFunctionReturns) {
    const KernelHandle gate = CreateEvent(nullptr, true, false, "");
    uint32_t threadId = 0;
    const KernelHandle thread = CreateThread(
        nullptr, 0,
        [gate] { return WaitForSingleObject(gate, kInfinite) == kWaitObject0 ? 7u : 1u; }, 0,
        &threadId);
    ASSERT_NE(thread, kNullKernelHandle);
    EXPECT_NE(threadId, 0u);
    uint32_t code = kSentinel;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 259u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), kWaitTimeout);
    ASSERT_TRUE(SetEvent(gate));
    EXPECT_EQ(WaitForSingleObject(thread, kInfinite), kWaitObject0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
    CloseHandle(gate);
}

// A thread of the layer may end while its process exits: its last steps still find the clock.
std::atomic<bool> exiting{false};
KernelHandle exitingThread = kNullKernelHandle;

TEST_F(KernelObjectsTest, ThreadsMayEndWhileTheProcessExits) {
    for (int run = 0; run < 5; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            exitingThread = CreateThread(
                nullptr, 0,
                [] {
                    exiting.wait(false);
                    return 0u;
                },
                0, nullptr);
            // Runs before the layer's own state is destroyed: lets the thread end and waits
            // until it has reported its end, so that its last steps meet the process's exit.
            std::atexit([] {
                exiting = true;
                exiting.notify_all();
                WaitForSingleObject(exitingThread, kInfinite);
            });
            std::exit(exitingThread != kNullKernelHandle ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// Several threads on the manual clock: a wait's time-out comes only when every thread is
// waiting, so a thread that answers is never overtaken by the other's time-out.
TEST_F(KernelObjectsTest, ManualClockWaitsForEveryThreadBeforeATimeout) {
    const KernelHandle request = CreateEvent(nullptr, false, false, "");
    const KernelHandle reply = CreateEvent(nullptr, false, false, "");
    const KernelHandle thread = CreateThread(
        nullptr, 0,
        [&] {
            uint32_t answered = 0;
            // Polls with short time-outs, as a listener does.
            for (int i = 0; i < 1000 && answered < 3; ++i) {
                if (WaitForSingleObject(request, 10) == kWaitObject0) {
                    SetEvent(reply);
                    ++answered;
                }
            }
            return answered;
        },
        0, nullptr);
    for (int i = 0; i < 3; ++i) {
        const uint64_t start = Clock::TickCount();
        ASSERT_TRUE(SetEvent(request));
        EXPECT_EQ(WaitForSingleObject(reply, 250), kWaitObject0) << i;
        EXPECT_LT(Clock::TickCount() - start, 250u) << i;
    }
    EXPECT_EQ(WaitForSingleObject(thread, kInfinite), kWaitObject0);
    // Nobody answers now: the wait times out after exactly its time on the clock.
    const uint64_t start = Clock::TickCount();
    EXPECT_EQ(WaitForSingleObject(reply, 250), kWaitTimeout);
    EXPECT_EQ(Clock::TickCount() - start, 250u);
    CloseHandle(thread);
    CloseHandle(request);
    CloseHandle(reply);
}

// Windows: opening a named object checks the opener's token against the object's access list;
// a right it does not grant gives 5.
TEST_F(KernelObjectsTest, NamedObjectsKeepTheirAccessListForOtherUsers) {
    Acl acl;
    ASSERT_TRUE(InitializeAcl(&acl, 1024, kAclRevision));
    ASSERT_TRUE(AddAccessAllowedAce(&acl, kAclRevision, kGenericAll, CurrentUserSid()));
    ASSERT_TRUE(AddAccessAllowedAce(&acl, kAclRevision, kGenericAll,
                                    MakeWellKnownSid(WellKnownSid::kBuiltinAdministrators)));
    SecurityDescriptor descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, kSecurityDescriptorRevision));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, true, &acl, false));
    const SecurityAttributes security{&descriptor, false};
    const KernelHandle event = CreateEvent(&security, false, false, "Private");
    const KernelHandle mutex = CreateMutex(&security, false, "PrivateFree");
    const KernelHandle mapping = CreateFileMapping(&security, kPageReadWrite, 0, 16, "PrivateMem");
    ASSERT_NE(mapping, kNullKernelHandle);

    // The creator's own user opens them.
    const KernelHandle own = OpenEvent(kEventAllAccess, false, "Private");
    EXPECT_NE(own, kNullKernelHandle);
    CloseHandle(own);

    std::vector<uint32_t> errors;
    const KernelHandle other = CreateThread(
        nullptr, 0,
        [&] {
            ImpersonateUser("guest", {"Users"});
            SetLastError(kSentinel);
            errors.push_back(OpenEvent(kEventAllAccess, false, "Private") == 0 ? GetLastError()
                                                                               : 0);
            errors.push_back(CreateEvent(nullptr, false, false, "Private") == 0 ? GetLastError()
                                                                                : 0);
            errors.push_back(OpenMutex(kSynchronize, false, "PrivateFree") == 0 ? GetLastError()
                                                                                : 0);
            errors.push_back(
                OpenFileMapping(kFileMapWrite, false, "PrivateMem") == 0 ? GetLastError() : 0);
            RevertToSelf();
            return 0u;
        },
        0, nullptr);
    ASSERT_EQ(WaitForSingleObject(other, kInfinite), kWaitObject0);
    EXPECT_EQ(errors, (std::vector<uint32_t>{kErrorAccessDenied, kErrorAccessDenied,
                                             kErrorAccessDenied, kErrorAccessDenied}));
    for (KernelHandle handle : {event, mutex, mapping, other}) {
        CloseHandle(handle);
    }
}

}  // namespace
}  // namespace platform
