/*
 * Checks the recorded shell launches: what ShellExecute and ShellExecuteEx log, what they answer,
 * and how a scripted answer turns into a failure. Both calls share one log and one answer, which
 * the tests set with SetShellExecuteAnswer and clear with ResetShellExecuteForTests.
 */
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/LastError.h"
#include "platform/Process.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

class ShellExecuteTest : public MachineTest {};

TEST_F(ShellExecuteTest, EveryCallIsRecordedAndAnswersFortyTwo) {
    // ShellExecute returns a value above 32 when the shell carried out the verb.
    EXPECT_EQ(ShellExecute(0x10, "open", "http://h/", "", "", kSwShowNormal), kShellExecuteDone);
    ShellExecuteInfo info;
    info.mask = kSeeMaskNoAsync;
    info.verb = "openas";
    info.file = "C:\\Docs\\readme.xyz";
    info.show = kSwShowNormal;
    // Starts from a value that is not the expected answer, so the check below proves that the call
    // wrote the field.
    info.instApp = static_cast<int>(kSentinel);
    SetLastError(kSentinel);
    EXPECT_TRUE(ShellExecuteEx(&info));
    EXPECT_EQ(info.instApp, kShellExecuteDone);
    // Success leaves the last error as it was.
    EXPECT_EQ(GetLastError(), kSentinel);

    // The first two members tell the plain call from the Ex call and give its mask, which is 0 for
    // the plain one.
    const std::vector<ShellExecuteCall> expected{
        {false, 0, 0x10, "open", "http://h/", "", "", kSwShowNormal},
        {true, kSeeMaskNoAsync, 0, "openas", "C:\\Docs\\readme.xyz", "", "", kSwShowNormal},
    };
    EXPECT_EQ(ShellExecuteCalls(), expected);
}

// A scripted shell answer and the last error that ShellExecuteEx must set for it.
struct FailureCase {
    int answer;
    uint32_t lastError;
};

// ShellExecuteEx fails with the Windows error of the shell's answer.
const FailureCase kFailures[] = {
    {kSeErrNoAssoc, kErrorNoAssociation},
    {2, kErrorFileNotFound},
    {3, kErrorPathNotFound},
    {5, kErrorAccessDenied},
    {26, kErrorSharingViolation},
    {32, 1157},
};

TEST_F(ShellExecuteTest, AnAnswerOfThirtyTwoOrBelowIsAFailure) {
    // The plain call hands the answer back unchanged, while the Ex call returns false and puts the
    // answer in instApp. The table ends at 32, the highest value that still means failure.
    for (const FailureCase& c : kFailures) {
        SetShellExecuteAnswer(c.answer);
        EXPECT_EQ(ShellExecute(0, "open", "a.xyz", "", "", kSwShowNormal), c.answer);
        ShellExecuteInfo info;
        info.file = "a.xyz";
        SetLastError(kSentinel);
        EXPECT_FALSE(ShellExecuteEx(&info)) << c.answer;
        EXPECT_EQ(info.instApp, c.answer);
        EXPECT_EQ(GetLastError(), c.lastError) << c.answer;
    }
    SetLastError(kSentinel);
    // With no structure there is nowhere to store an answer, so the last error alone carries the
    // reason.
    EXPECT_FALSE(ShellExecuteEx(nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

TEST_F(ShellExecuteTest, TheResetForgetsCallsAndAnswer) {
    SetShellExecuteAnswer(kSeErrNoAssoc);
    ShellExecute(0, "open", "a.xyz", "", "", kSwShowNormal);
    ResetShellExecuteForTests();
    EXPECT_TRUE(ShellExecuteCalls().empty());
    EXPECT_EQ(ShellExecute(0, "open", "a.xyz", "", "", kSwShowNormal), kShellExecuteDone);
}

}  // namespace
}  // namespace platform
