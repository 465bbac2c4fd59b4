#include "engine/EngineApi.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

// ---- The shared library's unload ----

// The library carries its own copy of the install library and of the platform layer, with state
// that lasts for the life of a process (the registry's cached stores and their open files, the
// clock, the machines' wake-up counters). Each run here is one as the Uninstall program makes it:
// the calling thread holds a load for the run, a thread of its own loads the library again,
// installs and uninstalls, frees its load and ends, then the calling thread frees its load.
class EngineLibraryUnloadTest : public EngineRunExportTest {
  protected:
    void SetUp() override {
        EngineRunExportTest::SetUp();
        // The library's copy of the layer finds the test's machine through the environment.
        if (const char* machine = std::getenv("VANTREL_MACHINE")) {
            earlierMachine_ = machine;
        }
        setenv("VANTREL_MACHINE", Root().c_str(), 1);
    }

    void TearDown() override {
        if (earlierMachine_) {
            setenv("VANTREL_MACHINE", earlierMachine_->c_str(), 1);
        } else {
            unsetenv("VANTREL_MACHINE");
        }
        EngineRunExportTest::TearDown();
    }

    // The files the process has open.
    static size_t OpenFiles() {
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/self/fd")) {
            ++files;
        }
        return files;
    }

    // True when the install and the uninstall of the run both succeeded.
    static bool RunTheLibrary() {
        using Handle = std::unique_ptr<void, int (*)(void*)>;
        const Handle held(dlopen(VANTREL_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL), &dlclose);
        if (held == nullptr) {
            ADD_FAILURE() << dlerror();
            return false;
        }
        bool done = false;
        std::thread worker([&done] {
            const Handle library(dlopen(VANTREL_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL), &dlclose);
            using Run = bool(const char*, const char*, const char*);
            auto* setWorkingDir =
                reinterpret_cast<void (*)(const char*)>(dlsym(library.get(), "SetWorkingDirA"));
            auto* install = reinterpret_cast<Run*>(dlsym(library.get(), "DoInstallA"));
            auto* uninstall = reinterpret_cast<Run*>(dlsym(library.get(), "DoUninstallA"));
            if (setWorkingDir == nullptr || install == nullptr || uninstall == nullptr) {
                return;
            }
            setWorkingDir(producttest::kWorkingDir);
            done = install(kScript, "", kRunLog) && uninstall(kScript, "", kRunLog);
        });
        worker.join();
        return done;
    }

    static bool IsLoaded() {
        void* library = dlopen(VANTREL_ENGINE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        if (library != nullptr) {
            dlclose(library);
        }
        return library != nullptr;
    }

  private:
    std::optional<std::string> earlierMachine_;
};

TEST_F(EngineLibraryUnloadTest, AnUnloadFreesWhatTheRunsOfTheLibraryKept) {
    // Whatever the first run leaves open belongs to this process for good; each later run of
    // the library leaves nothing more.
    ASSERT_TRUE(RunTheLibrary()) << ReadFile(kRunLog);
    ASSERT_FALSE(IsLoaded()) << "a thread-local object of the library on this thread keeps it";
    const size_t files = OpenFiles();
    ASSERT_TRUE(RunTheLibrary()) << ReadFile(kRunLog);
    ASSERT_FALSE(IsLoaded());
    EXPECT_EQ(OpenFiles(), files);
#if defined(__SANITIZE_ADDRESS__)
    // Memory that the unloaded copy kept is reachable from nothing now.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leaks are listed above";
#endif
}

}  // namespace
