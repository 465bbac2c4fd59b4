// The process-wide state of the core registers with the one reset of the library
// (platform/TestReset.h) as it is first used.
#include "platform/TestReset.h"

#include <gtest/gtest.h>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/RebootFlag.h"
#include "core/SystemPath.h"
#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace {

using CoreResetTest = MachineTest;

TEST_F(CoreResetTest, OneEntryPointResetsTheCoresState) {
    GetDebugLog().SetTestMode(true);
    SystemPath::SetWorkingDir("C:\\Pkg");
    FileOp::SetDeferredRemoval(true);
    RebootFlag::Raise();

    platform::ResetAllForTests();
    EXPECT_FALSE(GetDebugLog().GetTestMode());
    EXPECT_EQ(SystemPath::GetWorkingDir(), "");
    EXPECT_FALSE(FileOp::IsRemovalDeferred());
    EXPECT_FALSE(RebootFlag::IsRaised());
    platform::Machine::UseFolder(Root());
}

}  // namespace
