// The fixture of the Uninstall program's tests: a machine with the program in a package folder,
// and an application made and started as the program makes it.
//
// The program runs as C:\Package\install\x64\Uninstall.exe (VANTREL_PROGRAM), so its
// configuration folder is C:\Package\install\Config, with an English message file that holds
// every text the start-up shows. While a test's application lives it is the toolkit's
// application (wxGetApp); the harness's application is put back when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Uninstall/UninstallApp.h"
#include "core/SystemPath.h"
#include "framework/base/testsupport/GuiTest.h"
#include "uninstalllog/testsupport/UninstallLogTestSupport.h"

namespace uninstalltest {

inline constexpr char kProgram[] = "C:\\Package\\install\\x64\\Uninstall.exe";
inline constexpr char kWorkingFolder[] = "C:\\Package\\install\\x64";
inline constexpr char kConfig[] = "C:\\Package\\install\\Config";
inline constexpr char kProductIni[] = "C:\\Package\\install\\Config\\product.ini";

// The English messages of the start-up.
inline constexpr char kMessages[] =
    "[Global]\n"
    "ERROR_TITLE=Error\n"
    "MSG_INVALID_OS=This version of Windows is not supported.\n"
    "NoMultipleInstance=The uninstaller is running already.\n"
    "InstallErrorTitle=Uninstall\n"
    "BuildTemplateErrorMessage=The windows cannot be shown.\n"
    "[Uninstall]\n"
    "UNINST_ERROR_TITLE=Uninstall Error\n"
    "NotAdmin=Only an administrator can uninstall.\n"
    "CancelRusureTitle=Uninstall\n"
    "CancelRusure=Stop the uninstall?\n";

class UninstallTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_EQ(::setenv("VANTREL_PROGRAM", kProgram, 1), 0);
        ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\NLS\\en.nls", kMessages));
        ASSERT_TRUE(WriteFile(kProductIni, "[GENERAL]\nProductKey=VantrelPrint\n"));
    }

    void TearDown() override {
        if (app_) {
            End();
        }
        ::unsetenv("VANTREL_PROGRAM");
        GuiTest::TearDown();
    }

    // Makes the application with the arguments after the program's name and the script functions
    // of the registrars (the program's library unless the test names others), as the toolkit
    // makes it at the program's start. One application per test.
    UninstallApp& Make(const std::vector<std::string>& arguments,
                       std::vector<ScriptRegistrar> registrars = ScriptFunctionRegistrars()) {
        EXPECT_FALSE(app_) << "one application per test";
        harness_ = wxApp::GetInstance();
        guitest::FinishIdleWork();
        app_ = std::make_unique<UninstallApp>(std::move(registrars));
        std::vector<std::string> all = {kProgram};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<const char*> pointers;
        for (const std::string& argument : all) {
            pointers.push_back(argument.c_str());
        }
        app_->argc = static_cast<int>(pointers.size());
        app_->argv.Init(app_->argc, const_cast<char**>(pointers.data()));
        return *app_;
    }

    // Make, then the start-up; its answer.
    bool Start(const std::vector<std::string>& arguments,
               std::vector<ScriptRegistrar> registrars = {}) {
        return Make(arguments, std::move(registrars)).OnInit();
    }

    // Forgets the application (its instance mutex with it), as the end of the program does: its
    // windows first.
    void End() {
        guitest::DestroyWindows(harness_);
        app_.reset();
        wxApp::SetInstance(harness_);
    }

    UninstallApp& App() { return *app_; }
    bool HasApp() const { return app_ != nullptr; }

    // The uninstall script in memory.
    std::string Script() { return ulogtest::Dump(App().GetUninstallScript()); }

    // The debug-log lines that begin with the text.
    static std::vector<std::string> LinesStartingWith(const std::string& start) {
        std::vector<std::string> found;
        for (const std::string& line : LogLines()) {
            if (line.rfind(start, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    // The temporary folder's file of that name.
    static std::string TempFile(const std::string& name) {
        return SystemPath(SystemPath::kTempFolder, true).GetDir() + "\\" + name;
    }

  private:
    wxAppConsole* harness_ = nullptr;
    std::unique_ptr<UninstallApp> app_;
};

}  // namespace uninstalltest
