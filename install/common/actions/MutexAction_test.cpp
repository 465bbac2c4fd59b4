#include "actions/MutexAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "platform/Clock.h"
#include "platform/KernelObjects.h"
#include "platform/testsupport/ChildProcess.h"

namespace {

std::unique_ptr<MutexAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<MutexAction>(fields);
}

using MutexActionTest = actiontest::ActionTest;

TEST_F(MutexActionTest, AFreeMutexIsHeldForTheHoldTimeThenReleased) {
    const uint64_t start = platform::Clock::TickCount();
    EXPECT_TRUE(Line({"Create", "VntInstall", "2000"})->Perform());
    EXPECT_EQ(platform::Clock::TickCount() - start, 2000u);
    // Released and closed: nobody holds it, so it is gone.
    EXPECT_EQ(platform::OpenMutex(platform::kMutexAllAccess, false, "Global\\VntInstall"),
              platform::kNullKernelHandle);
}

TEST_F(MutexActionTest, AMutexOwnedElsewhereIsGivenUpAfterHalfASecond) {
    // Another process owns the mutex until it is asked to let go.
    platform::testsupport::ChildProcess other([](char request) {
        static platform::KernelHandle held = platform::kNullKernelHandle;
        if (request == 'o') {
            held = platform::CreateMutex(nullptr, true, "Global\\VntInstall");
            return held != platform::kNullKernelHandle ? 'y' : 'n';
        }
        platform::ReleaseMutex(held);
        platform::CloseHandle(held);
        return 'y';
    });
    ASSERT_EQ(other.Ask('o'), 'y');
    const uint64_t start = platform::Clock::TickCount();
    EXPECT_TRUE(Line({"create", "VntInstall", "2000"})->Perform());
    const uint64_t waited = platform::Clock::TickCount() - start;
    EXPECT_GE(waited, 500u);
    EXPECT_LT(waited, 600u);
    ASSERT_EQ(other.Ask('r'), 'y');
    EXPECT_TRUE(other.Finish());
}

TEST_F(MutexActionTest, UnknownOperationsFailAndEqualityLooksAtNameAndTime) {
    auto action = Line({"Open", "VntInstall", "10"});
    EXPECT_TRUE(Logged("MutexAction::ctor: Invalid operation: Open"));
    EXPECT_FALSE(action->Perform());
    EXPECT_TRUE(Line({"Create", "Name", "x"})->Perform());  // no number: no hold
    auto create = Line({"Create", "VntInstall", "10"});
    EXPECT_TRUE(create->IsEqual(*Line({"CREATE", "vntinstall", "10"})));
    EXPECT_FALSE(create->IsEqual(*Line({"Create", "VntInstall", "20"})));
}

}  // namespace
