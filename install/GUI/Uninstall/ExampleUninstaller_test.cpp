// The example package's uninstaller (examples/install/Config: its templates, its script and its
// messages) as the program runs it, with the fake Engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Uninstall/UninstallApp.h"
#include "Uninstall/testsupport/FakeEngine.h"
#include "Uninstall/testsupport/UninstallTest.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"

namespace {

using namespace uninstalltest;

class ExampleUninstallerTest : public UninstallTest {
  protected:
    void SetUp() override {
        UninstallTest::SetUp();
        namespace fs = std::filesystem;
        // The example's messages instead of the fixture's.
        fs::remove_all(HostPath(std::string(kConfig) + "\\NLS"));
        fs::copy(fs::path(VANTREL_EXAMPLES_DIR) / "install/Config", HostPath(kConfig),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fake_ = std::make_unique<FakeEngine>();
        ASSERT_TRUE(fake_->Install());
    }

    void TearDown() override {
        if (HasApp()) {
            End();
        }
        fake_.reset();
        UninstallTest::TearDown();
    }

    // The uninstall as the page Components starts it, then the finish page in its place, as the
    // script shows it; the texts of the page's heading and message.
    std::pair<std::string, std::string> RunAndFinish() {
        App().RunEngine("Progress", "MainGauge", "StatusText", "StepGauge", true, true);
        ScriptControl::ChangeWindow(App().GetMainWindow(), "Finish", "mainSplitter.right", false);
        const auto text = [](const char* name) {
            auto* window = dynamic_cast<TextWindow*>(WindowRegistry::FindWindow(name));
            return window != nullptr ? FromWxString(window->GetPage()) : std::string();
        };
        return {text("FinishHeading"), text("FinishText")};
    }

    std::unique_ptr<FakeEngine> fake_;
};

TEST_F(ExampleUninstallerTest, TheFinishPageAndTheExitStatusTellWhetherTheRunFailed) {
    ASSERT_TRUE(Start({"/L:en"}));
    fake_->SetResult(false);
    const auto failed = RunAndFinish();
    EXPECT_NE(failed.first.find("Uninstall failed"), std::string::npos) << failed.first;
    EXPECT_NE(failed.second.find("could not be removed"), std::string::npos) << failed.second;
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);

    fake_->SetResult(true);
    ScriptControl::ChangeWindow(App().GetMainWindow(), "Components", "mainSplitter.right", false);
    const auto done = RunAndFinish();
    EXPECT_NE(done.second.find("has been removed"), std::string::npos) << done.second;
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitDone);
}

}  // namespace
