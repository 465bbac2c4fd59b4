#include "platform/NameCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class NameCacheTest : public MachineTest {};

// Filling a folder through the layer keeps its cached names up to date: each new name's
// lookup ignoring case needs no new read of the folder.
TEST_F(NameCacheTest, FilesTheLayerAddsAreLearnedWithoutRereadingTheFolder) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\source.dll", "data"));
    ASSERT_TRUE(CreateDirectory("C:\\Dest"));
    const uint64_t before = NameCache::Instance().ScanCount();
    for (int i = 0; i < 50; ++i) {
        const std::string name = "C:\\DEST\\File" + std::to_string(i) + ".dll";
        ASSERT_TRUE(CopyFile("C:\\pkg\\source.dll", name, false)) << name;
    }
    EXPECT_EQ(NameCache::Instance().ScanCount(), before);
    for (int i = 0; i < 50; ++i) {
        const std::string name = "c:\\dest\\FILE" + std::to_string(i) + ".DLL";
        EXPECT_NE(GetFileAttributes(name), kInvalidFileAttributes) << name;
    }
    EXPECT_EQ(NameCache::Instance().ScanCount(), before);
}

// A file that another program makes (here through the host path) changes the folder's times, so
// the next lookup reads the folder again and finds it.
TEST_F(NameCacheTest, FilesMadeOutsideTheLayerAreStillFound) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\source.dll", "data"));
    ASSERT_TRUE(CreateDirectory("C:\\Dest"));
    ASSERT_TRUE(CopyFile("C:\\pkg\\source.dll", "C:\\Dest\\a.dll", false));
    ASSERT_EQ(GetFileAttributes("C:\\DEST\\OTHER.DLL"), kInvalidFileAttributes);
    ASSERT_TRUE(WriteFile("C:\\Dest\\Other.dll", "x"));
    // The write lands in a later time stamp of the folder, as it does for a program that runs a
    // moment later (set here, so that the test does not wait for the host's clock).
    const auto later = [](const char* folder) {
        const auto host = HostPath(folder);
        std::filesystem::last_write_time(
            host, std::filesystem::last_write_time(host) + std::chrono::seconds(1));
    };
    later("C:\\Dest");
    EXPECT_NE(GetFileAttributes("C:\\DEST\\OTHER.DLL"), kInvalidFileAttributes);

    // The same right after one of the layer's own additions, before any lookup in the folder.
    ASSERT_TRUE(CreateDirectory("C:\\Second"));
    const std::filesystem::path other = HostPath("C:\\Second\\Other.dll");
    ASSERT_TRUE(CopyFile("C:\\pkg\\source.dll", "C:\\SECOND\\a.dll", false));
    ASSERT_TRUE(std::ofstream(other) << "x");
    later("C:\\Second");
    EXPECT_NE(GetFileAttributes("C:\\SECOND\\OTHER.DLL"), kInvalidFileAttributes);
    EXPECT_NE(GetFileAttributes("C:\\SECOND\\A.DLL"), kInvalidFileAttributes);
}

}  // namespace
}  // namespace platform
