/*
 * Checks that GetConfigFolder replaces the last part of the working directory with Config. Each
 * test first sets the working directory or the program's file name, then reads the folder.
 */
#include "core/ConfigFolder.h"

#include <gtest/gtest.h>

#include "core/SystemPath.h"
#include "core/testsupport/SystemTestSupport.h"
#include "platform/SystemFolders.h"

namespace {

class ConfigFolderTest : public systemtest::SystemTest {};

struct ConfigCase {
    const char* workingDir;
    const char* config;
};

// Forward slashes and a trailing backslash do not change the result. A bare drive has no folder
// above it, so "D:" gives D:\Config just as "D:\Setup" does.
constexpr ConfigCase kCases[] = {
    {"D:\\pkg\\install\\x64", "D:\\pkg\\install\\Config"},
    {"D:\\pkg\\install\\x64\\", "D:\\pkg\\install\\Config"},
    {"D:/pkg/install/x64", "D:\\pkg\\install\\Config"},
    {"D:\\Pkg\\Install\\Win", "D:\\Pkg\\Install\\Config"},
    {"D:\\Setup", "D:\\Config"},
    {"D:", "D:\\Config"},
    {"\\\\server\\share\\pkg\\Install", "\\\\server\\share\\pkg\\Config"},
};

TEST_F(ConfigFolderTest, ConfigBesideTheWorkingDirectory) {
    for (const ConfigCase& c : kCases) {
        SystemPath::SetWorkingDir(c.workingDir);
        const PathObject config = GetConfigFolder();
        EXPECT_EQ(config.GetDir(), c.config) << c.workingDir;
        EXPECT_FALSE(config.HasName()) << c.workingDir;
    }
}

TEST_F(ConfigFolderTest, WithoutAWorkingDirectoryTheProgramsFolderStandsIn) {
    // The file name goes first, then the folder Install, which leaves D:\Pkg.
    platform::SetModuleFileNameForTests("D:\\Pkg\\Install\\setup.exe");
    EXPECT_EQ(GetConfigFolder().GetDir(), "D:\\Pkg\\Config");
}

TEST_F(ConfigFolderTest, FollowsTheWorkingDirectoryWhenItChanges) {
    SystemPath::SetWorkingDir("C:\\A\\Install");
    EXPECT_EQ(GetConfigFolder().GetDir(), "C:\\A\\Config");
    SystemPath::SetWorkingDir("C:\\B\\Install");
    EXPECT_EQ(GetConfigFolder().GetDir(), "C:\\B\\Config");
}

}  // namespace
