/*
 * Runs the action against a real test library that notes the calls it receives. The fixture holds
 * its own load of that library, so the notes outlive the action's loads and can be read after
 * Perform. The cases cover the order of calls, the log line of each failure and the folders
 * searched for a bare name.
 */
#include "actions/RunLibAction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "core/SystemPath.h"
#include "platform/FileIo.h"
#include "platform/Library.h"
#include "platform/Machine.h"

namespace {

using CallsFunction = const char* (*)();
using ResetFunction = void (*)(int32_t);

// The test library as a Windows path of the host.
std::string LibraryPath() {
    return platform::WindowsPath(VANTREL_TEST_ACTION_LIBRARY);
}

// Takes the fields by value because the constructor needs a vector it can change and empty.
std::unique_ptr<RunLibAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<RunLibAction>(fields);
}

class RunLibActionTest : public actiontest::ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        // The test's own load shares the library's state with the action's loads.
        library_ = platform::LoadLibrary(LibraryPath());
        ASSERT_NE(library_, nullptr);
        // Resets the library's state, which could otherwise carry calls over from an earlier test.
        reinterpret_cast<ResetFunction>(platform::GetProcAddress(library_, "TestReset"))(0);
    }
    void TearDown() override {
        platform::FreeLibrary(library_);
        SystemPath::ResetForTests();
        ActionTest::TearDown();
    }
    // Reads the library's notes as one text, each call written as "name(argument);" in the order
    // received.
    std::string Calls() const {
        return reinterpret_cast<CallsFunction>(platform::GetProcAddress(library_, "TestCalls"))();
    }

    platform::ModuleHandle library_ = nullptr;
};

TEST_F(RunLibActionTest, SetupDebugLogIsCalledFirstThenTheExport) {
    auto action = Line({LibraryPath(), "RunMe", "hello world"});
    EXPECT_TRUE(action->Perform());
    EXPECT_EQ(Calls(), std::string("SetupDebugLog(") + logtest::kLogPath + ");RunMe(hello world);");
    // A second run on the same object goes through the release of the first load before loading
    // again.
    EXPECT_TRUE(action->Perform());
}

TEST_F(RunLibActionTest, FailuresGiveTheirLogLines) {
    EXPECT_FALSE(Line({LibraryPath(), "RunMe", "fail"})->Perform());
    EXPECT_TRUE(Logged("RunLibAction::Perform: The function RunMe failed."));
    EXPECT_FALSE(Line({LibraryPath(), "NoSuchExport", "x"})->Perform());
    EXPECT_TRUE(Logged("RunLibAction::Perform: Call to the function NoSuchExport failed."));
    // 126 is the Windows code for a module that was not found.
    EXPECT_FALSE(Line({"C:\\Pkg\\missing.dll", "RunMe", "x"})->Perform());
    EXPECT_TRUE(
        Logged("RunLibAction::Perform: could not load the DLLmissing.dll. (error code: 126)"));
    // This file exists but is no loadable library, hence 193 (bad executable format) instead of
    // 126.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\windows.dll", "MZ\x90"));
    EXPECT_FALSE(Line({"C:\\Pkg\\windows.dll", "RunMe", "x"})->Perform());
    EXPECT_TRUE(
        Logged("RunLibAction::Perform: could not load the DLLwindows.dll. (error code: 193)"));
}

TEST_F(RunLibActionTest, ABareNameIsLookedForInThePackageNotInTheCurrentDirectory) {
    ASSERT_TRUE(MakeDirs("C:\\Pkg"));
    ASSERT_TRUE(MakeDirs("C:\\Current"));
    // A loadable copy lies in the current directory, so the failure below shows that this
    // directory is not searched. The copy is named .so although the line asks for .dll: the host's
    // form of the library name.
    std::filesystem::copy_file(VANTREL_TEST_ACTION_LIBRARY, HostPath("C:\\Current\\helper.so"));
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\Current"));
    SystemPath::SetWorkingDir("C:\\Pkg");
    EXPECT_FALSE(Line({"helper.dll", "RunMe", "x"})->Perform());
    EXPECT_TRUE(
        Logged("RunLibAction::Perform: could not load the DLLhelper.dll. (error code: 126)"));
    // The same line succeeds once the copy is in the package's folder, so only the location made
    // the difference.
    std::filesystem::copy_file(VANTREL_TEST_ACTION_LIBRARY, HostPath("C:\\Pkg\\helper.so"));
    EXPECT_TRUE(Line({"helper.dll", "RunMe", "x"})->Perform());
}

}  // namespace
