/*
 * Checks the mutex wrapper against the system's view of it: the name it is registered under, who
 * owns it, and what is logged on failure. Ownership belongs to a thread and the owner can take the
 * mutex again, so contention is tested from a second thread or a child process.
 */
#include "core/Mutex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "core/testsupport/ServiceTestSupport.h"
#include "platform/Clock.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/testsupport/ChildProcess.h"

namespace {

using servicetest::ServiceTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using MutexTest = ServiceTest;

struct NameCase {
    const char* os;
    machinetest::Windows windows;
    const char* systemName;  // the name the system knows the mutex by
};

class MutexNameTest : public MutexTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(MutexNameTest, NameIsGlobalFromWindows2000On) {
    const NameCase& c = GetParam();
    UseWindows(c.windows);
    Mutex mutex("VantrelSetup");
    EXPECT_FALSE(mutex.AlreadyExisted());
    // Opening by the literal system name proves which name the constructor used; a wrong prefix
    // would give a null handle here.
    const platform::KernelHandle opened =
        platform::OpenMutex(platform::kMutexAllAccess, false, c.systemName);
    EXPECT_NE(opened, platform::kNullKernelHandle) << c.os << " " << platform::GetLastError();
    platform::CloseHandle(opened);
    EXPECT_THAT(LogLines(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Systems, MutexNameTest,
    ::testing::Values(NameCase{"NT4", machinetest::kNT4, "VantrelSetup"},
                      NameCase{"Win98", machinetest::kWin98, "VantrelSetup"},
                      NameCase{"Win2000", machinetest::kWin2000, "Global\\VantrelSetup"},
                      // On Vista the global name space is apart from the session's.
                      NameCase{"Vista", machinetest::kVista, "Global\\VantrelSetup"}),
    [](const auto& info) { return std::string(info.param.os); });

TEST_F(MutexTest, SecondObjectFindsItExisting) {
    Mutex first("VantrelSetup");
    Mutex second("VantrelSetup");
    EXPECT_FALSE(first.AlreadyExisted());
    EXPECT_TRUE(second.AlreadyExisted());
}

TEST_F(MutexTest, DestructorReleasesForTheNextOwner) {
    {
        Mutex mutex("VantrelSetup");
        Mutex keepAlive("VantrelSetup");
        ASSERT_TRUE(mutex.Wait(0));
        // Starts as the opposite of the expected result, so the check fails if the thread never
        // stores its answer.
        bool taken = true;
        std::thread([&] {
            Mutex other("VantrelSetup");
            taken = other.Wait(0);
        }).join();
        EXPECT_FALSE(taken);
    }
    Mutex mutex("VantrelSetup");
    bool taken = false;
    std::thread([&] {
        Mutex other("VantrelSetup");
        // The object named other is destroyed when the thread function ends, which gives the mutex
        // back before join returns.
        taken = other.Wait(0);
    }).join();
    EXPECT_TRUE(taken);
    // Not owned by this thread: nothing to release.
    EXPECT_FALSE(mutex.Release());
}

TEST_F(MutexTest, AnotherProcessSeesItAndHoldsIt) {
    Mutex mutex("VantrelSetup");
    // The child opens the mutex on 'o' and answers 'y' when it existed and the child took it; on
    // 'r' its Mutex goes, which releases the mutex.
    std::unique_ptr<Mutex> other;
    platform::testsupport::ChildProcess child([&other](char request) {
        if (request == 'o') {
            other = std::make_unique<Mutex>("VantrelSetup");
            return other->AlreadyExisted() && other->Wait(0) ? 'y' : 'n';
        }
        other.reset();
        return 'r';
    });
    // The other process opened the existing mutex and owns it now.
    ASSERT_EQ(child.Ask('o'), 'y');
    const uint64_t before = platform::Clock::TickCount();
    // The child owns the mutex, so this wait runs into its time-out; the exact comparison below
    // requires the tick count to advance by precisely 500.
    EXPECT_FALSE(mutex.Wait(500));
    EXPECT_EQ(platform::Clock::TickCount() - before, 500u);
    // The child has to release before it finishes. If it ended as the owner, the next wait would
    // report an abandoned mutex, which Wait turns into false.
    ASSERT_EQ(child.Ask('r'), 'r');
    ASSERT_TRUE(child.Finish());
    EXPECT_TRUE(mutex.Wait(500));
    EXPECT_TRUE(mutex.Release());
}

TEST_F(MutexTest, FailureIsLoggedAndEveryOperationFails) {
    // The second backslash makes the name invalid, and creation fails with error 3, path not
    // found. The log shows the name after the prefix was added, which is the one the system
    // refused.
    Mutex mutex("Bad\\Name");
    EXPECT_FALSE(mutex.Wait(0));
    EXPECT_FALSE(mutex.Release());
    EXPECT_THAT(LogLines(), ElementsAre("Mutex::ctor: Could not get a handle to the mutex.",
                                        "\tMutex name: Global\\Bad\\Name", "\tError code: 3"));
}

}  // namespace
