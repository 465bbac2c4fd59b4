// vantrel-uninstall as a user starts it, without a display, on the example package installed
// by vantrel-engine, with the real Engine library beside the program as engine.dll.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/testsupport/LogTestSupport.h"

namespace {

using ::testing::Contains;
using ::testing::StartsWith;

constexpr char kProgram[] = "C:\\Package\\install\\x64\\Uninstall.exe";
constexpr char kRunLog[] = "C:\\Temp\\run.log";
constexpr char kTool[] = "C:\\Program Files\\Example Printer\\Utility\\ExTool.exe";

class UninstallProgramTest : public logtest::LogTest {
  protected:
    void SetUp() override {
        LogTest::SetUp();
        namespace fs = std::filesystem;
        const fs::path package = HostPath("C:\\Package");
        fs::create_directories(package);
        fs::copy(VANTREL_EXAMPLES_DIR, package, fs::copy_options::recursive);
        fs::copy_file(VANTREL_ENGINE_LIBRARY, HostPath("C:\\Package\\install\\x64\\engine.dll"),
                      fs::copy_options::overwrite_existing);
    }

    // Runs the command line on the test's machine folder without a display, as the program
    // C:\Package\install\x64\Uninstall.exe; its exit status, or -1.
    int Run(const std::string& command) {
        const std::string line = "env -u DISPLAY VANTREL_MACHINE='" + Root().string() +
                                 "' VANTREL_PROGRAM='" + kProgram + "' " + command +
                                 " >/dev/null 2>&1";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The index of the first line from start on that begins with the text; lines.size() when
    // none does.
    static size_t Find(const std::vector<std::string>& lines, size_t start,
                       const std::string& text) {
        for (size_t i = start; i < lines.size(); ++i) {
            if (lines[i].rfind(text, 0) == 0) {
                return i;
            }
        }
        return lines.size();
    }
};

TEST_F(UninstallProgramTest, ASilentRunRemovesThePackageWithoutADisplay) {
    ASSERT_EQ(
        Run(std::string(VANTREL_ENGINE_TOOL) + " --workdir 'C:\\Package\\install\\x64' install "
                                               "'C:\\Package\\install\\x64\\install.isf'"),
        0);
    ASSERT_TRUE(std::filesystem::exists(HostPath(kTool)));

    EXPECT_EQ(Run(std::string(VANTREL_UNINSTALL_PROGRAM) + " /S: '/O:" + kRunLog + "'"), 0);
    EXPECT_FALSE(std::filesystem::exists(HostPath(kTool)));
    EXPECT_FALSE(std::filesystem::exists(
        HostPath("C:\\Documents and Settings\\Admin\\Local Settings\\Temp\\uninstall.isf")));

    const std::vector<std::string> lines = logtest::SplitLogLines(ReadFile(kRunLog));
    const size_t bypassed = Find(lines, 0, "Gui bypassed by script file input.");
    const size_t calling = Find(lines, bypassed, "Calling engine with script : C:\\");
    const size_t output = Find(lines, calling, std::string("Output log file: ") + kRunLog);
    const size_t footer = Find(lines, output, "* Finished Uninstallation GUI : ");
    EXPECT_LT(footer, lines.size()) << ReadFile(kRunLog);
    EXPECT_THAT(lines[calling], testing::EndsWith("\\uninstall.isf"));
    EXPECT_THAT(lines, Contains(StartsWith("UninstallApp::")).Times(0));
}

}  // namespace
