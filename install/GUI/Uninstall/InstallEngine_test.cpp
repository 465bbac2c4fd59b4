/*
 * Runs InstallEngine, alone and through EngineCall, against a fake library that records its calls.
 * The cases are a full run, a library that is absent and one that lacks an export. The log is
 * compared too, because the return values alone do not show why a call gave false.
 */
#include "Uninstall/InstallEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Uninstall/EngineCall.h"
#include "Uninstall/testsupport/FakeEngine.h"
#include "core/testsupport/LogTestSupport.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using uninstalltest::FakeEngine;

constexpr char kScript[] = "C:\\Temp\\uninstall.isf";

class InstallEngineTest : public logtest::LogTest {
  protected:
    // Only builds the call; whether a library exists at that path depends on the test installing
    // the fake.
    static EngineCall Call() {
        return EngineCall(PathObject(FakeEngine::kLibraryPath), PathObject(kScript), "de", "a=1\n",
                          logtest::kLogPath);
    }
};

TEST_F(InstallEngineTest, ARunCallsTheExportsInOrderOnOneLoad) {
    FakeEngine fake;
    ASSERT_TRUE(fake.Install());
    fake.SetRebootAlert(true);
    ASSERT_TRUE(WriteFile(kScript, "[Uninstall]\r\nA=2\r\n"));
    const EngineCall::Result result = Call().Run();
    EXPECT_TRUE(result.done);
    EXPECT_TRUE(result.rebootAlert);
    EXPECT_THAT(fake.Calls(),
                ElementsAre("SetupGuiIpc", "SetLanguageA(de)", "SetTestMode(1)",
                            "DoUninstallA(C:\\Temp\\uninstall.isf|a=1\n|C:\\Temp\\debug.log)",
                            "GetRebootAlert"));
    // The recorded text equals the file written above, so the script could be read at the path
    // handed over.
    EXPECT_THAT(fake.Scripts(), ElementsAre("[Uninstall]\r\nA=2\r\n"));
    EXPECT_THAT(LogLines(), Not(Contains(StartsWith("InstallEngine::"))));
}

// No fake is installed, so the load fails with 126, the Windows code for a module not found. Run
// still makes its five calls, and each lookup logs one line, hence five notLoaded entries after
// the load error.
TEST_F(InstallEngineTest, AMissingLibraryIsLoggedOnceAndEachCallAfterIt) {
    const EngineCall::Result result = Call().Run();
    EXPECT_FALSE(result.done);
    EXPECT_FALSE(result.rebootAlert);
    const std::string notLoaded = "InstallEngine::ourGetProcAddress: DLL has not been loaded.";
    EXPECT_THAT(LogLines(), ElementsAre("InstallEngine::loadTheDll: could not load "
                                        "C:\\Package\\install\\x64\\engine.dll (error code: 126)",
                                        notLoaded, notLoaded, notLoaded, notLoaded, notLoaded));
}

TEST_F(InstallEngineTest, AMissingExportGivesItsNeutralResultSilently) {
    FakeEngine fake;
    ASSERT_TRUE(fake.Install(FakeEngine::Exports::kWithoutRebootAlert));
    // Set to true so that the false expected below can only come from the missing export.
    fake.SetRebootAlert(true);
    InstallEngine engine{PathObject(FakeEngine::kLibraryPath)};
    EXPECT_TRUE(engine.IsLoaded());
    EXPECT_FALSE(engine.GetRebootAlert());
    // The module is loaded, so a failed lookup gives null without the "not loaded" line.
    EXPECT_EQ(engine.ourGetProcAddress("DoInstallA"), nullptr);
    EXPECT_THAT(fake.Calls(), IsEmpty());
    EXPECT_THAT(LogLines(), IsEmpty());
}

}  // namespace
