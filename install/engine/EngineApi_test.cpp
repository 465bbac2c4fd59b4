#include "engine/EngineApi.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/OwnedTransfer.h"
#include "platform/MessageQueue.h"
#include "platform/testsupport/MachineTest.h"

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

// The shared library: every export is found by its plain name.
TEST(EngineLibraryTest, EveryExportResolves) {
    using Handle = std::unique_ptr<void, int (*)(void*)>;
    const Handle library(dlopen(VANTREL_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL), &dlclose);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"DllMain", "GetDllVersion", "SetLanguageA", "SetLanguageW",
                             "SetWorkingDirA", "SetWorkingDirW", "SetGuiHwnd", "SetupGuiIpc",
                             "SetTestMode", "GetRebootAlert", "GetErrorCode", "FindIPAddresses",
                             "FindBusyPrinterApps", "ListInstalledDrivers", "ListPrinters"}) {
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
