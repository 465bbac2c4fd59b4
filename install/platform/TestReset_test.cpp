/*
 * Two small reset functions write their names into one shared string, which shows which of the
 * registered functions ran and in what order.
 */
#include "platform/TestReset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Clock.h"
#include "platform/FileInUse.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

std::string g_calls;

void ResetFirst() {
    g_calls += "first ";
}

void ResetSecond() {
    g_calls += "second ";
}

class TestResetTest : public MachineTest {
  protected:
    void TearDown() override {
        g_calls.clear();
        MachineTest::TearDown();
    }
};

TEST_F(TestResetTest, RegisteredResetsRunOnceEachTheLatestFirst) {
    EXPECT_TRUE(RegisterTestReset(&ResetFirst));
    EXPECT_TRUE(RegisterTestReset(&ResetSecond));
    // The repeat does not move ResetFirst to the latest place: it keeps its earlier one, and so
    // runs after ResetSecond.
    EXPECT_TRUE(RegisterTestReset(&ResetFirst));
    g_calls.clear();
    ResetAllForTests();
    EXPECT_EQ(g_calls, "second first ");
    Machine::UseFolder(Root());
}

TEST_F(TestResetTest, ThePlatformLayerAndInjectedErrorsAreResetToo) {
    InjectFileError("C:\\x.txt", FileAccess::kWrite, kErrorDiskFull);
    SetLastError(kErrorAccessDenied);
    // Both the last error and the injected disk-full error are set before this call, so the checks
    // below fail if either outlives it.
    ResetAllForTests();
    EXPECT_FALSE(Clock::IsManual());
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    Machine::UseFolder(Root());
    EXPECT_EQ(CheckFileAccess("C:\\x.txt", FileAccess::kWrite), 0u);
}

}  // namespace
}  // namespace platform
