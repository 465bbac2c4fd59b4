#include "engine/EngineApi.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "core/FileOp.h"
#include "engine/OwnedTransfer.h"
#include "platform/MessageQueue.h"
#include "platform/testsupport/MachineTest.h"
#include "script/testsupport/ProductTestSupport.h"
#include "uninstalllog/UninstallLog.h"

namespace {

class EngineApiTest : public MachineTest {};

TEST_F(EngineApiTest, SetGuiHwndTwiceFreesTheFirstSink) {
    SetGuiHwnd(0x10010);
    GuiEngineTransfer* first = OwnedTransfer::Get();
    ASSERT_NE(first, nullptr);
    SetGuiHwnd(0x10012);
    EXPECT_NE(OwnedTransfer::Get(), nullptr);
    DllMain(nullptr, VANTREL_DLL_PROCESS_DETACH, nullptr);
    EXPECT_EQ(OwnedTransfer::Get(), nullptr);
    // The detach of an ending process frees nothing.
    SetGuiHwnd(0x10014);
    int exiting = 0;
    DllMain(nullptr, VANTREL_DLL_PROCESS_DETACH, &exiting);
    EXPECT_NE(OwnedTransfer::Get(), nullptr);
    EXPECT_EQ(GetErrorCode(), 0);
    EXPECT_EQ(GetDllVersion(), 1);
}

// ---- The install and uninstall exports ----

class EngineRunExportTest : public producttest::ProductTest {
  protected:
    static constexpr char kScript[] = "C:\\Pkg\\setup.isf";
    static constexpr char kRunLog[] = "C:\\Logs\\run.log";

    void SetUp() override {
        ProductTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Logs"));
        const std::string config = producttest::kConfigDir;
        ASSERT_TRUE(WriteFile(config + "\\product.ini", "[GENERAL]\nProductKey=Vnt\n"));
        ASSERT_TRUE(WriteFile(config + "\\install.map", "[Components]\nTools=tools.cif\n"));
        ASSERT_TRUE(WriteFile(config + "\\tools.cif",
                              "[Tools]\n[Tools_Actions]\n"
                              "RegistryEntry,ADD,HKLM,SOFTWARE\\Vantrel\\Tools,Path,STR,1\n"));
        ASSERT_TRUE(WriteFile(config + "\\Uninstall.cif", "[Tools]\n"));
        ASSERT_TRUE(WriteFile(kScript, "[Install]\nTools=1\n[Uninstall]\nTools=1\n"));
    }
    static std::string LogPath() { return UninstallLog::GetLogPath().GetFullPath(); }
};

// A script that does not load: false, the uninstall log as it was, and the abort line in the log
// file of this run, also in the first run of a process.
TEST_F(EngineRunExportTest, AScriptThatDoesNotLoadAbortsWithoutSavingTheUninstallLog) {
    const std::string earlier = "[Install]\r\nOther,Else=1\r\n";
    ASSERT_TRUE(WriteFile(LogPath(), earlier));
    struct Case {
        bool (*run)(const char*, const char*, const char*);
        const char* line;
    };
    for (const Case& c : {Case{&DoInstallA, "Engine.Initialize failed. Aborting install."},
                          Case{&DoUninstallA, "Engine.Initialize failed. Aborting uninstall."}}) {
        DebugLog::ResetForTests();
        FileOp::Remove(PathObject(kRunLog), 0);
        EXPECT_FALSE(c.run("C:\\Pkg\\missing.isf", "", kRunLog));
        EXPECT_EQ(ReadFile(LogPath()), earlier);
        const std::vector<std::string> lines = logtest::SplitLogLines(ReadFile(kRunLog));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.line);
    }
    EXPECT_FALSE(DoInstallW(L"C:\\Pkg\\missing.isf", nullptr, nullptr));
    EXPECT_EQ(ReadFile(LogPath()), earlier);
}

TEST_F(EngineRunExportTest, RunsWithOneDoNothingSinkAndSaveTheUninstallLog) {
    ASSERT_EQ(OwnedTransfer::Get(), nullptr);
    ASSERT_TRUE(DoInstallA(kScript, "", kRunLog));
    GuiEngineTransfer* sink = OwnedTransfer::Get();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(GuiTransfer, sink);
    UninstallLog saved(0);
    EXPECT_TRUE(saved.IsComponentLogged("Tools", false));

    ASSERT_TRUE(DoUninstallW(L"C:\\Pkg\\setup.isf", L"", L"C:\\Logs\\run.log"));
    EXPECT_EQ(OwnedTransfer::Get(), sink);
    UninstallLog after(0);
    EXPECT_FALSE(after.IsComponentLogged("Tools", false));
    EXPECT_FALSE(GetRebootAlert());
}

// The shared library: every export is found by its plain name.
TEST(EngineLibraryTest, EveryExportResolves) {
    using Handle = std::unique_ptr<void, int (*)(void*)>;
    const Handle library(dlopen(VANTREL_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL), &dlclose);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name :
         {"DllMain", "GetDllVersion", "SetLanguageA", "SetLanguageW", "SetWorkingDirA",
          "SetWorkingDirW", "SetGuiHwnd", "SetupGuiIpc", "SetTestMode", "GetRebootAlert",
          "GetErrorCode", "DoInstallA", "DoInstallW", "DoUninstallA", "DoUninstallW",
          "FindIPAddresses", "FindBusyPrinterApps", "ListInstalledDrivers", "ListPrinters"}) {
        EXPECT_NE(dlsym(library.get(), name), nullptr) << name;
    }
    // Nothing else of ours is visible.
    EXPECT_EQ(dlsym(library.get(), "_ZN13EngineQueries12ListPrintersEv"), nullptr);
    auto version = reinterpret_cast<int (*)()>(dlsym(library.get(), "GetDllVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 1);
    auto reboot = reinterpret_cast<bool (*)()>(dlsym(library.get(), "GetRebootAlert"));
    ASSERT_NE(reboot, nullptr);
    EXPECT_FALSE(reboot());
}

}  // namespace
