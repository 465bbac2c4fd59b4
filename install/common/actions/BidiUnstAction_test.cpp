/*
 * Runs the action against a test library that records its calls and returns a chosen code from its
 * uninstall export. The fixture loads that library, resets the record through Answer and sets up a
 * running service; a test then performs a line and compares Calls, the log or the service's state.
 * Answer must come before Perform, because it empties the record as well as setting the code.
 */
#include "actions/BidiUnstAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actions/ActionSet.h"
#include "actions/PostMessageAction.h"
#include "core/testsupport/ServiceTestSupport.h"
#include "platform/Clock.h"
#include "platform/Library.h"
#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/Spooler.h"

namespace {

using CallsFunction = const char* (*)();
using ResetFunction = void (*)(int32_t);

std::string LibraryPath() {
    return platform::WindowsPath(VANTREL_TEST_ACTION_LIBRARY);
}

// Takes the fields by value because the action's constructor needs a modifiable vector, which it
// empties.
std::unique_ptr<BidiUnstAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<BidiUnstAction>(fields);
}

class BidiUnstActionTest : public servicetest::ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        library_ = platform::LoadLibrary(LibraryPath());
        ASSERT_NE(library_, nullptr);
        // The test library stays loaded between tests: start each with an empty call record.
        Answer(0);
        AddService("vntbces");
        ASSERT_TRUE(platform::SetServiceState("vntbces", platform::kServiceRunning));
    }
    void TearDown() override {
        platform::FreeLibrary(library_);
        ServiceTest::TearDown();
    }
    void Answer(int32_t code) {
        reinterpret_cast<ResetFunction>(platform::GetProcAddress(library_, "TestReset"))(code);
    }
    std::string Calls() const {
        return reinterpret_cast<CallsFunction>(platform::GetProcAddress(library_, "TestCalls"))();
    }
    static bool Logged(const std::string& line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The fixture's own load of the library. Perform loads and frees it too, and this handle keeps
    // the exports callable afterwards, so Calls can still read the record.
    platform::ModuleHandle library_ = nullptr;
};

TEST_F(BidiUnstActionTest, ASuccessfulUninstallStopsTheService) {
    Answer(0);
    auto action = Line({LibraryPath()});
    EXPECT_EQ(action->GetWeight(), 20);
    const uint64_t start = platform::Clock::TickCount();
    EXPECT_TRUE(action->Perform());
    // The two pauses in Perform add up to 1000 + 2000 = 3000 milliseconds, hence a lower bound and
    // not an exact time.
    EXPECT_GE(platform::Clock::TickCount() - start, 3000u);
    // 42 is the handle the test library gives out; seeing it in both later calls shows that
    // Perform passes it on.
    EXPECT_EQ(Calls(), "BceRegisterApp(-1);BceUninstallQCS(42,0,0);BceUnregisterApp(42);");
    EXPECT_EQ(StateOf("vntbces"), platform::kServiceStopped);
}

TEST_F(BidiUnstActionTest, ARefusalIsFatalForTheSet) {
    Answer(5);
    ActionSet set;
    set.Add(Line({LibraryPath()}));
    set.Add(Line({LibraryPath()}));
    EXPECT_EQ(set.Thaw("Bidi", false), ActionSet::kStatusFailed);
    EXPECT_TRUE(Logged("BidiUnstAction::Perform: BceUninstall returned code 5"));
    // The second action never ran.
    EXPECT_EQ(Calls(), "BceRegisterApp(-1);BceUninstallQCS(42,0,0);BceUnregisterApp(42);");
    // Perform returns on the code 5 before it reaches the service, so the service is still
    // running.
    EXPECT_EQ(StateOf("vntbces"), platform::kServiceRunning);
    set.Clear();
}

TEST_F(BidiUnstActionTest, ALibraryThatCannotBeLoadedIsLoggedAndFatal) {
    auto action = Line({"C:\\Bidi\\missing.dll"});
    EXPECT_FALSE(action->Perform());
    EXPECT_TRUE(action->IsFatal());
    EXPECT_TRUE(Logged("BidiUnstAction::Perform: Failed to find BCE DLL."));
    EXPECT_TRUE(Logged("\tDLL Path: C:\\Bidi\\missing.dll"));
    EXPECT_TRUE(Logged("\tLoadLibraryEx error: 126"));
}

TEST_F(BidiUnstActionTest, OnWindows9xAUsbPrinterBlocksTheUninstall) {
    UseWindows(machinetest::kWin98);
    platform::PrinterInfo2 printer;
    printer.printerName = "Office";
    // Lower case and trailing digits show that just the first three letters count, in any case:
    // "usb001" gives "usb".
    printer.portName = "usb001";
    printer.driverName = "Generic Driver";
    printer.attributes = platform::kPrinterAttributeLocal;
    ASSERT_EQ(platform::SeedPrinter(printer), 0u);
    auto action = Line({LibraryPath()});
    EXPECT_FALSE(action->Perform());
    EXPECT_TRUE(action->IsFatal());
    EXPECT_TRUE(
        Logged("BidiUnstAction::Perform: cannot uninstall Bidi becuase of USB printer: "
               "Office"));
    // The printer check comes before the load, so no export was called.
    EXPECT_EQ(Calls(), "");
}

TEST_F(BidiUnstActionTest, OnlyAnUninstallOfTheSameLibraryIsADuplicate) {
    auto action = Line({"C:\\Bidi\\Bce.dll"});
    EXPECT_TRUE(action->IsEqual(*Line({"c:\\bidi\\BCE.DLL"})));
    EXPECT_FALSE(action->IsEqual(*Line({"C:\\Other\\Bce.dll"})));
    std::vector<CStdStr> fields = {"LOG", "T", "x"};
    EXPECT_FALSE(action->IsEqual(PostMessageAction(fields)));
}

}  // namespace
