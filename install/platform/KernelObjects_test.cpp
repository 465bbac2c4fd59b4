#include "platform/KernelObjects.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

constexpr uint32_t kSentinel = 0xdeadbeef;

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

}  // namespace
}  // namespace platform
